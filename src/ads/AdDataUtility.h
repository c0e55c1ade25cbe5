// The ad configuration files: JSON files shipped in the packed folder ("json/" + NAME +
// ".json", listed in "json_files.data"), with a working copy of each in the cache folder that is
// refreshed from the escape-game server when the server announces a newer configuration
// version ("adcode_version").
//
// One refresh (IDataDeserialize) runs three phases: the caching phase makes sure every working
// copy exists and is the one this code last wrote (a copy changed by anyone else is replaced
// by the packed one, and its time stamp is kept under NAME + "_json"); the version check asks
// the server for its version; when that is newer than the stored one, every file is
// downloaded over its working copy. Progress goes from 0 to 1, half per phase that moves
// files.
//
// Outside input is checked before it is used: a name must be a plain file name (letters,
// digits, '.', '_', '-'; not starting with '.') and its working copy is confined to the cache
// folder; an answer larger than ads.json_max_bytes (default 1 MiB) or nested deeper than
// MAX_DEPTH is refused before it is parsed; a downloaded file replaces its working copy only when
// it reads as the configuration it replaces (ShapeError). A failure leaves the working copies
// as they were.
//
// Main thread only. The packed reads block (they are local files).
#pragma once

#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/AnswerLimits.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"

namespace ads {

class AdDataUtility {
public:
    static constexpr const char* FILE_LIST = "json_files.data";
    static constexpr std::size_t DEFAULT_MAX_BYTES = 1 << 20;
    static constexpr int MAX_DEPTH = 16;  // the files are three levels deep

    // Where the packed copies are (inside the packed folder) and where the working copies go.
    static std::filesystem::path JSON_DIRECTRY();
    static std::filesystem::path CACHE_DIRECTRY();

    // The configuration version announced by the server in this run (0 until it answers).
    static inline int adcode_version = 0;
    static constexpr int proces_group = 2;
    static constexpr float proces_group_rate() { return 1.0f / proces_group; }
    static inline float Progress = 0.0f;
    static inline bool IsDone = false;
    static float ProgressRate() { return Progress * 100.0f; }

    // One full refresh; `aftertime` > 0 waits that many seconds before the end.
    static platform::Routine IDataDeserialize(float aftertime = -1.0f);

    // The phases and their steps.
    static platform::Routine ICacheJsonFile(std::vector<std::string> jsonnames);
    static platform::Routine IAdCodeCheck();
    static platform::Routine IJsonDataDl(std::vector<std::string> jsonnames);
    // The server's names, or (after a failed list request) those of the packed list.
    static std::vector<std::string> GetAllFileName();
    static bool IsCacheFile(const std::string& filename);
    // Whether the working copy's last-write time is the one stored when this code wrote it.
    static bool IsFileTimeStamp(const std::string& filename);
    // Copies the packed file of `filename` over its working copy and records its time stamp.
    static void CreateCache(const std::string& filename);
    static void LastWriteDateTime(const std::string& filename);
    // Overwrites an existing working copy with `json` (nothing for a name without one).
    static void JsonUpdate(const std::string& jsonname, std::string_view json);

    // The working copy of `filename` read as T (T::FromJsonText); empty when the copy is
    // missing or empty. A copy that does not read as T throws std::runtime_error
    // "FromJsonOverwrite Error!! : NAME" with the cause nested (std::rethrow_if_nested).
    template <class T>
    static std::optional<T> FromJson(const std::string& filename) {
        std::string text = ReadWorkingCopy(filename);
        if (text.empty()) {
            platform::Log::Warn("File Not Contents!: " + filename);
            return std::nullopt;
        }
        try {
            return T::FromJsonText(text);
        } catch (...) {
            std::throw_with_nested(std::runtime_error("FromJsonOverwrite Error!! : " + filename));
        }
    }

    // A name that may be used in a file name and an address.
    static bool IsPlainName(std::string_view name);
    // The working copy's path, or nullopt for a name that is not plain or leaves the folder.
    static std::optional<std::filesystem::path> CachePath(const std::string& filename);
    // The server's address of a file, of the version check, and the root they share.
    static std::string ServerJsonRoot();
    static std::string FileUrl(const std::string& filename);
    static std::string AdCheckUrl();
    static std::size_t MaxAnswerBytes();
    static platform::AnswerLimits JsonLimits() { return {MaxAnswerBytes(), MAX_DEPTH}; }
    // What is wrong with `text` as the configuration file `filename` (a file the game reads
    // must read as its type, any other must be a JSON object); empty when nothing is.
    static std::string ShapeError(const std::string& filename, std::string_view text);
    // The time text stored under NAME + "_json" for a file's last-write time.
    static std::string TimeStampText(const std::filesystem::path& path);

private:
    static std::string ReadWorkingCopy(const std::string& filename);
};

}  // namespace ads
