// Recording the frame loop and playing it back (ReplayLog.h has the recording's form).
//
// Recording. The engine tells its Replay about every frame it runs: what came in before it
// (scenes loaded, pauses, keys), the pointer it saw and the object a press or release reached,
// the typed text handed to the focused field (its kind and length, never the text), the
// main-thread actions that came from other threads and the network answers its poll delivered.
// Each sink hears every frame as a ReplayFrame once the frame has ended, with where it came from.
//
// Playback. A playback runs recorded frames in the place of the backend's: each gets its
// recorded time and input, the ad network's worker keeps up with the frames, and network
// requests the recording answers are answered from it (the network is not asked). A tap that
// reaches another object than it did when recorded, or an answer for a request that was not made,
// is a divergence: told once, and the playback stops there or goes on, as its options say.
//
// There are two kinds, which can nest:
//   - a run's playback (Play) stands in for the backend as long as it runs: each backend frame
//     runs the recorded frames that fit into it (Pace::RealTime: by the backend's clock, for a
//     window) or one (Pace::Stepped); the backend's input is dropped. The actions of other
//     threads wait until the positions they ran at (the run's services are the recorded run's,
//     started alike). Requests it does not answer are never sent.
//   - a resume (Resume) runs all of its frames inside the next backend frame, then `settle`
//     seconds of frames without input (so that what the last recorded input started runs to its
//     end), and hands over: the pointer is let go and what waits is released to the live game.
//     Requests it does not answer go to the network (or to the run's playback, when it runs in
//     one).
// The sinks hear a playback's frames as Live (a run's) or Resumed and Settled (a resume's), and the
// backend frame a resume ran in as StoodIn with the events that came before it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/ReplayLog.h"
#include "platform/services/WebClient.h"

namespace platform {

class Engine;

enum class FrameOrigin { Live, Resumed, Settled, StoodIn };

class ReplaySink {
public:
    virtual ~ReplaySink() = default;
    // A frame has ended (main thread).
    virtual void OnFrame(const ReplayFrame& frame, FrameOrigin origin) = 0;
};

class ReplayPlayback {
public:
    // A run's playback: one recorded frame for each backend frame (headless, as fast as the
    // backend goes), or as many as the backend's time covers (a window). A resume runs whole.
    enum class Pace { Stepped, RealTime };
    struct Options {
        Pace pace = Pace::Stepped;
        // A resume: seconds of frames without input run after the recorded ones.
        double after_seconds = 0;
        // Stop at the first divergence (a resume), or go on (a run's playback).
        bool stop_on_divergence = false;
        // Once it has ended (a resume: before the game is handed over); Diverged() tells how.
        std::function<void(const ReplayPlayback&)> on_end;
    };

    ReplayPlayback(std::vector<ReplayFrame> frames, Options options);

    bool Finished() const { return finished_; }
    bool Diverged() const { return !divergence_.empty(); }
    const std::string& Divergence() const { return divergence_; }
    // Recorded frames run so far.
    std::uint64_t FramesRun() const { return frames_run_; }
    std::uint64_t FrameCount() const { return total_; }

private:
    friend class Replay;
    std::vector<ReplayFrame> frames_;
    Options options_;
    size_t index_ = 0;          // the item of frames_ being run
    std::uint64_t repeat_ = 0;  // frames of that item already run
    std::uint64_t frames_run_ = 0;
    std::uint64_t total_ = 0;
    double after_left_ = 0;
    double last_seconds_ = 1.0 / 60.0;
    double clock_ = 0;  // Pace::RealTime: backend time not yet covered by recorded frames
    bool finished_ = false;
    bool async_short_ = false;  // a notification did not come (told once)
    std::string divergence_;
    // Requests are numbered from where the playback began; those its recording answers.
    std::uint64_t web_base_ = 0;
    std::set<std::uint64_t> answers_;
};

class Replay : public WebAnswerTap {
public:
    explicit Replay(Engine& engine);
    ~Replay() override;
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    void AddSink(ReplaySink* sink);
    void RemoveSink(ReplaySink* sink);

    // Starts a run's playback from the next backend frame; replaces one running.
    void Play(std::unique_ptr<ReplayPlayback> playback);
    // Runs `playback` as a resume in the next backend frame; its network requests are numbered
    // from the next one started after this call.
    void Resume(std::unique_ptr<ReplayPlayback> playback);
    bool Playing() const { return run_ && !run_->finished_; }
    // True while a run's playback takes the input: the backend's is dropped and keyboard
    // shortcuts press nothing.
    bool OwnsInput() const { return Playing() && !applying_; }
    bool Resuming() const { return resume_ != nullptr; }
    // A playback or a resume has frames to run.
    bool Waiting() const { return Playing() || resume_ || resume_next_; }
    // The run's playback, or nullptr (kept after it finished, for its outcome).
    const ReplayPlayback* RunPlayback() const { return run_.get(); }
    // Ends a resume at once, before its end: nothing more of it runs and the game is handed
    // back as it is (used when it diverged).
    void AbandonResume();

    // Network requests of the app's web client started since this engine was made (the number
    // the next one gets: recordings number them so).
    std::uint64_t RequestsStarted() const;
    // Texts never to be written into a recording (the cipher key, the install cookie, ...):
    // replaced in the answers kept. Asked at every answer, so it may change.
    void SetSecrets(std::function<std::vector<std::string>()> secrets);

    // --- Engine hooks
    bool StandIn(double seconds);           // a playback takes this backend frame
    void BetweenFrames(ReplayEvent event);  // a scene load or pause outside a frame
    void FrameBegun(double seconds);
    void FrameInput();  // after the pointer and keys of the frame are in
    void FrameEnded();

    // --- WebAnswerTap
    bool AnswersRequest(std::uint64_t seq) override;
    std::optional<WebAnswer> Answer(std::uint64_t seq) override;
    void Finished(std::uint64_t seq, const WebRequest& request) override;

private:
    // Runs the next recorded frame of `p` (or a settling frame); false when none is left.
    bool RunNext(ReplayPlayback& p, FrameOrigin origin);
    void Apply(ReplayPlayback& p, const ReplayFrame& frame);
    void BackendFrame(double seconds);
    void RunResume(double seconds);
    void Diverge(ReplayPlayback& p, const std::string& what);
    void EndResume();
    void EndRun();
    std::string Scrub(std::string text) const;

    Engine& engine_;
    std::vector<ReplaySink*> sinks_;
    std::unique_ptr<ReplayPlayback> run_;
    std::unique_ptr<ReplayPlayback> resume_;
    std::unique_ptr<ReplayPlayback> resume_next_;
    bool resume_running_ = false;
    bool run_running_ = false;
    bool applying_ = false;
    bool paused_before_resume_ = false;
    // The frame being built, and what came in before it.
    ReplayFrame frame_;
    std::vector<ReplayEvent> before_;
    FrameOrigin origin_ = FrameOrigin::Live;
    // The frame being played, for the divergence checks.
    const ReplayFrame* expected_ = nullptr;
    ReplayPlayback* checking_ = nullptr;
    // Answers due in the frame being played (by the playback's own request numbers), and the
    // requests each playback answers (by the client's numbers).
    std::map<std::uint64_t, const ReplayEvent*> due_answers_;
    std::map<std::uint64_t, ReplayPlayback*> answered_;
    std::function<std::vector<std::string>()> secrets_;
    std::uint64_t web_origin_ = 0;  // the client's requests numbered before this engine
};

}  // namespace platform
