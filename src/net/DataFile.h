// The stage data store: class-wide key-value pairs kept in "StageData/StageData.txt" of the
// player's data folder, in the shape of a URL query without escaping: key=value pairs joined by
// "&", one or more lines. Files are UTF-8 without a byte-order mark (a mark on reading is
// ignored). Nothing in the game calls it; it is kept for stage data fetched from a server.
//
// Errors: the loads and Create return a DataFile::Result, which is false with a message (file
// and line) when a file cannot be read or written or does not have the pair shape. Nothing here
// throws. A load that fails part-way keeps the pairs read before the bad line.
//
// Every file name is taken relative to the data folder and must stay inside it
// (platform::Paths::Confine); a name leaving it is refused.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/Routine.h"

namespace net {

class DataFile {
public:
    struct Result {
        bool ok = true;
        std::string error;  // empty when ok
        explicit operator bool() const { return ok; }
        static Result Fail(std::string message) { return {false, std::move(message)}; }
    };

    // Where DataLoad() reads and Create() writes, and where StageDownLoad writes.
    static constexpr const char* STAGE_FOLDER = "StageData";
    static constexpr const char* STAGE_FILE = "StageData/StageData.txt";
    static constexpr const char* DOWNLOAD_FILE = "StageData.txt";
    // The built-in copy StandaloneDataLoad reads, under the assets folder.
    static constexpr const char* BUILT_IN_FILE = "resources/StageData.txt";

    // The pairs in memory.
    static inline std::map<std::string, std::string> mapinfo;
    // Every file is read and written as UTF-8 without a byte-order mark.
    static constexpr const char* encoding = "UTF-8";
    // Read by nothing; kept with the store's other constants.
    static constexpr const char* ProductName = "Quillon";

    // Whether the data-folder file `path` exists (false for a name leaving the folder).
    static bool FileExists(const std::string& path);
    // Makes the folder STAGE_FOLDER if missing, then DataLoad(STAGE_FILE).
    static Result DataLoad();
    // Creates the file empty if it is missing (with a warning in the log), clears mapinfo and
    // reads the pairs. A part without "=" or a key seen twice ends the load with an error.
    static Result DataLoad(const std::string& path);
    // The same parse over the built-in copy (BUILT_IN_FILE of the assets folder).
    static Result StandaloneDataLoad();
    // Writes every pair, sorted by key, to STAGE_FILE (replacing the file in one step). Refuses,
    // writing nothing, when a pair would not read back the same: an empty key, "=" or "&" in a
    // key, "=" or "&" in a value, or a line break in either.
    static Result Create();

    // The value of the key, or "".
    static std::string GetData(const std::string& command);
    static int GetDataCount();
    // Walks every pair, writing each to the debug log (nothing reaches the player).
    static void CommandInfo();
    static void SetData(const std::string& command, const std::string& data);

    // GETs `url`; a body that is not empty and has the pair shape is written, trailing "&" and
    // spaces removed, to DOWNLOAD_FILE. A failed request logs "エラー : " + its error as a
    // warning; a body of another shape is logged and not stored.
    static platform::Routine StageDownLoad(std::string url);

    // Adds the pairs of `text` to `into`; `source` names the text in the error.
    static Result Parse(std::string_view text, const std::string& source,
                        std::map<std::string, std::string>& into);

private:
    // The body of a finished download: checked, then written to DOWNLOAD_FILE.
    static void StoreDownload(std::string body, const std::string& url);
};

}  // namespace net
