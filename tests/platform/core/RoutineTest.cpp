/*
 * Drives coroutines through a RoutineScheduler one frame at a time and checks when they resume,
 * end and are destroyed. The tests hand a coroutine to Start, call Frame() a known number of
 * times, then look at what it left behind: a log of strings, a flag or a counter. Coroutine state
 * cannot be read from outside, so these side effects and the returned handle are the evidence.
 * Time moves only through Frame(), which makes the frame counts exact.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Routine.h"

using namespace platform;

namespace {

// A scheduler with a clock the test moves by hand: one frame of 1/60 s per Frame().
struct Clocked {
    // Declared before the scheduler, which is built with its address; members are initialised in
    // this order.
    RoutineClock clock;
    RoutineScheduler scheduler{&clock};
    // dt is real time and scale touches game time alone: a scale of 0.5 adds 1/60 s to real_time
    // but 1/120 s to game_time. The clock moves before Step(), so waits are judged against the new
    // time.
    void Frame(double dt = 1.0 / 60.0, double scale = 1.0) {
        clock.frame += 1;
        clock.game_time += dt * scale;
        clock.real_time += dt;
        scheduler.Step();
    }
};

// The tag is taken by value because it is used again after the wait, when the caller's temporary
// is gone. The log is a reference and must outlive the last resume.
Routine Record(std::vector<std::string>& log, std::string tag, double seconds) {
    log.push_back(tag + ":start");
    co_await WaitSeconds(seconds);
    log.push_back(tag + ":end");
}

Routine Outer(std::vector<std::string>& log) {
    log.push_back("outer:start");
    co_await Record(log, "inner", 0.5);
    log.push_back("outer:after-inner");
    co_await NextFrame();
    log.push_back("outer:end");
}

// Lives as a local inside a coroutine, so its destructor shows that a suspended frame was really
// destroyed.
struct Guard {
    int* destroyed;
    ~Guard() { ++*destroyed; }
};

Routine Forever(int* destroyed) {
    Guard g{destroyed};
    while (true) co_await NextFrame();
}

Routine Nested(int* destroyed) {
    Guard g{destroyed};
    co_await Forever(destroyed);
}

// Waits first, so the exception is raised while a frame is stepped and not inside Start().
Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("boom");
}

}  // namespace

TEST(Routine, StartRunsAtOnceUpToTheFirstWait) {
    Clocked c;
    std::vector<std::string> log;
    auto h = c.scheduler.Start(nullptr, Record(log, "a", 1.0));
    EXPECT_EQ(log, (std::vector<std::string>{"a:start"}));
    EXPECT_TRUE(h.IsRunning());
}

TEST(Routine, WaitSecondsEndsOnTheFrameTheTimeIsReached) {
    // 60 frames of 1/60 s sum to slightly less than 1.0 in floating point; the wait must still
    // end on frame 60, not 61.
    Clocked c;
    std::vector<std::string> log;
    c.scheduler.Start(nullptr, Record(log, "a", 1.0));
    for (int i = 0; i < 59; ++i) c.Frame();
    EXPECT_EQ(log.size(), 1u);
    c.Frame();
    EXPECT_EQ(log.back(), "a:end");
}

TEST(Routine, WaitsUseTheirClock) {
    struct Case {
        const char* name;
        double scale;
        bool real;
        int frames_to_end;
    };
    // At half speed 60 frames of 1/120 s make 0.5 s; in real time 30 frames of 1/60 s do.
    const Case cases[] = {{"game time at half speed", 0.5, false, 60},
                          {"real time ignores the scale", 0.5, true, 30}};
    for (const auto& tc : cases) {
        Clocked c;
        bool done = false;
        // Takes parameters instead of captures: parameters are copied into the coroutine frame,
        // captures stay in the lambda object.
        auto body = [](bool* flag, bool real) -> Routine {
            if (real)
                co_await WaitRealSeconds(0.5);
            else
                co_await WaitSeconds(0.5);
            *flag = true;
        };
        c.scheduler.Start(nullptr, body(&done, tc.real));
        int frames = 0;
        // The cap turns a wait that never ends into a failed count instead of a hang.
        while (!done && frames < 1000) {
            c.Frame(1.0 / 60.0, tc.scale);
            ++frames;
        }
        EXPECT_EQ(frames, tc.frames_to_end) << tc.name;
    }
}

TEST(Routine, NestedRoutineRunsInsideItsParent) {
    Clocked c;
    std::vector<std::string> log;
    c.scheduler.Start(nullptr, Outer(log));
    EXPECT_EQ(log, (std::vector<std::string>{"outer:start", "inner:start"}));
    for (int i = 0; i < 30; ++i) c.Frame();
    EXPECT_EQ(log.back(), "outer:after-inner");  // continues in the same frame as the child ended
    c.Frame();
    EXPECT_EQ(log.back(), "outer:end");
    EXPECT_EQ(c.scheduler.Count(), 0u);
}

TEST(Routine, StoppingDestroysEveryFrameOfTheTask) {
    Clocked c;
    int destroyed = 0;
    auto h = c.scheduler.Start(nullptr, Nested(&destroyed));
    c.Frame();
    h.Stop();
    EXPECT_EQ(destroyed, 2);  // the outer and the nested frame
    EXPECT_FALSE(h.IsRunning());
}

TEST(Routine, StopAllStopsOnlyThatOwner) {
    Clocked c;
    int destroyed = 0;
    int owner_a = 0, owner_b = 0;
    auto a = c.scheduler.Start(&owner_a, Forever(&destroyed));
    auto b = c.scheduler.Start(&owner_b, Forever(&destroyed));
    c.scheduler.StopAll(&owner_a);
    EXPECT_FALSE(a.IsRunning());
    EXPECT_TRUE(b.IsRunning());
}

TEST(Routine, ARoutineCanStopItselfAndWaitForAnother) {
    Clocked c;
    RoutineHandle self;
    int steps = 0;
    auto body = [](RoutineHandle* me, int* n) -> Routine {
        ++*n;
        co_await NextFrame();
        ++*n;
        me->Stop();  // destroyed once it suspends
        co_await NextFrame();
        ++*n;  // never reached
    };
    // Start() runs the body to its first wait before self is assigned, so the body may use me only
    // after NextFrame().
    self = c.scheduler.Start(nullptr, body(&self, &steps));
    bool waited = false;
    auto waiter = [](RoutineHandle other, bool* flag) -> Routine {
        co_await other;
        *flag = true;
    };
    c.scheduler.Start(nullptr, waiter(self, &waited));
    for (int i = 0; i < 5; ++i) c.Frame();
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(waited);
}

TEST(Routine, WaitUntilChecksOnceAFrame) {
    Clocked c;
    int checks = 0;
    bool flag = false, done = false;
    auto body = [](int* n, bool* f, bool* d) -> Routine {
        co_await WaitUntil([n, f] {
            ++*n;
            return *f;
        });
        *d = true;
    };
    c.scheduler.Start(nullptr, body(&checks, &flag, &done));
    c.Frame();
    c.Frame();
    EXPECT_FALSE(done);
    flag = true;
    c.Frame();
    EXPECT_TRUE(done);
    // Three frames give three checks, so Start() itself did not evaluate the condition.
    EXPECT_EQ(checks, 3);
}

TEST(Routine, AnExceptionEndsTheTaskWithoutTouchingOthers) {
    Clocked c;
    int destroyed = 0;
    auto bad = c.scheduler.Start(nullptr, Throws());
    auto good = c.scheduler.Start(nullptr, Forever(&destroyed));
    c.Frame();
    EXPECT_FALSE(bad.IsRunning());
    EXPECT_TRUE(good.IsRunning());
}

TEST(Routine, ARoutineThatEndsWithoutWaitingLeavesAStoppedHandle) {
    Clocked c;
    int runs = 0;
    auto body = [](int* n) -> Routine {
        ++*n;
        co_return;
    };
    auto h = c.scheduler.Start(nullptr, body(&runs));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_EQ(c.scheduler.Count(), 0u);
}
