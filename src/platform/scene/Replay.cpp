/*
 * Turns engine frames into recordings and plays recordings back. As a frame runs, its input,
 * network answers and notifications of other threads gather in one ReplayFrame, which goes to the
 * sinks at the frame's end. A playback feeds such frames to the engine again, either as a run that
 * takes the place of backend frames or as a resume played out inside a single backend frame.
 * RunNext drives both: it applies the recorded events, runs the frame, and reports where input or
 * requests differ. The hooks rely on their order within a frame: FrameBegun, then FrameInput, then
 * FrameEnded.
 */
#include "platform/scene/Replay.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/core/Log.h"
#include "platform/core/StringUtil.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/KeyShortcuts.h"
#include "platform/scene/TextInput.h"
#include "platform/scene/UIButton.h"
#include "platform/services/AdNetwork.h"

namespace platform {

namespace {

// Answers longer than this are not kept: a recording stays small, and no answer the game reads
// comes near it.
constexpr std::size_t MAX_KEPT_BODY = 1u << 20;
// How long a playback waits for the actions of other threads it needs (a service's worker that
// has not got round to them yet).
constexpr auto ASYNC_PATIENCE = std::chrono::milliseconds(250);
constexpr const char* SECRET_MARK = "[secret]";

// Pointer events are what a playback is checked against; keys, held keys and text are replayed but
// not compared.
bool IsInput(const ReplayEvent& e) {
    using K = ReplayEvent::Kind;
    return e.kind == K::Down || e.kind == K::Up || e.kind == K::Move;
}

// Expects null or an event that passes IsInput: any other kind would read as a move.
std::string Describe(const ReplayEvent* e) {
    if (!e) return "nothing";
    std::string what = e->kind == ReplayEvent::Kind::Down ? "a press"
                       : e->kind == ReplayEvent::Kind::Up ? "a release"
                                                          : "a move";
    if (e->kind != ReplayEvent::Kind::Move) what += " reaching '" + e->text + "'";
    return what;
}

// The result points into the given vector, so it holds only while that vector is left unchanged.
const ReplayEvent* FirstInput(const std::vector<ReplayEvent>& events) {
    for (const ReplayEvent& e : events)
        if (IsInput(e)) return &e;
    return nullptr;
}

// A negative length gives an empty string; cast to size_t unclamped, it would ask for an enormous
// one.
std::string Placeholder(std::int64_t length) {
    return std::string(static_cast<size_t>(std::max<std::int64_t>(0, length)), '*');
}

}  // namespace

// The numbers of all recorded answers are gathered up front, because AnswersRequest must decide
// about a request before the frame that holds its answer is reached.
ReplayPlayback::ReplayPlayback(std::vector<ReplayFrame> frames, Options options)
    : frames_(std::move(frames)), options_(std::move(options)) {
    total_ = ReplayLog::FrameCount(frames_);
    after_left_ = options_.after_seconds;
    for (const ReplayFrame& f : frames_)
        for (const ReplayEvent& e : f.events)
            if (e.kind == ReplayEvent::Kind::Web)
                answers_.insert(static_cast<std::uint64_t>(e.number));
}

// Request numbers run on across the whole WebClient, so the count at this moment is kept and
// subtracted later: numbers in a recording start from this object's creation.
Replay::Replay(Engine& engine) : engine_(engine), web_origin_(WebClient::App().RequestsNumbered()) {
    WebClient::App().SetAnswerTap(this);
}

// The tap is cleared only if it is still this object, so that another one set in the meantime
// keeps its place.
Replay::~Replay() {
    if (WebClient::App().AnswerTap() == this) WebClient::App().SetAnswerTap(nullptr);
}

// Adding a sink twice has no effect, so it hears each frame once. Sinks are not owned and have to
// be removed before they are destroyed.
void Replay::AddSink(ReplaySink* sink) {
    if (std::find(sinks_.begin(), sinks_.end(), sink) == sinks_.end()) sinks_.push_back(sink);
}

void Replay::RemoveSink(ReplaySink* sink) {
    std::erase(sinks_, sink);
}

// The function is called anew for each text scrubbed, so secrets that change while recording are
// picked up.
void Replay::SetSecrets(std::function<std::vector<std::string>()> secrets) {
    secrets_ = std::move(secrets);
}

void Replay::Play(std::unique_ptr<ReplayPlayback> playback) {
    if (!playback) return;
    playback->web_base_ = RequestsStarted();
    run_ = std::move(playback);
    engine_.main_queue_.HoldAsync(true);
}

void Replay::Resume(std::unique_ptr<ReplayPlayback> playback) {
    // Numbered from here: the recording began where this one is asked for (a scene's start).
    if (playback) playback->web_base_ = RequestsStarted();
    // Nothing is played yet: the resume waits for the next backend frame. A null playback
    // withdraws one that is waiting.
    resume_next_ = std::move(playback);
}

// A resume under way is only marked finished: the frame it is in completes, then RunResume leaves
// its loop and EndResume does the cleaning up.
void Replay::AbandonResume() {
    if (resume_) resume_->finished_ = true;
    resume_next_.reset();
}

// --- Backend frames ---------------------------------------------------------------------------

bool Replay::StandIn(double seconds) {
    // Returns true when a playback has taken this backend frame. The flag run_running_ keeps a
    // call made from inside a played frame from starting another one.
    if (run_ && !run_->finished_ && !run_running_) {
        run_running_ = true;
        // The backend's own input has no place in a recorded run.
        engine_.input_.DropPending();
        engine_.text_input_->DropPending();
        ReplayPlayback& p = *run_;
        if (p.options_.pace == ReplayPlayback::Pace::Stepped) {
            if (!RunNext(p, FrameOrigin::Live)) p.finished_ = true;
        } else {
            // Frames run as their recorded time comes due, and the remainder is carried over. With
            // recorded frames of 0.016 s and a backend frame of 0.033 s, two run and 0.001 s stays
            // on the clock. The small tolerance keeps rounding from putting off a frame that is
            // just due.
            p.clock_ += seconds;
            while (!p.finished_ && p.index_ < p.frames_.size() &&
                   p.clock_ + 1e-9 >= p.frames_[p.index_].seconds) {
                // Subtracted before the frame runs, since RunNext may move index_ on to another
                // frame or past the end.
                p.clock_ -= p.frames_[p.index_].seconds;
                RunNext(p, FrameOrigin::Live);
            }
            if (p.index_ >= p.frames_.size()) p.finished_ = true;
        }
        run_running_ = false;
        if (p.finished_) EndRun();
        return true;
    }
    if (resume_next_ && !resume_running_) {
        RunResume(seconds);
        return true;
    }
    return false;
}

// A run's recorded frames come through here too, so a resume asked for during a run is played out
// in the place of the run's next frame.
void Replay::BackendFrame(double seconds) {
    if (resume_next_ && !resume_running_)
        RunResume(seconds);
    else
        engine_.RunFrame(seconds);
}

// Plays the whole resume, its settling time included, before returning. Sinks hear each of its
// frames, then the backend frame itself as StoodIn.
void Replay::RunResume(double seconds) {
    resume_ = std::move(resume_next_);
    resume_running_ = true;
    ReplayPlayback& p = *resume_;
    // The backend frame it runs in: heard with what came in before it, and nothing more.
    ReplayFrame stood{seconds, 1, std::move(before_)};
    before_.clear();
    engine_.input_.DropPending();
    engine_.text_input_->DropPending();
    paused_before_resume_ = engine_.paused_;
    // The services of this run are not the recorded run's: their notifications come as they
    // come (the ad network's worker keeps up with the frames), rather than in recorded places
    // that an earlier or later notification of this run would shift.
    engine_.main_queue_.HoldAsync(false);
    // The body is empty because RunNext does the work. The origin is chosen before each call:
    // Resumed while recorded frames are left, Settled after them.
    while (!p.finished_ &&
           RunNext(p, p.index_ < p.frames_.size() ? FrameOrigin::Resumed : FrameOrigin::Settled)) {
    }
    EndResume();
    for (ReplaySink* sink : std::vector<ReplaySink*>(sinks_))
        sink->OnFrame(stood, FrameOrigin::StoodIn);
}

// Runs one frame and returns false once the playback is finished. After the last recorded frame it
// still returns true; the next call starts the settling time or finishes.
bool Replay::RunNext(ReplayPlayback& p, FrameOrigin origin) {
    static const ReplayFrame blank;
    // The ad network's worker keeps up with the frames, as with a player: by the time a frame
    // runs it has done what was due (a video that has played to its end shows its close button).
    if (AdNetwork::Exists()) AdNetwork::Instance()->Settle();
    if (p.index_ < p.frames_.size()) {
        const ReplayFrame& f = p.frames_[p.index_];
        // A recorded frame with a count of 3 stands for three frames: repeat_ goes 0, 1, 2 before
        // index_ moves on. Its events belong to the first; the others are compared with a blank
        // frame, so pointer input in them is a divergence.
        const bool first = p.repeat_ == 0;
        checking_ = &p;
        expected_ = first ? &f : &blank;
        if (first) Apply(p, f);
        p.last_seconds_ = f.seconds;
        origin_ = origin;
        // A resume's frame goes straight to the engine, while a run's goes through BackendFrame,
        // where a waiting resume can take its place.
        if (&p == resume_.get())
            engine_.RunFrame(f.seconds);
        else
            BackendFrame(f.seconds);
        origin_ = FrameOrigin::Live;
        expected_ = nullptr;
        checking_ = nullptr;
        // Answer removes what it hands out, so whatever is left here found no matching request.
        for (auto& [seq, e] : due_answers_)
            Diverge(p, "frame " + std::to_string(p.frames_run_ + 1) + ": network request " +
                           std::to_string(seq) + " was answered when recorded but not made now");
        due_answers_.clear();
        ++p.frames_run_;
        if (++p.repeat_ >= f.count) {
            ++p.index_;
            p.repeat_ = 0;
        }
        return !p.finished_;
    }
    // Reached when the recorded frames are used up: the engine runs on at the last frame's length,
    // with nothing to compare. With 0.05 s to go and frames of 0.02 s, three more run.
    if (p.after_left_ > 0) {
        origin_ = FrameOrigin::Settled;
        engine_.RunFrame(p.last_seconds_);
        origin_ = FrameOrigin::Live;
        p.after_left_ -= p.last_seconds_;
        return true;
    }
    p.finished_ = true;
    return false;
}

// Feeds a frame's events to the engine in recorded order, before the frame runs. Web and Async
// events are only set out here, for Answer and the main queue to use during the frame.
void Replay::Apply(ReplayPlayback& p, const ReplayFrame& frame) {
    using K = ReplayEvent::Kind;
    applying_ = true;
    size_t async_needed = 0;
    for (const ReplayEvent& e : frame.events) {
        switch (e.kind) {
            case K::Scene:
                engine_.LoadSceneNow(e.text, false);
                break;
            case K::Pause:
                engine_.SetAppPaused(e.number != 0);
                break;
            case K::Key:
                engine_.input_.PushKey(e.text);
                KeyShortcuts::Press(engine_, e.text);
                break;
            case K::Held:
                engine_.input_.SetKeyHeld(e.text, e.number != 0);
                break;
            case K::Down:
                engine_.input_.PushPointerDown({e.x, e.y});
                break;
            case K::Up:
                engine_.input_.PushPointerUp({e.x, e.y});
                break;
            case K::Move:
                engine_.input_.PushPointerMove({e.x, e.y});
                break;
            // The number is the TextEditEvent::Kind that FrameInput stored, so the values tested
            // here must stay in step with that enum. For kind 2, number2 is the key itself,
            // otherwise a length.
            case K::Text:
                // The typed text was never kept: text of the same length stands in for it.
                if (e.number == 0)
                    engine_.text_input_->PushCommit(Placeholder(e.number2));
                else if (e.number == 1)
                    engine_.text_input_->PushComposition(Placeholder(e.number2),
                                                         static_cast<int>(e.number2));
                else if (e.number == 2)
                    engine_.text_input_->PushKey(static_cast<EditKey>(e.number2));
                else
                    engine_.text_input_->PushPaste(Placeholder(e.number2));
                break;
            case K::Async:
                if (&p == resume_.get()) break;
                engine_.main_queue_.PlanAsync(e.positions);
                async_needed = e.positions.size();
                break;
            case K::Web:
                // Points into the playback's own frames, so these must not change before RunNext
                // clears the map at the end of the frame.
                due_answers_[static_cast<std::uint64_t>(e.number)] = &e;
                break;
        }
    }
    applying_ = false;
    if (async_needed == 0) return;
    // The notifications of other threads that ran in this frame when recorded: the ad network's
    // worker delivers what is due by now, another thread may need a moment. One that does not
    // come is no divergence of the game (a service of this run answered otherwise): the frame
    // runs without it.
    MainThreadQueue& queue = engine_.main_queue_;
    // Once a frame has come up short, later ones do not wait at all: a hundred short frames would
    // otherwise add 25 seconds.
    auto deadline = std::chrono::steady_clock::now() +
                    (p.async_short_ ? std::chrono::milliseconds(0) : ASYNC_PATIENCE);
    while (queue.WaitingAsync() < async_needed) {
        if (AdNetwork::Exists()) AdNetwork::Instance()->Settle();
        if (queue.WaitingAsync() >= async_needed) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            if (!p.async_short_)
                Log::Warn("replay: frame " + std::to_string(p.frames_run_ + 1) + " had " +
                          std::to_string(async_needed) +
                          " notifications of other threads when recorded, " +
                          std::to_string(queue.WaitingAsync()) + " came now; going on without");
            p.async_short_ = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Only the first difference is kept and logged, since later ones often follow from it. The
// playback goes on unless its options say to stop.
void Replay::Diverge(ReplayPlayback& p, const std::string& what) {
    if (p.divergence_.empty()) {
        p.divergence_ = what;
        Log::Warn("replay: the played frames differ from the recording: " + what);
    }
    if (p.options_.stop_on_divergence) p.finished_ = true;
}

void Replay::EndResume() {
    ReplayPlayback& p = *resume_;
    p.finished_ = true;
    // A run may be going on around the resume; its notifications must be held again.
    engine_.main_queue_.HoldAsync(run_ && !run_->finished_);
    // The player's pointer starts free: a press recorded without its release is let go.
    engine_.input_.Cancel();
    engine_.text_input_->DropPending();
    engine_.pressed_ = nullptr;
    engine_.hovered_ = nullptr;
    if (engine_.paused_ != paused_before_resume_) engine_.SetAppPaused(paused_before_resume_);
    // These entries hold plain pointers to the playback, so they go before it is destroyed below.
    std::erase_if(answered_, [&](auto& entry) { return entry.second == &p; });
    // Called while the playback still exists and resume_running_ is still set, so events the
    // callback causes through BetweenFrames are not recorded.
    if (p.options_.on_end) p.options_.on_end(p);
    resume_running_ = false;
    resume_.reset();
}

// The finished playback stays in run_, and its finished_ flag makes StandIn pass it by.
void Replay::EndRun() {
    engine_.main_queue_.HoldAsync(false);
    if (run_->options_.on_end) run_->options_.on_end(*run_);
}

// --- Engine hooks -----------------------------------------------------------------------------

void Replay::BetweenFrames(ReplayEvent event) {
    // What a resume does in its own course is part of it, not of the run around it.
    if (resume_running_) return;
    // Kept until FrameBegun puts it at the head of the next frame, so that it is applied again
    // ahead of that frame's input.
    before_.push_back(std::move(event));
}

void Replay::FrameBegun(double seconds) {
    frame_ = ReplayFrame{seconds, 1, std::move(before_)};
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    before_.clear();
}

// Records this frame's input and, during a playback, compares its pointer event with the recorded
// one.
void Replay::FrameInput() {
    Input& in = engine_.input_;
    for (const std::string& key : in.KeysPressed())
        frame_.events.push_back(ReplayEvent::Of(ReplayEvent::Kind::Key, key));
    for (const auto& [key, held] : in.HeldChanged())
        frame_.events.push_back(ReplayEvent::Of(ReplayEvent::Kind::Held, key, held ? 1 : 0));
    // At most one pointer event is added per frame, at this index, and a press wins over a
    // release. Text events may land here instead, which is why the check below tests the kind.
    const size_t first_input = frame_.events.size();
    const Vec2 at = in.PointerPosition();
    if (in.PointerDown() || in.PointerUp()) {
        GameObject* under = engine_.HitTest2D(at);
        if (!under) under = engine_.Raycast3D(at);
        frame_.events.push_back(
            ReplayEvent::At(in.PointerDown() ? ReplayEvent::Kind::Down : ReplayEvent::Kind::Up,
                            at.x, at.y, under ? under->Name() : std::string()));
    } else if (in.PointerHeld() && (in.PointerDelta().x != 0 || in.PointerDelta().y != 0)) {
        // Moves are kept only while the pointer is held and has actually moved.
        frame_.events.push_back(ReplayEvent::At(ReplayEvent::Kind::Move, at.x, at.y));
    }
    for (const TextEditEvent& t : engine_.text_input_->Pending()) {
        ReplayEvent e = ReplayEvent::Of(ReplayEvent::Kind::Text, {}, static_cast<int>(t.kind));
        e.number2 = t.kind == TextEditEvent::Kind::Key
                        ? static_cast<int>(t.key)
                        : static_cast<std::int64_t>(Utf8Length(t.text));
        frame_.events.push_back(e);
    }
    if (!expected_ || !checking_) return;
    const ReplayEvent* now =
        first_input < frame_.events.size() && IsInput(frame_.events[first_input])
            ? &frame_.events[first_input]
            : nullptr;
    // Positions are not compared, only the kind and the name of the object reached. A press on
    // 'Shop' where the recording had one on 'Play' diverges; the same press a few pixels off,
    // still on 'Play', does not.
    const ReplayEvent* then = FirstInput(expected_->events);
    bool same =
        (!now && !then) || (now && then && now->kind == then->kind && now->text == then->text);
    if (!same)
        Diverge(*checking_, "frame " + std::to_string(checking_->frames_run_ + 1) + ": " +
                                Describe(now) + " where the recording had " + Describe(then));
}

void Replay::FrameEnded() {
    // Added last, because where the notifications ran is known only after the frame.
    const auto& async = engine_.main_queue_.AsyncPositions();
    if (!async.empty()) {
        ReplayEvent e = ReplayEvent::Of(ReplayEvent::Kind::Async);
        e.positions = async;
        frame_.events.push_back(std::move(e));
    }
    FrameOrigin origin = origin_;
    // The loop goes over a copy, so a sink may add or remove sinks from OnFrame. One removed
    // during the loop still hears this frame and must live until then.
    for (ReplaySink* sink : std::vector<ReplaySink*>(sinks_)) sink->OnFrame(frame_, origin);
    frame_ = {};
}

// --- Network answers --------------------------------------------------------------------------

std::uint64_t Replay::RequestsStarted() const {
    return WebClient::App().RequestsNumbered() - web_origin_;
}

bool Replay::AnswersRequest(std::uint64_t seq) {
    // Numbers are brought to the recording's own count. With an origin of 5 and a playback base of
    // 2, request 10 is local 5 and recorded number 3. Requests from before the playback are
    // skipped, as the unsigned subtraction would wrap.
    const std::uint64_t local = seq - web_origin_;
    for (ReplayPlayback* p : {resume_.get(), run_.get()}) {
        if (!p || p->finished_ || local < p->web_base_) continue;
        // A run's playback keeps every request from the network; a resume only those it has.
        if (p->answers_.count(local - p->web_base_) || p == run_.get()) {
            // Remembers which playback took the request, so that Answer gives it nothing from the
            // other one.
            answered_[seq] = p;
            return true;
        }
    }
    return false;
}

std::optional<WebAnswer> Replay::Answer(std::uint64_t seq) {
    auto it = answered_.find(seq);
    // Outside a played recorded frame checking_ is null and matches no entry, so no answer is
    // given; this also protects its use on the next line.
    if (it == answered_.end() || it->second != checking_) return std::nullopt;
    // An answer is handed out only in the frame where it arrived when recorded; until then the
    // request gets nothing.
    auto due = due_answers_.find(seq - web_origin_ - checking_->web_base_);
    if (due == due_answers_.end()) return std::nullopt;
    const ReplayEvent& e = *due->second;
    // The event lives in the recorded frame, not in the map, so e stays valid after the erase.
    // Each answer is given once.
    due_answers_.erase(due);
    answered_.erase(it);
    return WebAnswer{static_cast<long>(e.number2), e.text, e.body};
}

void Replay::Finished(std::uint64_t seq, const WebRequest& request) {
    ReplayEvent e = ReplayEvent::Of(ReplayEvent::Kind::Web, Scrub(request.Error()),
                                    static_cast<std::int64_t>(seq - web_origin_));
    e.number2 = request.StatusCode();
    auto bytes = request.Bytes();
    // An oversized answer is recorded as a failure: status 0, an error text and no body, which is
    // what a playback will then hand out. Exactly 1048576 bytes is still kept.
    if (bytes.size() > MAX_KEPT_BODY) {
        e.text = "the answer was longer than " + std::to_string(MAX_KEPT_BODY) +
                 " bytes and was not kept in the recording";
        e.number2 = 0;
    } else {
        e.body = Scrub(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    frame_.events.push_back(std::move(e));
}

// With a secret of "abc", "id=abc&x=1" becomes "id=[secret]&x=1". Empty secrets are skipped, and
// without a secrets function the text comes back unchanged.
std::string Replay::Scrub(std::string text) const {
    if (!secrets_) return text;
    for (const std::string& secret : secrets_())
        if (!secret.empty()) text = ReplaceAll(std::move(text), secret, SECRET_MARK);
    return text;
}

}  // namespace platform
