// Reading a text to its end keeps the player in the close-up; only the back button leaves it,
// and a stage's back-button logic runs once for each leaving, as it ran once for each press of
// old. BranchManager's back-button logic has every kind the stages' have: an intro flag that
// frees play, a clear sequence started by dismissing the clear text (which hides the bottom bar,
// so it cannot start twice), a step that advances once a text of it has been read, a thing of
// the stage's own closed quietly when the player backs out, and the resting face.
#include <gtest/gtest.h>

#include "game/FrameworkFixture.h"
#include "game/framework/BtnManager.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Toolbar.h"
#include "game/framework/UpscreenManager.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/KeyShortcuts.h"

using framework_test::FrameworkFixture;
using framework_test::ProbeManager;
using platform::GameObject;

namespace framework_test {

class BranchManager : public ProbeManager {
    ESCAPE_COMPONENT(BranchManager)
public:
    ESCAPE_FIELD(GameObject*, girl);         // tappable once the intro text is dismissed
    ESCAPE_FIELD(GameObject*, basket_open);  // the stage's own container, open picture
    int step_flg = 0;                        // 1: its text shows; 2: read
    int clears = 0;
    int steps = 0;
    int resting_faces = 0;

    void BackBtnAction() override {
        ProbeManager::BackBtnAction();
        if (Advance(intro_flg, 0, 1)) {
            SetCollider(girl, true);
        } else if (intro_flg != 0 && clear_flg == 1) {
            // The stage 6 kind: nothing but the hidden bottom bar keeps it from a second start.
            ++clears;
            if (ui && ui->tool) SetActive(ui->tool->bottom.obj, false);
        }
        if (Advance(step_flg, 1, 2)) ++steps;
        if (basket_open && basket_open->ActiveSelf()) SetActive(basket_open, false);
        ++resting_faces;
    }
};

ESCAPE_REGISTER_COMPONENT(BranchManager, ProbeManager) {}

}  // namespace framework_test

namespace {

using framework_test::BranchManager;

std::string BranchStage() {
    std::string world = framework_test::STAGE_WORLD;
    const std::string probe = "ProbeManager ui=@UI";
    world.replace(world.find(probe), probe.size(),
                  "BranchManager girl=@Upscreen/A/Up_A basket_open=@Upscreen/B/BasketOpen ui=@UI");
    const std::string b = "node B pos=(210, 0, -5) { }";
    world.replace(world.find(b), b.size(),
                  "node B pos=(210, 0, -5) { node BasketOpen active=false { } }");
    return world;
}

class LeavingCloseUpTest : public FrameworkFixture {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        Load(BranchStage(), "Stage02");
        ASSERT_TRUE(StepUntil([this] { return Gm() && Gm()->started; }, 5));
        gm = dynamic_cast<BranchManager*>(Gm());
        ASSERT_NE(gm, nullptr);
        gm->intro_flg = 1;  // past the intro unless a case says otherwise
        SetCollider("Upscreen/A/Up_A", false);
        AddTextEvent("Talk", {"One.", "Two.", "End"});
    }
    void SetCollider(const std::string& path, bool on) {
        Obj(path)->GetComponent<platform::BoxCollider>()->enabled = on;
    }
    bool ColliderOn(const std::string& path) {
        return Obj(path)->GetComponent<platform::BoxCollider>()->enabled;
    }
    // Reads the text shown to its last line; the tap button is then the one that ends it.
    void ReadToTheEnd() {
        StepSeconds(0.3);
        TapObject("BtnTap");
        StepSeconds(0.3);
        ASSERT_TRUE(gm->TextAtEnd());
        ASSERT_TRUE(Active("BtnTap"));
        ASSERT_FALSE(Active("BtnBack"));
    }
    void WaitOutTheGuard() { StepSeconds(game::GameManager::BACK_GUARD_SECONDS + 0.05); }
    game::UI_Toolbar* Tool() { return gm->ui->tool; }

    BranchManager* gm = nullptr;
};

TEST_F(LeavingCloseUpTest, ReadingARemarkToItsEndKeepsTheCloseUpAndBackLeavesItOnce) {
    gm->UpscreenShow("A", "upscreen");
    gm->TextShow("Talk", 0);
    ReadToTheEnd();
    TapObject("BtnTap");
    EXPECT_EQ(gm->up_screen->now_up, "A");
    EXPECT_FALSE(Tool()->bottom.text_frame->ActiveSelf());
    EXPECT_TRUE(Active("BtnBack"));
    EXPECT_EQ(gm->back_actions, 0) << "the stage's back logic waits for the leaving";
    EXPECT_FALSE(gm->up_screen->blocker->ActiveSelf()) << "the close-up takes taps again";

    TapObject("BtnBack");  // the second tap of a double tap on the same spot
    EXPECT_EQ(gm->up_screen->now_up, "A");
    WaitOutTheGuard();
    TapObject("BtnBack");
    EXPECT_EQ(gm->up_screen->now_up, "");
    EXPECT_EQ(gm->back_actions, 1);
    EXPECT_TRUE(Tool()->move.obj->ActiveSelf());
}

// Where nothing is left to stay in, ending the text is the press of old at once.
struct AtOnceCase {
    const char* name;
    const char* closeup;  // opened before the text, or empty
    int intro_flg;
};

class EndingTextAtOnceTest : public LeavingCloseUpTest,
                             public testing::WithParamInterface<AtOnceCase> {};

TEST_P(EndingTextAtOnceTest, RunsTheBackLogicAndLeavesWhatCarriedTheText) {
    const AtOnceCase& c = GetParam();
    gm->intro_flg = c.intro_flg;
    if (*c.closeup)
        gm->UpscreenShow(c.closeup, "upscreen");
    else
        Tool()->ChangeBtnMode("action");  // a text over the location itself
    gm->TextShow("Talk", 0);
    ReadToTheEnd();
    TapObject("BtnTap");
    EXPECT_EQ(gm->back_actions, 1);
    EXPECT_EQ(gm->up_screen->now_up, "");
    EXPECT_TRUE(Tool()->move.obj->ActiveSelf());
    EXPECT_FALSE(Tool()->bottom.text_frame->ActiveSelf());
    if (c.intro_flg == 0) {
        EXPECT_EQ(gm->intro_flg, 1);
        EXPECT_TRUE(ColliderOn("Upscreen/A/Up_A")) << "the intro's end frees play at once";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EndingTextAtOnceTest,
                         testing::Values(AtOnceCase{"IntroOverTextUp", "TextUp", 0},
                                         AtOnceCase{"RemarkAtALocation", "", 1},
                                         AtOnceCase{"IntroAtALocation", "", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A closing sequence holds the top bar and shows its text in the close-up the player is in:
// dismissing that text starts the clear, once.
TEST_F(LeavingCloseUpTest, AClearTextShownWhileTheStageHoldsTheToolbarStartsTheClearOnce) {
    gm->UpscreenShow("A", "upscreen");
    gm->clear_flg = 1;
    gm->btn->top_limiter = true;
    gm->TextShow("Talk", 0);
    ReadToTheEnd();
    TapObject("BtnTap");
    EXPECT_EQ(gm->clears, 1);
    EXPECT_EQ(gm->back_actions, 1);
    EXPECT_EQ(gm->up_screen->now_up, "");
    // The bar is gone, so no press can start it a second time.
    EXPECT_FALSE(Active("BtnBack"));
    EXPECT_FALSE(Active("BtnTap"));
    gm->btn->BtnBack();
    Step(2);
    EXPECT_EQ(gm->clears, 1);
}

TEST_F(LeavingCloseUpTest, AClearReadInACloseUpTheStageDoesNotHoldStartsOnceOnLeaving) {
    gm->UpscreenShow("A", "upscreen");
    gm->clear_flg = 1;
    gm->TextShow("Talk", 0);
    ReadToTheEnd();
    TapObject("BtnTap");
    EXPECT_EQ(gm->clears, 0);
    WaitOutTheGuard();
    TapObject("BtnBack");
    EXPECT_EQ(gm->clears, 1);
    gm->btn->BtnBack();
    Step(2);
    EXPECT_EQ(gm->clears, 1);
}

TEST_F(LeavingCloseUpTest, OpenThingsStayOpenWhileThePlayerReadsAndCloseWhenTheyLeave) {
    gm->UpscreenShow("B", "upscreen");
    Obj("Upscreen/B/BasketOpen")->SetActive(true);
    gm->Sc01_Drawer_Open(true, false);
    gm->step_flg = 1;
    gm->TextShow("Talk", 0);
    ReadToTheEnd();
    TapObject("BtnTap");
    EXPECT_TRUE(Obj("Upscreen/B/BasketOpen")->ActiveSelf());
    EXPECT_TRUE(gm->up_screen->sc01_drawer_open[0]->ActiveSelf());
    EXPECT_EQ(gm->steps, 0);
    // A second remark read in the same close-up does not run the logic either.
    gm->TextShow("Talk", 0);
    ReadToTheEnd();
    TapObject("BtnTap");
    EXPECT_EQ(gm->back_actions, 0);
    WaitOutTheGuard();
    TapObject("BtnBack");
    EXPECT_FALSE(Obj("Upscreen/B/BasketOpen")->ActiveSelf());
    EXPECT_FALSE(gm->up_screen->sc01_drawer_open[0]->ActiveSelf());
    EXPECT_EQ(gm->steps, 1);
    EXPECT_EQ(gm->back_actions, 1);
    EXPECT_EQ(gm->resting_faces, 1);
}

// A tap in the close-up that closes the text on its last line (a lid opened, a page turned)
// leaves the back button in the tap button's place: there is nothing left to read.
TEST_F(LeavingCloseUpTest, ATapThatClosesTheTextOnItsLastLineLeavesTheBackButton) {
    gm->UpscreenShow("B", "upscreen");
    gm->TextShow("Talk", 0);
    ReadToTheEnd();
    gm->CommonGimmic("Sc01_Drawer_Close");  // the shared drawer's row: text closed, drawer open
    EXPECT_TRUE(gm->up_screen->sc01_drawer_open[0]->ActiveSelf());
    EXPECT_FALSE(Tool()->bottom.text_frame->ActiveSelf());
    EXPECT_TRUE(Active("BtnBack"));
    EXPECT_FALSE(Active("BtnTap"));
    TapObject("BtnBack");  // no guard: that tap was not on this spot
    EXPECT_EQ(gm->up_screen->now_up, "");
    EXPECT_EQ(gm->back_actions, 1);
    EXPECT_FALSE(gm->up_screen->sc01_drawer_open[0]->ActiveSelf());
}

// The stage closing the close-up under a text on its last line gives the player the move bar,
// with no back button left set for the next time the action bar shows.
TEST_F(LeavingCloseUpTest, ACloseUpClosedUnderALastLineLeavesNoBackButton) {
    gm->UpscreenShow("A", "upscreen");
    gm->TextShow("Talk", 0);
    ReadToTheEnd();
    gm->UpscreenClose();
    EXPECT_FALSE(Tool()->action.btn_back->ActiveSelf());
    EXPECT_FALSE(Tool()->action.btn_tap->ActiveSelf());
    EXPECT_TRUE(Tool()->move.obj->ActiveSelf());
    EXPECT_EQ(gm->back_actions, 0);
}

TEST_F(LeavingCloseUpTest, BackStepsOneLevelAtATimeWithTheLogicOncePerPress) {
    gm->UpscreenShow("A", "upscreen");
    gm->UpscreenShow("B", "upscreen");
    gm->TextShow("Talk", 0);
    ReadToTheEnd();
    TapObject("BtnTap");
    EXPECT_EQ(gm->up_screen->now_up, "B");
    WaitOutTheGuard();
    TapObject("BtnBack");
    EXPECT_EQ(gm->up_screen->now_up, "A");
    EXPECT_EQ(gm->back_actions, 1);
    Step(2);
    TapObject("BtnBack");  // no text ended here: no guard
    EXPECT_EQ(gm->up_screen->now_up, "");
    EXPECT_EQ(gm->back_actions, 2);
}

TEST_F(LeavingCloseUpTest, TheKeysThatReadOnNeverLeaveACloseUp) {
    gm->UpscreenShow("A", "upscreen");
    gm->TextShow("Talk", 0);
    StepSeconds(0.3);
    for (int i = 0; i < 6; ++i) {  // a player hammering Space through the text and beyond
        engine->GetInput().PushKey("Space");
        platform::KeyShortcuts::Press(*engine, "Space");
        StepSeconds(0.2);
    }
    EXPECT_EQ(gm->up_screen->now_up, "A");
    EXPECT_FALSE(Tool()->bottom.text_frame->ActiveSelf());
    platform::KeyShortcuts::Press(*engine, "Escape");
    Step(2);
    EXPECT_EQ(gm->up_screen->now_up, "");
    EXPECT_EQ(gm->back_actions, 1);
}

}  // namespace
