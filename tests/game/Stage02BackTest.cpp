// Stage 2's back-button logic on its real scene, now that reading a text to its end keeps the
// player in a close-up: the opening over her close-up frees play once the player leaves her, the
// clear text starts the stage clear once, as it ends (the eating holds the top bar), and the
// basket opened in its close-up stays open while the player is there and shuts as they leave,
// also when the tap that opened it closed the text on its last line. A tap with an item in hand
// on one of the stage's own things gets that thing's answer, not a remark.
#include <gtest/gtest.h>

#include "game/FrameworkFixture.h"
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

using framework_test::FrameworkFixture;
using game::GameManager;
using game::Manager02;
using platform::GameObject;
using storage::Prefs;

namespace {

const char* const GIRL = "Upscreen/Common/Sc00_Chara/Sc00_Up_Chara";
const char* const HINT = "World/Location0/St02_Hint";
const char* const FALLEN_FRUIT = "World/Location0/St02_Fruits_02";
const char* const FALL = "Upscreen/Common/Sc02_Fall/Sc02_Up_Fall";
const char* const SANDWICH = "Upscreen/item_basket_01/St02_Basket_Open/St02_BLT";
const char* const BASKET_SHUT = "Upscreen/item_basket_01/St02_Basket_Close";
const char* const BASKET_OPEN = "Upscreen/item_basket_01/St02_Basket_Open";

class Stage02BackTest : public FrameworkFixture {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        LoadSceneFileAs("Stage02.scene", "Stage02");
        gm = dynamic_cast<Manager02*>(GameManager::Instance());
        ASSERT_NE(gm, nullptr);
        Seconds(5);  // the start routine: cover, bars, her close-up and Intro_01
    }
    // Past the intro, as its back press leaves it.
    void FreePlay() {
        gm->TextClose();
        gm->UpscreenClose();
        gm->BackBtnAction();
        gm->ScreenActive(true);  // as the end of the opening leaves the blockers
        Seconds(0.1);
    }
    // Reads on as the player does, pressing the tap button whenever it shows (an event hides
    // it), until the text shown is on its last line.
    void ReadToTheEnd() {
        for (int i = 0; i < 200 && !(gm->TextAtEnd() && Active("BtnTap")); ++i) {
            if (Active("BtnTap")) Tap("BtnTap");
            Seconds(0.5);
        }
        ASSERT_TRUE(gm->TextAtEnd());
    }
    void WaitOutTheGuard() { Seconds(GameManager::BACK_GUARD_SECONDS + 0.05); }
    // A tap on a world or close-up object as the controller's tap dispatch makes it.
    void Hit(const std::string& path) {
        GameObject* o = Obj(path);
        ASSERT_NE(o, nullptr) << path;
        gm->Gimmic(o, nullptr);
        Seconds(0.1);
    }
    // A tap through the real input and hit test, on a point of `path` that a finger reaches.
    void TapThing(const std::string& path) {
        GameObject* o = Obj(path);
        ASSERT_NE(o, nullptr) << path;
        auto* collider = o->GetComponent<platform::BoxCollider>();
        ASSERT_NE(collider, nullptr) << path;
        platform::Vec3 lo, hi;
        collider->WorldBounds(lo, hi);
        for (float fx : {0.5f, 0.3f, 0.7f, 0.1f, 0.9f})
            for (float fy : {0.5f, 0.3f, 0.7f, 0.1f, 0.9f}) {
                const platform::Vec2 p = engine->WorldToScreen(
                    {lo.x + (hi.x - lo.x) * fx, lo.y + (hi.y - lo.y) * fy, lo.z});
                if (engine->HitTest2D(p) || engine->Raycast3D(p) != o) continue;
                engine->GetInput().PushPointerDown(p);
                Step();
                engine->GetInput().PushPointerUp(p);
                Step();
                Seconds(0.1);
                return;
            }
        FAIL() << path << " cannot be reached by a tap";
    }
    bool ColliderOn(const std::string& path) {
        auto* c = Obj(path)->GetComponent<platform::BoxCollider>();
        return c && c->enabled;
    }
    std::string Shown() const {
        if (!gm->temp_text_deta) return "";
        return gm->temp_text_deta->event_name + ":" + std::to_string(gm->text_pointer);
    }

    Manager02* gm = nullptr;
};

TEST_F(Stage02BackTest, TheOpeningKeepsHerCloseUpAndFreesPlayOnceThePlayerLeaves) {
    ReadToTheEnd();
    ASSERT_EQ(Shown().rfind("Intro_02:", 0), 0u) << Shown();
    Tap("BtnTap");
    EXPECT_EQ(gm->up_screen->now_up, "Sc00_Chara");
    EXPECT_EQ(gm->intro_flg, 0) << "the intro waits for the leaving";
    EXPECT_FALSE(Active("St02_Arrow"));
    EXPECT_FALSE(ColliderOn(HINT));
    EXPECT_TRUE(Active("BtnBack"));
    Tap("BtnBack");  // the second press of a double tap
    EXPECT_EQ(gm->up_screen->now_up, "Sc00_Chara");
    EXPECT_EQ(gm->intro_flg, 0);

    WaitOutTheGuard();
    Tap("BtnBack");
    EXPECT_EQ(gm->up_screen->now_up, "");
    EXPECT_EQ(gm->intro_flg, 1);
    EXPECT_TRUE(Active("St02_Arrow"));
    EXPECT_TRUE(ColliderOn(GIRL));
    EXPECT_TRUE(ColliderOn(HINT));
    EXPECT_TRUE(gm->ui->tool->move.obj->ActiveSelf());
}

TEST_F(Stage02BackTest, TheClearTextStartsTheStageClearOnceAsItEnds) {
    FreePlay();
    Hit(FALLEN_FRUIT);
    Hit(FALL);  // washed
    gm->ItemGet("item_basket_01", false);
    Hit(SANDWICH);
    ASSERT_EQ(gm->FoodCount(), 2);
    gm->TextClose();
    gm->UpscreenShow("Sc00_Chara", "upscreen");
    Hit(GIRL);  // the sandwich, just taken, is in hand
    ASSERT_EQ(gm->clear_flg, 1);
    Seconds(7);  // the bars out, both foods eaten
    ReadToTheEnd();
    ASSERT_EQ(Shown().rfind("Clear:", 0), 0u) << Shown();
    EXPECT_EQ(gm->clear_flg, 1);
    Tap("BtnTap");
    EXPECT_EQ(gm->clear_flg, 2);
    EXPECT_EQ(gm->up_screen->now_up, "");
    Seconds(3);
    EXPECT_EQ(Prefs::Get(storage::TextKey{"ClearStage2", ""}), "Clear");
    const storage::IntKey last_stage{"LastStage", 0};
    ASSERT_EQ(Prefs::Get(last_stage), 2);
    Prefs::Set(last_stage, 99);
    gm->btn->BtnTap();
    gm->btn->BtnBack();
    Seconds(3);
    EXPECT_EQ(gm->clear_flg, 2);
    EXPECT_EQ(Prefs::Get(last_stage), 99) << "the clear ran a second time";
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
    ASSERT_EQ(gm->up_screen->now_up, "item_basket_01");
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
    EXPECT_EQ(gm->up_screen->now_up, "item_basket_01");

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
