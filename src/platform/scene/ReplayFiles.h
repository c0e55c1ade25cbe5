// The recordings of the last runs, for problem reports: every run writes its frames (Replay.h)
// to a file of its own in the data folder's "replays" folder, and the newest KEEP files are kept.
//
// A file holds what a playback needs and nothing that is the player's own: the stored settings
// at the start without the keys named secret, the settings of the run that change play (the ad
// network's and the device's) and never one whose name marks a secret, and the network answers
// with the run's secrets (the cipher key and IV, the SDK key, the install cookie) blotted out;
// typed text is kept as its length only and requests are not kept at all.
//
// The frames are written as the run goes: each frame that took in a tap, a key or typed text is
// on disk (handed to the system) before the next one runs, so a crash loses at most the frames
// after the last action, which a playback does not need to show what the player did.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/ReplayLog.h"
#include "platform/scene/Replay.h"

namespace platform {

class Engine;
class Config;

class ReplayFileWriter : public ReplaySink {
public:
    static constexpr int KEEP = 5;
    static constexpr const char* FOLDER = "replays";
    static constexpr const char* EXTENSION = ".replay";
    // Blank frames kept in memory before they are written anyway.
    static constexpr std::uint64_t FLUSH_FRAMES = 600;

    ReplayFileWriter() = default;
    ~ReplayFileWriter() override;

    // Makes room (all but the newest KEEP - 1 recordings go), creates this run's file in
    // `folder` and writes `header`. False with `error` when it cannot be written.
    bool Open(const std::filesystem::path& folder, const ReplayRecording& header,
              std::string* error = nullptr);
    // Writes what is pending and the end line.
    void Close();
    bool IsOpen() const { return out_.is_open(); }
    const std::filesystem::path& Path() const { return path_; }

    void OnFrame(const ReplayFrame& frame, FrameOrigin origin) override;

    // The header of a run starting now: the game's version, the engine's seed, the settings of
    // `config` with these name prefixes (not the secret ones), the app's store without the
    // keys in `secret_keys`.
    static ReplayRecording HeaderFor(const Engine& engine, const Config& config,
                                     const std::vector<std::string>& config_prefixes,
                                     const std::vector<std::string>& secret_keys);
    // The recordings in `folder`, oldest first.
    static std::vector<std::filesystem::path> List(const std::filesystem::path& folder);
    // The app's folder (Paths::DataDir() / FOLDER) and its newest recording, if any.
    static std::filesystem::path AppFolder();
    static std::optional<std::filesystem::path> Latest();
    // The body field of a problem report's mailto address naming the newest recording, so that
    // the player can attach it ("&body=..." escaped), or empty when there is none.
    static std::string ReportBody();

private:
    void Flush();

    std::filesystem::path path_;
    std::ofstream out_;
    std::vector<ReplayFrame> pending_;
    std::optional<double> last_seconds_;
};

}  // namespace platform
