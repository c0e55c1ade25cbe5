// Resumable routines: C++20 coroutines stepped by the one frame loop.
//
// A routine is a coroutine returning `Routine`. It does nothing until started: either by its
// owner through RoutineScheduler::Start (it then runs at once up to its first wait, and is
// resumed by the frame loop), or by being awaited from another routine (`co_await Child();`),
// which runs it nested inside the awaiting routine's task: stopping the outer routine stops it.
//
// Waits: `co_await WaitSeconds(t)` (game time), `WaitRealSeconds(t)`, `NextFrame()`,
// `WaitUntil(pred)` (checked once a frame) and `co_await handle` (another started routine
// ends). Every wait resumes on a later frame, never in the frame it began.
//
// GCC 12 destroys twice a lambda that is created inside a co_await expression when the lambda
// holds captures with destructors (`co_await WaitUntil([req] { ... })` with a shared_ptr `req`
// frees it twice). Name such a lambda first (`auto done = [req] { ... }; co_await
// WaitUntil(done);`) or capture by reference; scripts/check-layers.sh rejects the pattern.
//
// Stopping a routine destroys its coroutine frames (locals are destroyed, nothing else runs).
// A routine that is running when it is stopped (it stopped itself or its owner) is destroyed
// as soon as it suspends. Exceptions escaping a routine end its task and are logged.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class RoutineScheduler;
struct RoutineTask;

class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineTask* task = nullptr;
        std::coroutine_handle<> continuation;  // the routine awaiting this one, if nested
        std::exception_ptr exception;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    Handle GetHandle() const { return handle_; }

    // Awaiting a routine runs it nested in the awaiting routine's task.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept;
    void await_resume();

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// A started routine, held by whoever wants to stop it or wait for it. Copyable; stays valid
// (answering "not running") after the routine ended or the scheduler dropped it.
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(RoutineScheduler* scheduler, uint64_t id) : scheduler_(scheduler), id_(id) {}
    bool IsRunning() const;
    void Stop();
    uint64_t Id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }

    // `co_await handle` waits until that routine has ended.
    bool await_ready() const noexcept { return !IsRunning(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}

private:
    RoutineScheduler* scheduler_ = nullptr;
    uint64_t id_ = 0;
};

struct RoutineWait {
    enum class Kind { None, NextFrame, GameTime, RealTime, Until, Other };
    Kind kind = Kind::None;
    uint64_t after_frame = 0;  // resumes only on a frame after this one
    double until = 0;
    std::function<bool()> predicate;
    uint64_t other = 0;
};

struct RoutineTask {
    uint64_t id = 0;
    const void* owner = nullptr;
    std::string name;
    RoutineScheduler* scheduler = nullptr;
    Routine root;
    std::coroutine_handle<> leaf;  // the innermost routine, resumed when the wait is over
    RoutineWait wait;
    bool finished = false;
    bool stopped = false;
    bool running = false;
};

// Time source of the scheduler (the engine's clock).
struct RoutineClock {
    uint64_t frame = 0;
    double game_time = 0;
    double real_time = 0;
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(const RoutineClock* clock) : clock_(clock) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Starts `routine` for `owner` and runs it at once up to its first wait.
    RoutineHandle Start(const void* owner, Routine routine, std::string name = {});
    void Stop(uint64_t id);
    void StopAll(const void* owner);
    bool IsRunning(uint64_t id) const;
    size_t Count() const;

    // Resumes, in start order, every routine whose wait is over (the frame loop's routine step).
    void Step();
    // Real seconds from the clock's present until a waiting routine is next due, with game time
    // running `time_scale` times as fast as real time: 0 when one waits for the next frame or
    // checks a condition every frame, infinity when none waits on time.
    double NextDueIn(double time_scale) const;

    const RoutineClock& Clock() const { return *clock_; }
    RoutineTask* Find(uint64_t id) const;

private:
    bool Ready(const RoutineTask& task) const;
    void Resume(RoutineTask& task);
    void Compact();

    const RoutineClock* clock_;
    std::vector<std::unique_ptr<RoutineTask>> tasks_;
    uint64_t next_id_ = 1;
    int depth_ = 0;  // > 0 while a routine runs: stopped tasks are destroyed afterwards
};

// --- Waits ---------------------------------------------------------------------------------

struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

WaitAwaiter WaitSeconds(double seconds);
WaitAwaiter WaitRealSeconds(double seconds);
WaitAwaiter NextFrame();
WaitAwaiter WaitUntil(std::function<bool()> predicate);

}  // namespace platform
