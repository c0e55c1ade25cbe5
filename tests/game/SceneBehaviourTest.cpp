/*
 * Runs the framework's small scene components (fade cover, picture switchers, bounded drag, tap
 * and contact triggers, singletons, name plate) inside a real engine. The tests load a few nodes
 * written as scene text, call a component or queue pointer input, let frames or seconds pass, and
 * then check the objects. Queued input takes effect only when a frame runs, so the order of pushes
 * and Frames() calls is part of what is tested. Recorder and Jukebox are components made for these
 * tests and registered so that scene text can name them; triggers report to the Recorder through
 * event strings such as "Recorder.Note(press)".
 */
#include <gtest/gtest.h>

#include "game/framework/ContactEventTrigger.h"
#include "game/framework/DragMoveObject.h"
#include "game/framework/NamePlate.h"
#include "game/framework/SpriteController.h"
#include "game/framework/TapEventTrigger.h"
#include "game/framework/UI_Fade.h"
#include "game/framework/UI_SpriteController.h"
#include "platform/core/Log.h"
#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/Singleton.h"
#include "platform/scene/UISprite.h"
#include "support/EngineFixture.h"

using namespace platform;
using game::UI_Fade;
using testing_support::EngineFixture;

namespace {

// Counts what the triggers bound to it report.
class Recorder : public Component {
    ESCAPE_COMPONENT(Recorder)
public:
    // The reports in order of arrival, repeats included, so a test can check both sequence and
    // count.
    std::vector<std::string> seen;
    void Note(std::string what) { seen.push_back(what); }
};
ESCAPE_REGISTER_COMPONENT(Recorder, Component) {
    // Event strings in the scene find the method by this name, so it must match the "Note" written
    // there.
    type.Method("Note", &Recorder::Note);
}

// A minimal singleton that survives scene loads, to try out both ways of getting one: created on
// demand and placed in a scene.
class Jukebox : public Singleton<Jukebox> {
    ESCAPE_COMPONENT(Jukebox)
public:
    int awakes = 0;
    void Awake() override {
        // False for a second copy. Returning at once keeps the copy out of the count and keeps it
        // from being marked to outlive its scene.
        if (!CheckInstance()) return;
        ++awakes;
        game_object()->DontDestroyOnLoad();
    }
};
ESCAPE_REGISTER_COMPONENT(Jukebox, Component) {}

// A cover of the full screen size over a large world object. Its collider starts disabled, so when
// the cover takes a tap it is because the fade switched the collider on.
const char* kCover = R"SCN(
node "Main Camera" pos=(0, 0, -10) { Camera kind=main }
node World { node Thing { BoxCollider size=(20, 20, 0.1) } }
node UI layer=ui {
    node Cover { UISprite width=1080 height=1920 color=#000000  BoxCollider2D enabled=false  TweenAlpha
                 UI_Fade tween=@. }
}
)SCN";

}  // namespace

class SceneBehaviour : public EngineFixture {
protected:
    float CoverAlpha() { return Obj("Cover")->GetComponent<UISprite>()->Alpha(); }
    // What a tap in the middle of the 1080 x 1920 screen would hit. The UI is asked first because
    // it lies over the world; null when neither has anything there.
    GameObject* UnderCentre() {
        GameObject* hit = engine->HitTest2D({540, 960});
        return hit ? hit : engine->Raycast3D({540, 960});
    }
};

TEST_F(SceneBehaviour, FadeCoverBlocksTapsFromTheStartOfTheFadeInToTheEndOfTheFadeOut) {
    Load(kCover);
    auto* fade = Obj("Cover")->GetComponent<UI_Fade>();
    fade->Init(0);
    Frames();
    EXPECT_EQ(UnderCentre(), Obj("Thing"));

    // No frame runs between this call and the next check, so the collider has to be switched on as
    // the routine starts. A wait of even one frame would let a tap through to the scene.
    fade->StartRoutine(fade->FadeIn(2, 0));
    EXPECT_EQ(UnderCentre(), Obj("Cover"));  // blocks at once
    Seconds(1);
    // Half of the two seconds gives half the alpha; the tolerance allows for the frame in which
    // the second ends.
    EXPECT_NEAR(CoverAlpha(), 0.5, 0.02);
    Seconds(1);
    EXPECT_FLOAT_EQ(CoverAlpha(), 1);

    auto out = fade->StartRoutine(fade->FadeOut(2, 1));
    // 1.95 of 2 seconds is just before the end, and the 0.1 below takes it just past, so the
    // moment the cover lets go is pinned down from both sides.
    Seconds(1.95);
    EXPECT_EQ(UnderCentre(), Obj("Cover"));  // still blocking near the end
    Seconds(0.1);
    EXPECT_FALSE(out.IsRunning());
    EXPECT_FLOAT_EQ(CoverAlpha(), 0);
    EXPECT_EQ(UnderCentre(), Obj("Thing"));
}

TEST_F(SceneBehaviour, FadeInitTakesItsAlphaWithinOneFrame) {
    Load(kCover);
    Obj("Cover")->GetComponent<UI_Fade>()->Init(1);
    Frames();
    EXPECT_FLOAT_EQ(CoverAlpha(), 1);
}

TEST_F(SceneBehaviour, PictureSwitchersChangeByNameAndIndex) {
    Load(R"SCN(
node Pad layer=ui { UISprite sprite="key_off"  UI_SpriteController sprite=@. sprites=["key_off", "key_on"] }
node Dial { SpriteRenderer sprite="zero"  SpriteController sprite=@. sprites=["zero", "one", "two"] }
)SCN");
    std::vector<std::string> logged;
    // The listener writes into the local `logged`, so it has to be removed before this test
    // returns.
    int id = Log::AddListener([&](LogLevel, std::string_view l) { logged.emplace_back(l); });
    auto* ui = Obj("Pad")->GetComponent<game::UI_SpriteController>();
    auto* world = Obj("Dial")->GetComponent<game::SpriteController>();
    ui->Change("key_on");
    EXPECT_EQ(ui->GetNowSprite(), "key_on");
    EXPECT_EQ(ui->GetNowSpriteNum(), 1);
    // An unknown name leaves the picture as it is and is reported in the log, which the last check
    // looks for.
    ui->Change("missing");
    EXPECT_EQ(ui->GetNowSprite(), "key_on");
    world->ChangeNum(2);
    EXPECT_EQ(Obj("Dial")->GetComponent<SpriteRenderer>()->sprite, "two");
    // Set behind the controller's back to a picture not in its list. The -1 shows that the number
    // is worked out from the picture now shown, not remembered from the last change.
    Obj("Dial")->GetComponent<SpriteRenderer>()->sprite = "elsewhere";
    EXPECT_EQ(world->GetNowSpriteNum(), -1);
    Log::RemoveListener(id);
    EXPECT_NE(std::find(logged.begin(), logged.end(), "Error: missing is not."), logged.end());
}

TEST_F(SceneBehaviour, BoundedDragStopsAtTheLimitAndOverResetClamps) {
    Load(R"SCN(
node "Main Camera" pos=(0, 0, -10) { Camera kind=main }
node Slider pos=(0, 0, 0) { BoxCollider size=(1, 1, 0.1)
    DragMoveObject limit_on=true limit_min=(-1, 0, 0) limit_max=(2, 0, 0) }
)SCN");
    GameObject* slider = Obj("Slider");
    // 1 world unit is 100 screen pixels: drag 5 units right and 3 up.
    engine->GetInput().PushPointerDown({540, 960});
    Frames();
    // Ten moves of 50 and 30 pixels add up to 500 and 300, which without limits would put the
    // slider at x 5, y 3. The limits hold it at x 2, and at y 0 since both y limits are 0.
    for (int i = 1; i <= 10; ++i) {
        engine->GetInput().PushPointerMove({540.f + 50 * i, 960.f - 30 * i});
        Frames();
    }
    EXPECT_FLOAT_EQ(slider->LocalPosition().x, 2);
    EXPECT_FLOAT_EQ(slider->LocalPosition().y, 0);
    engine->GetInput().PushPointerUp({1040, 660});
    Frames();
    // Placed slightly past the limit directly, without a drag, so only OverReset() can bring it
    // back to 2.
    slider->SetLocalPosition({2.005f, 0, 0});
    slider->GetComponent<game::DragMoveObject>()->OverReset();
    EXPECT_FLOAT_EQ(slider->LocalPosition().x, 2);
}

TEST_F(SceneBehaviour, TapTriggerPressLeaveReturnGivesNoHold) {
    Load(R"SCN(
node "Main Camera" pos=(0, 0, -10) { Camera kind=main }
node Log { Recorder }
node Button { BoxCollider size=(2, 2, 0.1)
    TapEventTrigger On_Press="Recorder.Note(press)" On_Release="Recorder.Note(release)"
                    On_Hold="Recorder.Note(hold)" On_Exit="Recorder.Note(exit)" }
)SCN");
    auto& seen = Obj("Log")->GetComponent<Recorder>()->seen;
    engine->GetInput().PushPointerDown({540, 960});
    // The frame of the press reports a hold as well, so two frames give one press and two holds.
    Frames(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"press", "hold", "hold"}));
    seen.clear();
    // The button is 2 units wide, 200 pixels around x 540, so x 10 is well outside it.
    engine->GetInput().PushPointerMove({10, 10});  // leave
    Frames();
    engine->GetInput().PushPointerMove({540, 960});  // come back, still pressed
    // Three frames back on the button add nothing: once the pointer has left, the same press
    // starts no new hold. There is no release either, as the pointer is still down.
    Frames(3);
    EXPECT_EQ(seen, (std::vector<std::string>{"exit"}));
}

TEST_F(SceneBehaviour, ContactTriggerReportsEnterStayAndExitWithItsTargets) {
    Load(R"SCN(
node "Main Camera" pos=(0, 0, -10) { Camera kind=main }
node Log { Recorder }
node Key pos=(-3, 0, 0) { BoxCollider size=(1, 1, 1)  DragMoveObject }
node Lock pos=(0, 0, 0) { BoxCollider size=(1, 1, 1) is_trigger=true
    ContactEventTrigger target=[@Key] Enter_Event="Recorder.Note(enter)" Stay_Event="Recorder.Note(stay)"
                        Exit_Event="Recorder.Note(exit)" }
node Other pos=(0, 3, 0) { BoxCollider size=(1, 1, 1) }
)SCN");
    auto& seen = Obj("Log")->GetComponent<Recorder>()->seen;
    auto* trigger = Obj("Lock")->GetComponent<game::ContactEventTrigger>();
    // Drag the key from x -3 onto the lock at x 0, keep it there a frame, then drag it away.
    engine->GetInput().PushPointerDown({240, 960});
    Frames();
    engine->GetInput().PushPointerMove({540, 960});
    Frames();
    EXPECT_EQ(trigger->object_name, "Key");
    Frames();
    // 360 pixels right of the centre puts the key at x 3.6, clear of the lock, as both boxes are
    // one unit wide.
    engine->GetInput().PushPointerMove({900, 960});
    Frames();
    EXPECT_EQ(seen, (std::vector<std::string>{"enter", "stay", "exit"}));
    // The name is cleared on exit, so it tells what touches the lock now, not what touched it
    // last.
    EXPECT_EQ(trigger->object_name, "");
}

TEST_F(SceneBehaviour, SingletonIsFoundOrCreatedAndASecondCopyRemovesItself) {
    // No scene holds a Jukebox yet, so asking for one creates an object named "__" plus the type's
    // name.
    Jukebox* made = Jukebox::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->game_object()->Name(), "__Jukebox");
    EXPECT_EQ(Jukebox::Instance(), made);
    EXPECT_EQ(made->awakes, 1);
    // A scene holding its own copy keeps the first one; the copy's object goes.
    Load("node Copy { Jukebox }", "WithCopy");
    // A frame has to run before the copy's object is really gone.
    Frames();
    EXPECT_EQ(Obj("Copy"), nullptr);
    Load("node Other { }", "Next");
    EXPECT_EQ(Jukebox::Instance(), made);  // survived both scene loads
}

TEST_F(SceneBehaviour, SingletonPlacedInASceneIsTakenAsItIs) {
    Load("node Placed { Jukebox }", "Holder");
    Jukebox* placed = Obj("Placed")->GetComponent<Jukebox>();
    // The placed one woke before anyone asked for the instance, so it is the one returned and no
    // "__Jukebox" is created beside it.
    EXPECT_EQ(Jukebox::Instance(), placed);
    EXPECT_EQ(Obj("__Jukebox"), nullptr);
}

TEST_F(SceneBehaviour, NamePlateShowsOnlyWithAName) {
    Load(R"SCN(
node UI layer=ui {
    node Plate { UISprite sprite="chara_frame"  NamePlate label=@./Name
        node Name { UILabel text="" }
    }
}
)SCN");
    // The plate hides by disabling its own sprite; the object stays active, so it can notice when
    // the label gets a name.
    auto* plate = Obj("Plate")->GetComponent<UISprite>();
    Frames();
    EXPECT_FALSE(plate->enabled);
    Obj("Name")->GetComponent<platform::UILabel>()->SetText("Traveller");
    Frames();
    EXPECT_TRUE(plate->enabled);
}
