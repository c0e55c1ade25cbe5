// The stage in progress, kept so that the player can continue it after leaving it, quitting the
// game or having it killed: the title offers "Continue" while one is kept.
//
// Design. A stage is what its frames make of it: its start (given the stored settings as they
// were and its random seed), then the taps, keys and answers each frame took in. So what is kept
// is the stage's recording (platform/scene/Replay.h) from its first frame, written into the store
// as the player acts: a frame that took in a tap, a key or typed text ends by writing the frames
// since the last such frame in one transaction, so a kill at any moment leaves the last completed
// action kept. Continuing loads the stage and plays its frames again within one frame, as fast as
// they go, with the store answering as it did (the keys the stage used read as they were when it
// first used them, and its writes kept aside until the end), then runs AFTER_SECONDS more without
// input, so that what the last action started (a timed sequence) ends as it would have, and hands
// the stage over. Whatever the stage holds (its inventory and selection, its controller's flags,
// every object it switched, its pads, the location and close-up, routines and random choices)
// comes back with its frames, without code of the stage's own.
//
// A kept stage made by another version of the game, one that cannot be read, or one whose frames
// come out otherwise when played again (a tap reaching another object than it did) is dropped
// with a log line, and the stage starts afresh.
//
// Lifecycle: a stage's controller calls StageStarting from its creation hook and StageEnding
// when it goes; the stage clear calls StageCleared, which drops what is kept (a cleared stage has
// nothing to continue). Starting a stage other than by Continue replaces what was kept; the title,
// the select and Retry ask the player before they do (ConfirmDialog).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/ReplayLog.h"
#include "platform/core/Settings.h"
#include "platform/scene/Replay.h"
#include "platform/scene/Singleton.h"

namespace game {

class GameManager;

class StageProgress : public platform::Singleton<StageProgress>, public platform::ReplaySink {
    ESCAPE_COMPONENT(StageProgress)
public:
    static constexpr int FORMAT = 1;
    // Seconds of frames run after the last kept action when continuing.
    static constexpr double AFTER_SECONDS = 20;
    // Parts written before they are merged into one.
    static constexpr int MAX_PARTS = 64;

    // What the store keeps of a stage.
    struct Kept {
        std::string game_version;
        std::string scene;
        std::uint32_t seed = 0;
        int parts = 0;
    };

    // The scene of the stage kept in the store, when it can be continued: it has at least one
    // action and was made by this version of the game. One that cannot be is dropped (logged).
    static std::optional<std::string> ContinuableStage();
    // The next start of the kept stage continues it.
    static void RequestContinue();
    // Drops what is kept (the player chose to start a stage anew); `why` goes to the log.
    static void Drop(const std::string& why);

    // Hooks of the stage controller and the stage clear.
    static void StageStarting(GameManager& stage);
    static void StageEnding(GameManager& stage);
    static void StageCleared();

    // The header of what is kept, as written and read (tests look at it).
    static std::string FormatKept(const Kept& kept);
    static bool ParseKept(const std::string& text, Kept& out, std::string& error);

    void Awake() override;
    void OnDestroy() override;
    void OnFrame(const platform::ReplayFrame& frame, platform::FrameOrigin origin) override;

private:
    using Values = std::map<std::string, std::optional<platform::Settings::Value>, std::less<>>;

    void Start(GameManager& stage);
    bool Continue(GameManager& stage, std::string& why);
    void Begin(const std::string& scene, std::uint32_t seed);
    void Commit();
    void ResumeEnded(const platform::ReplayPlayback& playback);
    void OnAccess(std::string_view key, bool write);
    platform::Settings::Entry HeaderEntry() const;
    platform::Settings::Entry KeptEntry() const;
    static std::string FormatValues(const Values& values);
    static bool ParseValues(const std::string& text, Values& out, std::string& error);
    static std::vector<std::string> PartKeys(int from, int to);

    std::thread::id main_thread_;
    bool continue_requested_ = false;
    // The stage being kept, and how.
    GameManager* stage_ = nullptr;
    bool recording_ = false;
    bool resuming_ = false;
    bool cleared_ = false;
    Kept kept_;
    Values values_;  // the keys the stage used, as they were when it first used them
    bool values_dirty_ = false;
    std::vector<std::string> parts_;  // the parts written, in order
    std::vector<platform::ReplayFrame> pending_;
    std::uint64_t first_frame_ = 0;  // frames up to this one are not the stage's
    std::uint64_t web_base_ = 0;
};

}  // namespace game
