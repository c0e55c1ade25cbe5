#include <gtest/gtest.h>

#include <thread>

#include "platform/scene/BoxCollider.h"
#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Tween.h"
#include "platform/scene/UIAnchor.h"
#include "platform/scene/UIButton.h"
#include "platform/scene/UILabel.h"
#include "platform/scene/UISprite.h"
#include "support/EngineFixture.h"

using namespace platform;
using testing_support::EngineFixture;

namespace {

// Records the pointer events its object receives and the clicks bound to it.
class PointerLog : public Component {
    ESCAPE_COMPONENT(PointerLog)
public:
    std::vector<std::string> events;
    void OnPointerDown(const PointerEvent&) override { events.push_back("down"); }
    void OnPointerUp(const PointerEvent&) override { events.push_back("up"); }
    void OnPointerDrag(const PointerEvent&) override { events.push_back("drag"); }
    void OnPointerClick(const PointerEvent&) override { events.push_back("click"); }
    void OnPointerExit(const PointerEvent&) override { events.push_back("exit"); }
    void Clicked() { events.push_back("button"); }
};
ESCAPE_REGISTER_COMPONENT(PointerLog, Component) {
    type.Method("Clicked", &PointerLog::Clicked);
}

// The same world as the game's: a location at z 0, a close-up in front at z -1, UI on top.
const char* kLayers = R"SCN(
node "Main Camera" pos=(0, 0, -10) { Camera kind=main }
node Location pos=(0, 0, 0) {
    node Table pos=(0, 0, 0) { BoxCollider size=(4, 4, 0.1)  PointerLog }
}
node Closeup pos=(0, 0, -1) {
    node Lid { BoxCollider size=(2, 2, 0.1)  PointerLog }
    node Disabled pos=(0, 0, -0.5) { BoxCollider size=(2, 2, 0.1) enabled=false }
}
node UI layer=ui {
    node Low { UIPanel depth=1
        node Button pos=(0, 0, 0) { UISprite width=200 height=200  BoxCollider2D  UIButton on_click={target=@. call="PointerLog.Clicked"}  PointerLog }
    }
    node High { UIPanel depth=5
        node Cover pos=(300, 0, 0) { UISprite width=200 height=200  BoxCollider2D  PointerLog }
    }
    node Under { UIPanel depth=0
        node Behind pos=(300, 0, 0) { UISprite width=200 height=200  BoxCollider2D }
    }
}
)SCN";

}  // namespace

class EngineTest : public EngineFixture {};

TEST_F(EngineTest, HitTestsFollowLayersDepthAndColliderState) {
    Load(kLayers);
    Vec2 centre{540, 960};
    // UI first: the button at the centre takes the tap, not the world behind it.
    EXPECT_EQ(engine->HitTest2D(centre), Obj("Button"));
    // The higher panel wins where two UI colliders overlap.
    EXPECT_EQ(engine->HitTest2D({840, 960}), Obj("Cover"));
    // Below the UI the nearest enabled 3D collider is hit: the close-up's lid, not the table;
    // the disabled collider in front of it is ignored.
    EXPECT_EQ(engine->Raycast3D(centre), Obj("Lid"));
    Obj("Closeup")->SetActive(false);
    EXPECT_EQ(engine->Raycast3D(centre), Obj("Table"));
    // Outside every collider nothing is hit.
    EXPECT_EQ(engine->HitTest2D({10, 10}), nullptr);
    EXPECT_EQ(engine->Raycast3D({10, 10}), nullptr);
}

TEST_F(EngineTest, ButtonClicksOnlyWhenReleasedOverWhatItPressed) {
    Load(kLayers);
    auto* log = Obj("Button")->GetComponent<PointerLog>();
    TapAt(540, 960);
    EXPECT_EQ(log->events, (std::vector<std::string>{"down", "up", "button", "click", "exit"}));
    log->events.clear();
    // Press, slide off, release elsewhere: no click.
    engine->GetInput().PushPointerDown({540, 960});
    Frames();
    engine->GetInput().PushPointerMove({100, 100});
    Frames();
    engine->GetInput().PushPointerUp({100, 100});
    Frames();
    EXPECT_EQ(log->events, (std::vector<std::string>{"down", "exit", "drag", "up"}));
}

TEST_F(EngineTest, APressAndReleaseQueuedTogetherAreSeenOnTwoFrames) {
    Load(kLayers);
    auto* log = Obj("Button")->GetComponent<PointerLog>();
    engine->GetInput().PushPointerDown({540, 960});
    engine->GetInput().PushPointerUp({540, 960});
    Frames();
    EXPECT_TRUE(engine->GetInput().PointerDown());
    Frames();
    EXPECT_TRUE(engine->GetInput().PointerUp());
    EXPECT_EQ(log->events.front(), "down");
    EXPECT_NE(std::find(log->events.begin(), log->events.end(), "click"), log->events.end());
}

TEST_F(EngineTest, ScreenAndWorldConversionsFollowTheMainCamera) {
    Load(R"SCN(node Cam pos=(2, 3, -10) { Camera kind=main size=9.6 })SCN");
    Vec3 w = engine->ScreenToWorld({1080, 0}, 0);
    EXPECT_NEAR(w.x, 2 + 5.4f, 1e-4);
    EXPECT_NEAR(w.y, 3 + 9.6f, 1e-4);
    Vec2 s = engine->WorldToScreen({2, 3, 0});
    EXPECT_NEAR(s.x, 540, 1e-3);
    EXPECT_NEAR(s.y, 960, 1e-3);
    EXPECT_EQ(engine->ScreenToUI({0, 0}), (Vec3{-540, 960, 0}));
}

TEST_F(EngineTest, TweensRunForwardReverseAndReportTheirEnd) {
    Load(R"SCN(
node Fade layer=ui { UISprite  TweenAlpha from=0 to=1 duration=0.5 }
node Mover { TweenPosition from=(0, 0, 0) to=(10, 0, 0) duration=1 style=pingpong play_on_start=true }
)SCN");
    auto* fade = Obj("Fade")->GetComponent<TweenAlpha>();
    auto* sprite = Obj("Fade")->GetComponent<UISprite>();
    EXPECT_FALSE(fade->IsPlaying());
    fade->ResetToBeginning();
    EXPECT_FLOAT_EQ(sprite->Alpha(), 0);  // applied at once
    int finished = 0;
    fade->on_finished.AddListener([&] { ++finished; });
    fade->PlayForward();
    Seconds(0.25);
    EXPECT_NEAR(sprite->Alpha(), 0.5, 0.02);
    Seconds(0.3);
    EXPECT_FLOAT_EQ(sprite->Alpha(), 1);
    EXPECT_FALSE(fade->IsPlaying());
    EXPECT_EQ(finished, 1);
    // Changing from/to at run time takes effect on the next run.
    fade->from = 1;
    fade->to = 0.2f;
    fade->ResetToBeginning();
    fade->PlayForward();
    Seconds(0.6);
    EXPECT_NEAR(sprite->Alpha(), 0.2, 1e-5);
    fade->PlayReverse();
    Seconds(0.6);
    EXPECT_NEAR(sprite->Alpha(), 1, 1e-5);
    // Ping-pong turns at each end and keeps playing: 3.25 s after the start it is on its second
    // way out, three quarters along.
    Seconds(1.5);
    EXPECT_NEAR(Obj("Mover")->LocalPosition().x, 7.5, 0.2);
    EXPECT_TRUE(Obj("Mover")->GetComponent<TweenPosition>()->IsPlaying());
}

TEST_F(EngineTest, AnchorsKeepToTheSafeArea) {
    engine->SetSafeArea({0, 100, 1080, 1720});  // 100 px notch at the top, 100 px at the bottom
    Load(R"SCN(
node UI layer=ui {
    node Top { UIAnchor side=top offset=(0, -50) }
    node Bottom { UIAnchor side=bottom offset=(0, 50) }
}
)SCN");
    Frames();
    EXPECT_FLOAT_EQ(Obj("Top")->WorldPosition().y, 960 - 100 - 50);
    EXPECT_FLOAT_EQ(Obj("Bottom")->WorldPosition().y, -960 + 100 + 50);
}

TEST(LabelMarkup, RunsColoursAndUntintedSpans) {
    auto runs =
        UILabel::ParseMarkup("a[ff0000]red[00ff00]green[-]back[-]plain [c]own[/c] [zz] [12345]");
    ASSERT_EQ(runs.size(), 7u);
    EXPECT_EQ(runs[0].text, "a");
    EXPECT_EQ(runs[1].text, "red");
    EXPECT_FLOAT_EQ(runs[1].color.r, 1);
    EXPECT_EQ(runs[2].text, "green");
    EXPECT_FLOAT_EQ(runs[2].color.g, 1);
    EXPECT_EQ(runs[3].text, "back");
    EXPECT_FLOAT_EQ(runs[3].color.r, 1);  // popped back to red
    EXPECT_EQ(runs[4].text, "plain ");
    EXPECT_EQ(runs[5].text, "own");
    EXPECT_FALSE(runs[5].tinted);
    EXPECT_EQ(runs[6].text, " [zz] [12345]");  // malformed tags stay text
    EXPECT_EQ(UILabel::StripMarkup("[ff0000]Hi[-] there"), "Hi there");
}

TEST(LabelMarkup, GrowWrapsAtSpacesAndBetweenWideCharacters) {
    UILabel label;
    label.font_size = 40;
    label.width = 200;  // ten ASCII characters or five wide ones with the estimate
    label.grow = true;
    label.text = "one two three four";
    EXPECT_EQ(label.WrapLines(), (std::vector<std::string>{"one two", "three four"}));
    label.text = "あいうえおかきく";
    EXPECT_EQ(label.WrapLines(), (std::vector<std::string>{"あいうえお", "かきく"}));
    label.text = "line\nbreak";
    label.UpdateSize();
    EXPECT_FLOAT_EQ(label.height, 2 * 40 * 1.2f);
}

TEST_F(EngineTest, MainThreadQueueRunsPostsFromAnyThreadInOrderOnALaterFrame) {
    std::vector<int> ran;
    std::vector<std::thread> threads;
    // Each thread posts its own numbers in order; the queue keeps each thread's order.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t, &ran] {
            for (int i = 0; i < 100; ++i)
                engine->MainQueue().Post([&ran, t, i] { ran.push_back(t * 1000 + i); });
        });
    for (auto& th : threads) th.join();
    EXPECT_TRUE(ran.empty());  // nothing runs on the posting threads
    // An action posted while the queue runs waits for the next frame.
    engine->MainQueue().Post(
        [this, &ran] { engine->MainQueue().Post([&ran] { ran.push_back(-1); }); });
    Frames();
    ASSERT_EQ(ran.size(), 400u);
    for (int t = 0; t < 4; ++t) {
        int last = -1;
        for (int v : ran)
            if (v / 1000 == t) {
                EXPECT_GT(v % 1000, last);
                last = v % 1000;
            }
    }
    Frames();
    EXPECT_EQ(ran.back(), -1);
    // So does one posted by the frame's own work, before the queue's turn in that frame.
    bool posted = false, done = false;
    engine->AddFrameHook([&](double) {
        if (!posted) engine->MainQueue().Post([&done] { done = true; });
        posted = true;
    });
    Frames();
    EXPECT_TRUE(posted);
    EXPECT_FALSE(done) << "ran in the frame that posted it";
    Frames();
    EXPECT_TRUE(done);
}

TEST(RandomRange, StaysInItsBoundsAndRepeatsWithASeed) {
    Random a(7), b(7);
    for (int i = 0; i < 1000; ++i) {
        int n = a.Range(3, 6);
        EXPECT_GE(n, 3);
        EXPECT_LT(n, 6);
        float f = a.Range(1.4f, 2.0f);
        EXPECT_GE(f, 1.4f);
        EXPECT_LE(f, 2.0f);
        EXPECT_EQ(n, b.Range(3, 6));
        EXPECT_EQ(f, b.Range(1.4f, 2.0f));
    }
    EXPECT_EQ(a.Range(5, 5), 5);
}
