// Stage 3's back-button logic on its real scene, now that reading a text to its end keeps the
// player in a close-up: the opening frees play once the player leaves its last close-up, and
// the man's arrival at the path ends with its text over "TextUp" without freeing anything
// again; the broken bird's talk with her (use_mecha) sends her back under her tree once the
// player leaves her; the clear text starts the stage clear once, as it ends. A tap with an item
// in hand on one of the stage's own things gets that thing's answer, not a remark.
#include <gtest/gtest.h>

#include "game/StageFixture.h"
#include "game/framework/BtnManager.h"
#include "game/framework/ItemManager.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Toolbar.h"
#include "game/framework/UpscreenManager.h"
#include "game/stages/Manager03.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/Engine.h"
#include "storage/PrefKeys.h"
#include "storage/Prefs.h"

using framework_test::StageFixture;
using game::GameManager;
using game::Manager03;
using platform::GameObject;
using storage::Prefs;

namespace {

const char* const BODY = "Upscreen/Common/Sc03_Desk/Sc03_Drawer_Open/St03_Mecha_01";
const char* const WINGS = "Upscreen/Common/Sc03_Furnace_Under/Sc03_Up_Furnace/St03_Mecha_02";

class Stage03BackTest : public StageFixture<Manager03> {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        StartStage(3);  // the start routine: cover, bars, her close-up and Intro_01
    }
    // Past both parts of the intro.
    void FreePlay() {
        gm->intro_flg = 2;
        gm->TextClose();
        gm->UpscreenClose();
        gm->ScreenActive(true);
        Seconds(0.1);
    }
    GameObject* Chara(size_t i) { return i < gm->chara_00.size() ? gm->chara_00[i] : nullptr; }
};

TEST_F(Stage03BackTest, TheOpeningFreesPlayOnceThePlayerLeavesAndThePathsTextFreesNothingMore) {
    ReadToTheEnd("Intro_01");
    const std::string last_closeup = gm->up_screen->now_up;
    ASSERT_NE(last_closeup, "");
    ASSERT_NE(last_closeup, "TextUp");
    Tap("BtnTap");
    EXPECT_EQ(gm->up_screen->now_up, last_closeup);
    EXPECT_EQ(gm->intro_flg, 0) << "the intro waits for the leaving";
    EXPECT_FALSE(Active("St03_Arrow"));
    Tap("BtnBack");  // the second press of a double tap
    EXPECT_EQ(gm->intro_flg, 0);

    WaitOutTheGuard();
    Tap("BtnBack");
    EXPECT_EQ(gm->up_screen->now_up, "");
    EXPECT_EQ(gm->intro_flg, 1);
    EXPECT_TRUE(Active("St03_Arrow"));
    EXPECT_TRUE(gm->ui->tool->move.obj->ActiveSelf());

    // At the workshop: its text over "TextUp" ends at once with the tap button.
    gm->LocationMove("3");
    Seconds(0.5);
    ASSERT_EQ(gm->intro_flg, 2);
    ReadToTheEnd("Intro_02");
    Tap("BtnTap");
    EXPECT_EQ(gm->up_screen->now_up, "");
    EXPECT_EQ(gm->intro_flg, 2);
    EXPECT_FALSE(Active("St03_Arrow")) << "the arrow the path's text took away comes back";
    EXPECT_TRUE(gm->ui->tool->move.obj->ActiveSelf());
}

TEST_F(Stage03BackTest, HerTalkAboutTheBrokenBirdSendsHerBackUnderHerTreeOnceThePlayerLeaves) {
    FreePlay();
    Hit(BODY);
    Hit(WINGS);
    ASSERT_EQ(Shown(), "Item_03:30");
    // Fitting, winding, the break, and the man taken to her (the clearing, her close-up).
    ReadToTheEnd("Event_01");
    ASSERT_EQ(gm->MechaState(), 2);
    ASSERT_EQ(gm->up_screen->now_up, "Sc00_Chara");
    Tap("BtnTap");
    EXPECT_EQ(gm->up_screen->now_up, "Sc00_Chara");
    EXPECT_EQ(gm->MechaState(), 2) << "she waits for the leaving";
    EXPECT_TRUE(Chara(4)->ActiveSelf());
    EXPECT_FALSE(Taps(Chara(5)));

    WaitOutTheGuard();
    Tap("BtnBack");
    EXPECT_EQ(gm->up_screen->now_up, "");
    EXPECT_EQ(gm->MechaState(), 3);
    EXPECT_FALSE(Chara(4)->ActiveSelf());
    EXPECT_TRUE(Taps(Chara(5)));
    EXPECT_TRUE(Taps(Obj(GIRL)));
    gm->btn->BtnBack();  // nothing open: nothing more to do
    Seconds(0.1);
    EXPECT_EQ(gm->MechaState(), 3);
}

TEST_F(Stage03BackTest, TheClearTextStartsTheStageClearOnceAsItEnds) {
    FreePlay();
    gm->ItemGet("item_mecha_04", true);
    gm->UpscreenShow("Sc00_Chara", "upscreen");
    Hit(GIRL);
    ASSERT_EQ(gm->clear_flg, 1);
    ReadToTheEnd("Clear");
    ExpectTheClearTextStartsTheClearOnce(3);
}

// The stage's own rows answer this tap: no remark for the item in hand takes its place.
TEST_F(Stage03BackTest, ItsOwnThingsAnswerATapWithAnItemInHand) {
    FreePlay();
    gm->ItemGet("item_hint_01", true);
    platform::Vec2 p;
    ASSERT_TRUE(engine->ColliderScreenPoint(*Obj("St03_Chara"), p));
    ASSERT_EQ(engine->Raycast3D(p), Obj("St03_Chara"));
    engine->GetInput().PushPointerDown(p);
    Step();
    engine->GetInput().PushPointerUp(p);
    Step();
    Seconds(0.5);
    EXPECT_EQ(Shown(), "Stage:0");
    EXPECT_EQ(gm->up_screen->now_up, "TextUp");
}

}  // namespace
