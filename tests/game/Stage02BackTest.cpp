// Stage 2's back-button logic on its real scene, now that reading a text to its end keeps the
// player in a close-up: the opening over her close-up frees play once the player leaves her, the
// clear text starts the stage clear once, as it ends (the eating holds the top bar), and the
// basket opened in its close-up stays open while the player is there and shuts as they leave,
// also when the tap that opened it closed the text on its last line. A tap with an item in hand
// on one of the stage's own things gets that thing's answer, not a remark.
#include <gtest/gtest.h>

#include "game/StageFixture.h"
#include "game/framework/BtnManager.h"
#include "game/framework/ItemManager.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Toolbar.h"
#include "game/framework/UpscreenManager.h"
#include "game/stages/Manager02.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/Engine.h"
#include "storage/PrefKeys.h"
#include "storage/Prefs.h"

using framework_test::StageFixture;
using game::GameManager;
using game::Manager02;
using platform::GameObject;
using storage::Prefs;

namespace {

const char* const HINT = "World/Location0/St02_Hint";
const char* const FALLEN_FRUIT = "World/Location0/St02_Fruits_02";
const char* const FALL = "Upscreen/Common/Sc02_Fall/Sc02_Up_Fall";
const char* const SANDWICH = "Upscreen/item_basket_02/St02_Basket_Open/St02_BLT";
const char* const BASKET_SHUT = "Upscreen/item_basket_02/St02_Basket_Close";
const char* const BASKET_OPEN = "Upscreen/item_basket_02/St02_Basket_Open";

class Stage02BackTest : public StageFixture<Manager02> {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        StartStage(2);  // the start routine: cover, bars, her close-up and Intro_01
    }
    // Past the intro, as its back press leaves it.
    void FreePlay() {
        gm->TextClose();
        gm->UpscreenClose();
        gm->BackBtnAction();
        gm->ScreenActive(true);  // as the end of the opening leaves the blockers
        Seconds(0.1);
    }
};

TEST_F(Stage02BackTest, TheOpeningKeepsHerCloseUpAndFreesPlayOnceThePlayerLeaves) {
    ReadToTheEnd();
    ASSERT_EQ(Shown().rfind("Intro_02:", 0), 0u) << Shown();
    Tap("BtnTap");
    EXPECT_EQ(gm->up_screen->now_up, "Sc00_Chara");
    EXPECT_EQ(gm->intro_flg, 0) << "the intro waits for the leaving";
    EXPECT_FALSE(Active("St02_Arrow"));
    EXPECT_FALSE(Taps(HINT));
    EXPECT_TRUE(Active("BtnBack"));
    Tap("BtnBack");  // the second press of a double tap
    EXPECT_EQ(gm->up_screen->now_up, "Sc00_Chara");
    EXPECT_EQ(gm->intro_flg, 0);

    WaitOutTheGuard();
    Tap("BtnBack");
    EXPECT_EQ(gm->up_screen->now_up, "");
    EXPECT_EQ(gm->intro_flg, 1);
    EXPECT_TRUE(Active("St02_Arrow"));
    EXPECT_TRUE(Taps(GIRL));
    EXPECT_TRUE(Taps(HINT));
    EXPECT_TRUE(gm->ui->tool->move.obj->ActiveSelf());
}

TEST_F(Stage02BackTest, TheClearTextStartsTheStageClearOnceAsItEnds) {
    FreePlay();
    Hit(FALLEN_FRUIT);
    Hit(FALL);  // washed
    gm->ItemGet("item_basket_02", false);
    Hit(SANDWICH);
    ASSERT_EQ(gm->FoodCount(), 2);
    gm->TextClose();
    gm->UpscreenShow("Sc00_Chara", "upscreen");
    Hit(GIRL);  // the sandwich, just taken, is in hand
    ASSERT_EQ(gm->clear_flg, 1);
    Seconds(7);  // the bars out, both foods eaten
    ReadToTheEnd();
    ASSERT_EQ(Shown().rfind("Clear:", 0), 0u) << Shown();
    ExpectTheClearTextStartsTheClearOnce(2);
}

// The basket's lock has just come open; its line shows in the basket's close-up.
struct BasketCase {
    const char* name;
    bool end_the_text_first;  // else the basket is opened on the line's last words
};

class Stage02BasketBackTest : public Stage02BackTest,
                              public testing::WithParamInterface<BasketCase> {};

TEST_P(Stage02BasketBackTest, TheOpenBasketStaysOpenUntilThePlayerLeavesItsCloseUp) {
    FreePlay();
    gm->ItemGet("item_basket_01", false);
    gm->InputClear01();
    Seconds(1.5);
    ASSERT_EQ(gm->up_screen->now_up, "item_basket_02");
    ReadToTheEnd();
    if (GetParam().end_the_text_first) {
        Tap("BtnTap");
        WaitOutTheGuard();
    }
    TapThing(BASKET_SHUT);
    EXPECT_TRUE(Obj(BASKET_OPEN)->ActiveSelf());
    EXPECT_FALSE(gm->ui->tool->bottom.text_frame->ActiveSelf());
    // The text is closed either way: back is the way out, not a tap button with nothing to read.
    EXPECT_TRUE(Active("BtnBack"));
    EXPECT_FALSE(Active("BtnTap"));
    EXPECT_EQ(gm->up_screen->now_up, "item_basket_02");

    WaitOutTheGuard();
    Tap("BtnBack");
    EXPECT_EQ(gm->up_screen->now_up, "");
    EXPECT_FALSE(Obj(BASKET_OPEN)->ActiveSelf()) << "shut as the player leaves";
    EXPECT_TRUE(Obj(BASKET_SHUT)->ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Cases, Stage02BasketBackTest,
                         testing::Values(BasketCase{"TextEndedFirst", true},
                                         BasketCase{"OpenedOnTheLastLine", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stage's own rows answer these taps: no remark for the item in hand takes their place.
TEST_F(Stage02BackTest, ItsOwnThingsAnswerATapWithAnItemInHand) {
    FreePlay();
    gm->ItemGet("item_arm_01", true);
    gm->LocationMove("1");
    Seconds(0.5);
    TapThing("World/Location1/St02_Knife");
    Seconds(0.5);
    EXPECT_EQ(Shown(), "Item:0");
    EXPECT_TRUE(gm->item->ItemHaving("item_knife_01"));
}

}  // namespace
