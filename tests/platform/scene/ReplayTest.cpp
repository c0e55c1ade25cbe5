// The engine's recording and playback (platform::Replay): what one engine's frames took in,
// played on another, comes out the same (taps, a timed routine, random numbers, a notification
// from another thread); a tap that reaches another object is a divergence; a resume runs inside
// one backend frame, runs on after its frames and lets a held press go; network answers are kept
// without the run's secrets and given back without asking the network.
#include "platform/scene/Replay.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Reflection.h"
#include "platform/services/WebClient.h"
#include "support/EngineFixture.h"

namespace platform {

// Says what happened to it, with the frame it happened in.
class ReplayProbe : public Component {
    ESCAPE_COMPONENT(ReplayProbe)
public:
    std::vector<std::string> seen;
    ~ReplayProbe() override {
        if (worker_.joinable()) worker_.join();
    }
    void Press() {
        Note("press");
        StartRoutine(Later(), "Later");
        if (worker_.joinable()) worker_.join();
        // Answered from another thread a moment later, as a service's notification is.
        worker_ = std::thread([this, queue = &GetEngine().MainQueue()] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            queue->Post([this] { Note("notified"); });
        });
    }
    Routine Later() {
        co_await WaitSeconds(0.3);
        Note("drew " + std::to_string(GetEngine().Rng().Range(0, 1000000)));
    }
    // Fast-forward's key, held and let go: the frames that see it held.
    void Update() override {
        const bool held = GetEngine().GetInput().KeyHeld("Ctrl");
        if (held != ctrl_) Note(held ? "ctrl held" : "ctrl let go");
        ctrl_ = held;
    }
    void Note(const std::string& what) {
        seen.push_back(what + " @" + std::to_string(GetEngine().Time().frame));
    }

private:
    std::thread worker_;
    bool ctrl_ = false;
};

ESCAPE_REGISTER_COMPONENT(ReplayProbe, Component) {
    type.Method("Press", &ReplayProbe::Press);
}

namespace {

constexpr const char* SCENE = R"(
node "UI Camera" layer=ui { Camera kind=ui }
node Root layer=ui {
    ReplayProbe
    node Button pos=(0, 300, 0) {
        UISprite width=300 height=200
        BoxCollider2D
        UIButton on_click="ReplayProbe.Press"
    }
    node Other pos=(0, -300, 0) { UISprite width=300 height=200 BoxCollider2D }
}
)";

// Hears the frames, and where they came from.
struct HeardFrames : ReplaySink {
    std::vector<ReplayFrame> frames;
    std::vector<FrameOrigin> origins;
    void OnFrame(const ReplayFrame& frame, FrameOrigin origin) override {
        ReplayLog::Append(frames, frame);
        origins.push_back(origin);
    }
};

class ReplayTest : public testing_support::EngineFixture {
protected:
    ReplayProbe* Probe() { return Obj("Root")->GetComponent<ReplayProbe>(); }
    // A new engine with the same seed, as a playback starts in a run of its own.
    void Restart() {
        engine.reset();
        EngineOptions options;
        options.random_seed = 1234;
        engine = std::make_unique<Engine>(options);
    }
    void Press(const std::string& name) {
        Vec2 p;
        ASSERT_TRUE(engine->ColliderScreenPoint(*Obj(name), p));
        engine->GetInput().PushPointerDown(p);
        Frames();
        engine->GetInput().PushPointerUp(p);
        Frames();
    }
    // Records a short session: two presses of the button, with time between.
    std::vector<ReplayFrame> RecordSession(std::vector<std::string>& seen) {
        Load(SCENE);
        HeardFrames sink;
        engine->Replays().AddSink(&sink);
        Frames(5);
        Press("Button");
        engine->GetInput().SetKeyHeld("Ctrl", true);
        Frames(3);
        engine->GetInput().SetKeyHeld("Ctrl", true);  // a key's repeat
        Seconds(0.2);
        engine->GetInput().SetKeyHeld("Ctrl", false);
        Seconds(0.3);
        Press("Button");
        // Until the second notification is in, however long its thread takes.
        for (int i = 0; i < 2000 && Probe()->seen.size() < 8; ++i) {
            Frames();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        Seconds(0.5);
        engine->Replays().RemoveSink(&sink);
        seen = Probe()->seen;
        return sink.frames;
    }
};

TEST_F(ReplayTest, RecordedFramesPlayedOnAnotherEngineComeOutTheSame) {
    std::vector<std::string> recorded;
    std::vector<ReplayFrame> frames = RecordSession(recorded);
    // Two presses, each notified and followed by a draw, and the key held between.
    ASSERT_EQ(recorded.size(), 8u);
    Restart();
    Load(SCENE);
    engine->Replays().Play(std::make_unique<ReplayPlayback>(frames, ReplayPlayback::Options{}));
    // The backend's own press and held key are no part of it.
    engine->GetInput().PushPointerDown({540, 1260});
    engine->GetInput().SetKeyHeld("Ctrl", true);
    for (int i = 0; i < 1000 && engine->Replays().Playing(); ++i) Frames();
    const ReplayPlayback* p = engine->Replays().RunPlayback();
    ASSERT_TRUE(p && p->Finished());
    EXPECT_FALSE(p->Diverged()) << p->Divergence();
    EXPECT_EQ(p->FramesRun(), ReplayLog::FrameCount(frames));
    EXPECT_EQ(Probe()->seen, recorded);
}

TEST_F(ReplayTest, APressThatReachesAnotherObjectIsADivergence) {
    std::vector<std::string> recorded;
    std::vector<ReplayFrame> frames = RecordSession(recorded);
    for (ReplayFrame& f : frames)
        for (ReplayEvent& e : f.events)
            if (e.kind == ReplayEvent::Kind::Down) e.text = "Other";
    Restart();
    Load(SCENE);
    ReplayPlayback::Options options;
    options.stop_on_divergence = true;
    bool ended = false;
    options.on_end = [&](const ReplayPlayback&) { ended = true; };
    engine->Replays().Play(std::make_unique<ReplayPlayback>(frames, options));
    for (int i = 0; i < 1000 && engine->Replays().Playing(); ++i) Frames();
    const ReplayPlayback* p = engine->Replays().RunPlayback();
    ASSERT_TRUE(p && p->Diverged());
    EXPECT_TRUE(ended);
    EXPECT_NE(p->Divergence().find("a press reaching 'Button' where the recording had a press "
                                   "reaching 'Other'"),
              std::string::npos)
        << p->Divergence();
    EXPECT_LT(p->FramesRun(), ReplayLog::FrameCount(frames));  // it stopped there
}

TEST_F(ReplayTest, AResumeRunsInOneBackendFrameRunsOnAndLetsAHeldPressGo) {
    std::vector<std::string> recorded;
    std::vector<ReplayFrame> frames = RecordSession(recorded);
    // Cut after the second press went down, before its release.
    std::vector<ReplayFrame> cut;
    int downs = 0;
    for (const ReplayFrame& f : frames) {
        cut.push_back(f);
        bool down = false;
        for (const ReplayEvent& e : f.events) down = down || e.kind == ReplayEvent::Kind::Down;
        if (down && ++downs == 2) break;
    }
    Restart();
    Load(SCENE);
    HeardFrames sink;
    engine->Replays().AddSink(&sink);
    ReplayPlayback::Options options;
    options.after_seconds = 1;
    bool ended = false;
    options.on_end = [&](const ReplayPlayback& p) { ended = !p.Diverged(); };
    engine->Replays().Resume(std::make_unique<ReplayPlayback>(cut, options));
    const uint64_t before = engine->Time().frame;
    Frames();  // the one backend frame
    engine->Replays().RemoveSink(&sink);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(engine->Replays().Resuming());
    const uint64_t cut_frames = ReplayLog::FrameCount(cut);
    EXPECT_EQ(engine->Time().frame - before, cut_frames + 60);
    ASSERT_EQ(sink.origins.size(), cut_frames + 61);
    EXPECT_EQ(sink.origins.front(), FrameOrigin::Resumed);
    EXPECT_EQ(sink.origins[cut_frames], FrameOrigin::Settled);
    EXPECT_EQ(sink.origins.back(), FrameOrigin::StoodIn);
    // The frames did what they did when recorded (the frames are numbered alike: the scene
    // loaded before the first frame both times).
    auto presses = [&] {
        return std::count_if(Probe()->seen.begin(), Probe()->seen.end(),
                             [](const std::string& s) { return s.rfind("press", 0) == 0; });
    };
    std::vector<std::string> recorded_up_to_cut;
    for (const std::string& s : recorded)
        if (std::stoull(s.substr(s.rfind('@') + 1)) <= cut_frames) recorded_up_to_cut.push_back(s);
    ASSERT_GE(Probe()->seen.size(), recorded_up_to_cut.size());
    EXPECT_EQ(std::vector<std::string>(
                  Probe()->seen.begin(),
                  Probe()->seen.begin() + static_cast<long>(recorded_up_to_cut.size())),
              recorded_up_to_cut);
    // The press that was never released is let go: the button is not clicked by it.
    EXPECT_FALSE(engine->GetInput().PointerHeld());
    EXPECT_EQ(presses(), 1);
    // The player's next press is a press of its own.
    Press("Button");
    EXPECT_EQ(presses(), 2);
}

TEST(MainThreadQueueReplay, ActionsOfOtherThreadsAreToldApartAndRunWherePlanned) {
    MainThreadQueue queue;
    std::string ran;
    auto post_from_thread = [&](char c) {
        std::thread([&queue, &ran, c] { queue.Post([&ran, c] { ran += c; }); }).join();
    };
    queue.Post([&] { ran += 'a'; });
    post_from_thread('X');
    queue.Post([&] { ran += 'b'; });
    queue.BeginFrame();
    queue.RunPending();
    EXPECT_EQ(ran, "aXb");
    EXPECT_EQ(queue.AsyncPositions(), std::vector<std::uint32_t>{1});

    // Held: the thread's action waits until a frame names its place.
    ran.clear();
    queue.HoldAsync(true);
    queue.Post([&] { ran += 'c'; });
    post_from_thread('Y');
    post_from_thread('Z');
    queue.BeginFrame();
    queue.RunPending();
    EXPECT_EQ(ran, "c");
    EXPECT_EQ(queue.WaitingAsync(), 2u);
    queue.Post([&] { ran += 'd'; });
    queue.Post([&] { ran += 'e'; });
    queue.PlanAsync({1});
    queue.BeginFrame();
    queue.RunPending();
    EXPECT_EQ(ran, "cdYe");
    // Released, what still waits comes first in the next frame.
    queue.HoldAsync(false);
    queue.Post([&] { ran += 'f'; });
    queue.BeginFrame();
    queue.RunPending();
    EXPECT_EQ(ran, "cdYeZf");
    EXPECT_EQ(queue.Pending(), 0u);
}

class ReplayWebTest : public ReplayTest {
protected:
    void SetUp() override {
        ReplayTest::SetUp();
        server_.set_keep_alive_max_count(1);  // no connection outlives its answer
        server_.Get("/token", [this](const httplib::Request&, httplib::Response& res) {
            ++hits_;
            res.set_content("token=SECRET-1&ok", "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        server_.stop();
        if (thread_.joinable()) thread_.join();
        ReplayTest::TearDown();
    }
    // Asks the server between frames and runs frames until the answer is in; its frame.
    std::shared_ptr<WebRequest> Ask(uint64_t& answered_in) {
        auto request = WebClient::App().Get("http://127.0.0.1:" + std::to_string(port_) + "/token");
        for (int i = 0; i < 600 && !request->IsDone(); ++i) {
            Frames();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        answered_in = engine->Time().frame;
        return request;
    }
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> hits_{0};
};

TEST_F(ReplayWebTest, AnswersAreKeptWithoutSecretsAndGivenBackWithoutTheNetwork) {
    engine->AddFrameHook([](double) { WebClient::App().Poll(); });
    engine->Replays().SetSecrets([] { return std::vector<std::string>{"SECRET-1"}; });
    HeardFrames sink;
    engine->Replays().AddSink(&sink);
    uint64_t answered_in = 0;
    auto live = Ask(answered_in);
    engine->Replays().RemoveSink(&sink);
    ASSERT_TRUE(live->Succeeded()) << live->Error();
    ASSERT_EQ(hits_, 1);
    const ReplayEvent* kept = nullptr;
    for (const ReplayFrame& f : sink.frames)
        for (const ReplayEvent& e : f.events)
            if (e.kind == ReplayEvent::Kind::Web) kept = &e;
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->number2, 200);
    EXPECT_EQ(kept->body, "token=[secret]&ok");

    Restart();
    engine->AddFrameHook([](double) { WebClient::App().Poll(); });
    engine->Replays().Play(
        std::make_unique<ReplayPlayback>(sink.frames, ReplayPlayback::Options{}));
    uint64_t replayed_in = 0;
    auto played = Ask(replayed_in);
    EXPECT_TRUE(played->Succeeded()) << played->Error();
    EXPECT_EQ(played->Text(), "token=[secret]&ok");
    EXPECT_EQ(replayed_in, answered_in);
    EXPECT_EQ(hits_, 1) << "the playback asked the server";
    // Once the playback is over, requests go to the network again.
    while (engine->Replays().Playing()) Frames();
    uint64_t ignored = 0;
    EXPECT_EQ(Ask(ignored)->Text(), "token=SECRET-1&ok");
    EXPECT_EQ(hits_, 2);
}

}  // namespace
}  // namespace platform
