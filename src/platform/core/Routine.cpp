/*
 * Drives coroutines from a frame loop by keeping one task for each started root routine. Start
 * runs the root to its first wait; the awaiter records in the task what it waits for and which
 * coroutine to resume, and Step later tests that record against the clock and resumes that
 * coroutine. Nested routines share their root's task and pass control to each other directly,
 * without going through the scheduler. Stopping only marks a task, and Compact frees marked and
 * finished ones later, so a coroutine frame is not destroyed while it is executing.
 */
#include "platform/core/Routine.h"

#include <algorithm>
#include <limits>

#include "platform/core/Log.h"

namespace platform {

namespace {
// Time comparisons allow for the rounding of summed frame times (60 × 1/60 s is not exactly 1).
constexpr double kTimeEpsilon = 1e-7;
}  // namespace

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (p.continuation) {
        // Returning the parent's handle continues it in the same frame, with no pass through Step.
        if (p.task) p.task->leaf = p.continuation;
        return p.continuation;
    }
    // Without a continuation this is the root, so the whole task ends. The no-op handle gives
    // control back to Resume, which can still read the root's exception because the frame stays
    // allocated until Compact.
    if (p.task) p.task->finished = true;
    return std::noop_coroutine();
}

// The child takes over the parent's task, so its waits are recorded there and stopping the task
// destroys both. Returning the child's handle starts its body at once.
std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
    auto& child = handle_.promise();
    child.task = parent.promise().task;
    child.continuation = parent;
    if (child.task) child.task->leaf = handle_;
    return handle_;
}

// Rethrows inside the parent, which can catch the error around its co_await. Uncaught, it climbs
// one level at a time to the root, where Resume logs it.
void Routine::await_resume() {
    if (handle_ && handle_.promise().exception) std::rethrow_exception(handle_.promise().exception);
}

bool RoutineHandle::IsRunning() const {
    return scheduler_ && id_ && scheduler_->IsRunning(id_);
}

void RoutineHandle::Stop() {
    if (scheduler_ && id_) scheduler_->Stop(id_);
}

void RoutineHandle::await_suspend(Routine::Handle h) const {
    RoutineTask* task = h.promise().task;
    task->leaf = h;
    // Keeps the id and not a pointer, since the awaited task may be freed first; an id that is no
    // longer found counts as ended.
    task->wait = RoutineWait{RoutineWait::Kind::Other, task->scheduler->Clock().frame, 0, {}, id_};
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
    RoutineTask* task = h.promise().task;
    task->leaf = h;
    const RoutineClock& clock = task->scheduler->Clock();
    wait.after_frame = clock.frame;
    // Turns a duration into an absolute time: WaitSeconds(2.5) begun at game time 10 is due at
    // 12.5. The stored value changes, so an awaiter serves a single co_await.
    if (wait.kind == RoutineWait::Kind::GameTime) wait.until += clock.game_time;
    if (wait.kind == RoutineWait::Kind::RealTime) wait.until += clock.real_time;
    task->wait = std::move(wait);
}

WaitAwaiter WaitSeconds(double seconds) {
    return {RoutineWait{RoutineWait::Kind::GameTime, 0, seconds, {}, 0}};
}
WaitAwaiter WaitRealSeconds(double seconds) {
    return {RoutineWait{RoutineWait::Kind::RealTime, 0, seconds, {}, 0}};
}
WaitAwaiter NextFrame() {
    return {RoutineWait{RoutineWait::Kind::NextFrame, 0, 0, {}, 0}};
}
WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    return {RoutineWait{RoutineWait::Kind::Until, 0, 0, std::move(predicate), 0}};
}

RoutineScheduler::~RoutineScheduler() {
    // Destroy newest first: a routine may hold handles to older ones, never the reverse.
    while (!tasks_.empty()) tasks_.pop_back();
}

RoutineHandle RoutineScheduler::Start(const void* owner, Routine routine, std::string name) {
    if (!routine.Valid()) return {};
    auto task = std::make_unique<RoutineTask>();
    task->id = next_id_++;
    task->owner = owner;
    task->name = std::move(name);
    task->scheduler = this;
    task->root = std::move(routine);
    task->root.GetHandle().promise().task = task.get();
    task->leaf = task->root.GetHandle();
    RoutineTask* raw = task.get();
    const uint64_t id = raw->id;  // a routine that ends at once is freed by Compact()
    // Stored before the first resume so the routine can already be found by id. If it starts
    // others the vector may reallocate, but the task itself stays put behind its unique_ptr.
    tasks_.push_back(std::move(task));
    Resume(*raw);
    if (depth_ == 0) Compact();
    return {this, id};
}

RoutineTask* RoutineScheduler::Find(uint64_t id) const {
    for (auto& t : tasks_)
        if (t->id == id) return t.get();
    return nullptr;
}

bool RoutineScheduler::IsRunning(uint64_t id) const {
    RoutineTask* t = Find(id);
    return t && !t->finished && !t->stopped;
}

double RoutineScheduler::NextDueIn(double time_scale) const {
    double due = std::numeric_limits<double>::infinity();
    for (const auto& t : tasks_) {
        if (t->finished || t->stopped) continue;
        const RoutineWait& w = t->wait;
        switch (w.kind) {
            case RoutineWait::Kind::None:
            case RoutineWait::Kind::NextFrame:
            case RoutineWait::Kind::Until:
                return 0;
            case RoutineWait::Kind::GameTime:
                // Game time left is converted to real time: 2 seconds left at scale 2 is due in 1.
                // At scale 0 the wait adds nothing, as game time stands still.
                if (time_scale > 0)
                    due = std::min(due, std::max(0.0, (w.until - clock_->game_time) / time_scale));
                break;
            case RoutineWait::Kind::RealTime:
                due = std::min(due, std::max(0.0, w.until - clock_->real_time));
                break;
            case RoutineWait::Kind::Other:
                break;  // due when that one ends, which its own wait says
        }
    }
    return due;
}

size_t RoutineScheduler::Count() const {
    return static_cast<size_t>(std::count_if(tasks_.begin(), tasks_.end(),
                                             [](auto& t) { return !t->finished && !t->stopped; }));
}

void RoutineScheduler::Stop(uint64_t id) {
    if (RoutineTask* t = Find(id)) t->stopped = true;
    if (depth_ == 0) Compact();
}

void RoutineScheduler::StopAll(const void* owner) {
    for (auto& t : tasks_)
        if (t->owner == owner) t->stopped = true;
    if (depth_ == 0) Compact();
}

bool RoutineScheduler::Ready(const RoutineTask& task) const {
    const RoutineWait& w = task.wait;
    // Holds even for WaitSeconds(0), which therefore resumes on the next frame at the earliest.
    if (clock_->frame <= w.after_frame) return false;
    switch (w.kind) {
        case RoutineWait::Kind::None:
        case RoutineWait::Kind::NextFrame:
            return true;
        case RoutineWait::Kind::GameTime:
            return clock_->game_time + kTimeEpsilon >= w.until;
        case RoutineWait::Kind::RealTime:
            return clock_->real_time + kTimeEpsilon >= w.until;
        case RoutineWait::Kind::Until:
            return !w.predicate || w.predicate();
        case RoutineWait::Kind::Other:
            return !IsRunning(w.other);
    }
    return true;
}

void RoutineScheduler::Resume(RoutineTask& task) {
    task.wait = {};
    task.running = true;
    // Counts nested resumes, as a routine may start another. While it is above zero, Stop and
    // StopAll only mark, so tasks_ keeps its order under Step's index.
    ++depth_;
    task.leaf.resume();
    --depth_;
    task.running = false;
    if (task.finished) {
        if (auto ex = task.root.GetHandle().promise().exception) {
            try {
                std::rethrow_exception(ex);
            } catch (const std::exception& e) {
                Log::Error("routine " + task.name + " ended with an error: " + e.what());
            } catch (...) {
                Log::Error("routine " + task.name + " ended with an unknown error");
            }
        }
    }
}

void RoutineScheduler::Step() {
    // Routines started during this step run their first part at once and wait for a later frame.
    const size_t count = tasks_.size();
    for (size_t i = 0; i < count && i < tasks_.size(); ++i) {
        RoutineTask& t = *tasks_[i];
        if (t.finished || t.stopped || !Ready(t)) continue;
        Resume(t);
    }
    Compact();
}

void RoutineScheduler::Compact() {
    // Destroying a routine's frame may destroy objects whose destructors stop other routines;
    // those only mark tasks, so the loop runs until nothing is left to remove.
    bool removed = true;
    while (removed) {
        removed = false;
        for (size_t i = tasks_.size(); i-- > 0;) {
            RoutineTask& t = *tasks_[i];
            if ((t.finished || t.stopped) && !t.running) {
                auto dead = std::move(tasks_[i]);
                tasks_.erase(tasks_.begin() + static_cast<long>(i));
                // The task has already left tasks_, so destructors that look up or stop routines
                // see a consistent list. The raised depth keeps those stops from entering Compact
                // again.
                ++depth_;
                dead.reset();
                --depth_;
                removed = true;
                break;
            }
        }
    }
}

}  // namespace platform
