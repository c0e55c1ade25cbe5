// When the engine says its next frame is due (Engine::NextDueIn), which the desktop sleeps by.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>

#include "platform/scene/Reflection.h"
#include "platform/scene/Tween.h"
#include "support/EngineFixture.h"

using namespace platform;
using testing_support::EngineFixture;

namespace {

// The answer when no frame is due at all, however long the caller sleeps.
constexpr double INF = std::numeric_limits<double>::infinity();

// Starts one routine of the kind its `wait` field names, for `seconds`.
class WaitProbe : public Component {
    ESCAPE_COMPONENT(WaitProbe)
public:
    // One of "game", "real", "frame", "until" or "nested"; with another value Start starts no
    // routine.
    std::string wait;
    double seconds = 0;
    // Set once the wait is over. For "until" it is also the condition waited for, so that routine
    // cannot finish by itself and goes on being checked.
    bool done = false;
    void Start() override {
        if (wait == "game")
            StartRoutine(Once(WaitSeconds(seconds)));
        else if (wait == "real")
            StartRoutine(Once(WaitRealSeconds(seconds)));
        else if (wait == "frame")
            StartRoutine(Once(NextFrame()));
        else if (wait == "until")
            StartRoutine(Once(WaitUntil([this] { return done; })));
        else if (wait == "nested")
            StartRoutine(Nested());
    }
    // The awaiter is taken by value, so it lives in the coroutine's own frame. A reference to the
    // temporary made in Start would dangle once the routine suspends.
    Routine Once(WaitAwaiter awaiter) {
        co_await awaiter;
        done = true;
    }
    Routine Child() { co_await WaitSeconds(seconds); }
    // This routine waits on Child, which waits on the clock, so the due time has to be found one
    // level down.
    Routine Nested() {
        co_await Child();
        done = true;
    }
};
ESCAPE_REGISTER_COMPONENT(WaitProbe, Component) {
    type.Field("wait", &WaitProbe::wait).Field("seconds", &WaitProbe::seconds);
}

std::string SceneWith(const std::string& components) {
    return "node Thing { SpriteRenderer size=(1, 1) " + components + " }\n";
}

class NextDueTest : public EngineFixture {
protected:
    ::testing::AssertionResult DueIs(double want) {
        // Infinity needs its own branch: INF - INF is NaN, and NaN < 1e-6 is false, so the
        // subtraction would reject a correct answer.
        double got = engine->NextDueIn();
        if (std::isinf(want) ? std::isinf(got) : std::fabs(got - want) < 1e-6)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "due in " << got << ", wanted " << want;
    }
};

}  // namespace

TEST_F(NextDueTest, AStillSceneHasNothingDue) {
    Load(SceneWith(""));
    Frames(2);
    EXPECT_TRUE(DueIs(INF));
}

struct RoutineCase {
    const char* name;
    const char* wait;
    double seconds;
    // Game waits are divided by this: 2 seconds at scale 0.5 are due in 2 / 0.5 = 4, and at scale
    // 0 never.
    double time_scale;
    double due_at_start;  // after the frame that started it
};

class RoutineDue : public NextDueTest, public ::testing::WithParamInterface<RoutineCase> {};

TEST_P(RoutineDue, IsItsWaitInRealSeconds) {
    const RoutineCase& c = GetParam();
    engine->SetTimeScale(c.time_scale);
    Load(SceneWith(std::string("WaitProbe wait=\"") + c.wait +
                   "\" seconds=" + std::to_string(c.seconds)));
    // This frame runs Start, and the wait counts in full from its end: 2 seconds are still due in
    // 2.
    Frames();
    EXPECT_TRUE(DueIs(c.due_at_start));
    // Half a second of real time later, a timed wait has that much less to go.
    if (c.due_at_start > 0.5 && std::isfinite(c.due_at_start)) {
        // Frame takes real seconds. At half speed 0.5 of them use up 0.25 game seconds, leaving
        // 1.75 / 0.5 = 3.5 of the 4.
        engine->Frame(0.5);
        EXPECT_TRUE(DueIs(c.due_at_start - 0.5));
        // Waking when it said, the routine is resumed in that frame.
        engine->Frame(c.due_at_start - 0.5);
        EXPECT_TRUE(Obj("Thing")->GetComponent<WaitProbe>()->done);
        EXPECT_TRUE(DueIs(INF));
    }
}

// The last argument names each test from its table row. GoogleTest accepts only letters, digits
// and underscores there, hence the words run together.
INSTANTIATE_TEST_SUITE_P(
    Waits, RoutineDue,
    ::testing::Values(RoutineCase{"GameSeconds", "game", 2, 1, 2},
                      RoutineCase{"GameSecondsAtHalfSpeedTakeTwiceAsLong", "game", 2, 0.5, 4},
                      RoutineCase{"GameSecondsWithTimeStoppedNeverCome", "game", 2, 0, INF},
                      RoutineCase{"RealSecondsIgnoreTheTimeScale", "real", 2, 0.5, 2},
                      RoutineCase{"ANestedRoutinesWait", "nested", 1.5, 1, 1.5},
                      RoutineCase{"TheNextFrame", "frame", 0, 1, 0},
                      RoutineCase{"AConditionIsCheckedEveryFrame", "until", 0, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NextDueTest, APlayingTweenIsDueEveryFrameUntilItEnds) {
    Load(SceneWith("TweenAlpha from=0 to=1 duration=0.5 play_on_start=true"));
    Frames();
    EXPECT_TRUE(DueIs(0));
    Seconds(0.6);
    EXPECT_FALSE(Obj("Thing")->GetComponent<TweenAlpha>()->IsPlaying());
    EXPECT_TRUE(DueIs(INF));
    // A tween on a hidden object does not play.
    Obj("Thing")->GetComponent<TweenAlpha>()->PlayForward();
    // PlayForward has just restarted the tween, so it is the hiding that takes the due time back
    // to infinity.
    Obj("Thing")->SetActive(false);
    EXPECT_TRUE(DueIs(INF));
}

TEST_F(NextDueTest, InputQueuedActionsAndSceneLoadsAreDueAtOnce) {
    Load(SceneWith(""));
    Frames();
    const std::function<void()> cases[] = {
        [&] {
            engine->GetInput().PushPointerDown({10, 10});
        },
        [&] { engine->GetInput().PushKey("Escape"); },
        [&] { engine->MainQueue().Post([] {}); },
        [&] { engine->LoadScene("Nowhere", true); },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        cases[i]();
        EXPECT_TRUE(DueIs(0));
        Frames(2);  // a press and its release are two frames; a failed load logs and is gone
        // Releases the pointer that the first case pressed, which would otherwise stay down
        // through the later ones. In those it is a release without a press, and that has to settle
        // too.
        engine->GetInput().PushPointerUp({10, 10});
        Frames(2);
        EXPECT_TRUE(DueIs(INF));
    }
}

TEST_F(NextDueTest, AServicesDueTimeCountsAndTheEarliestWins) {
    Load(SceneWith("WaitProbe wait=\"game\" seconds=3"));
    Frames();
    double service = 5;
    // The second callable reports the service's own due time. It captures `service` by reference,
    // so the assignment below changes the answer without a new hook.
    int hook = engine->AddFrameHook([](double) {}, [&] { return service; });
    EXPECT_TRUE(DueIs(3));
    service = 1.25;
    EXPECT_TRUE(DueIs(1.25));
    // With the hook gone the routine's wait is the earliest again, still at 3 because no frame has
    // run since.
    engine->RemoveFrameHook(hook);
    EXPECT_TRUE(DueIs(3));
}

TEST_F(NextDueTest, APostFromAnotherThreadWakesTheWaker) {
    // Atomic because the waker may run on the posting thread; the join ends that thread before the
    // count is read.
    std::atomic<int> woken{0};
    engine->MainQueue().SetWaker([&] { ++woken; });
    std::thread([&] { engine->MainQueue().Post([] {}); }).join();
    EXPECT_EQ(woken.load(), 1);
    // An empty function removes the waker. It refers to the local `woken`, so it must not stay
    // behind in the fixture's engine, which outlives this test body.
    engine->MainQueue().SetWaker({});
    engine->MainQueue().Post([] {});
    EXPECT_EQ(woken.load(), 1);
}
