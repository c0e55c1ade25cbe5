// Stage 3's back-button logic on its real scene, now that reading a text to its end keeps the
// player in a close-up: the opening frees play once the player leaves its last close-up, and
// the man's arrival at the path ends with its text over "TextUp" without freeing anything
// again; the broken bird's talk with her (use_mecha) sends her back under her tree once the
// player leaves her; the clear text starts the stage clear once, as it ends. A tap with an item
// in hand on one of the stage's own things gets that thing's answer, not a remark.
#include <gtest/gtest.h>

#include "game/FrameworkFixture.h"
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

using framework_test::FrameworkFixture;
using game::GameManager;
using game::Manager03;
using platform::GameObject;
using storage::Prefs;

namespace {

const char* const BODY = "Upscreen/Common/Sc03_Desk/Sc03_Drawer_Open/St03_Mecha_01";
const char* const WINGS = "Upscreen/Common/Sc03_Furnace_Under/Sc03_Up_Furnace/St03_Mecha_02";
const char* const GIRL = "Upscreen/Common/Sc00_Chara/Sc00_Up_Chara";

class Stage03BackTest : public FrameworkFixture {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        LoadSceneFileAs("Stage03.scene", "Stage03");
        gm = dynamic_cast<Manager03*>(GameManager::Instance());
        ASSERT_NE(gm, nullptr);
        Seconds(5);  // the start routine: cover, bars, her close-up and Intro_01
    }
    // Past both parts of the intro.
    void FreePlay() {
        gm->intro_flg = 2;
        gm->TextClose();
        gm->UpscreenClose();
        gm->ScreenActive(true);
        Seconds(0.1);
    }
    // Reads on as the player does, pressing the tap button whenever it shows (an event hides
    // it), until a text of `event` is on its last line; a passage of another event that ends on
    // the way is ended with the tap button too.
    void ReadToTheEndOf(const std::string& event) {
        for (int i = 0; i < 400; ++i) {
            const bool shown = Active("BtnTap");
            if (shown && gm->TextAtEnd() && gm->temp_text_deta &&
                gm->temp_text_deta->event_name == event)
                return;
            if (shown) Tap("BtnTap");
            Seconds(0.5);
        }
        FAIL() << "no end of " << event << " reached";
    }
    void WaitOutTheGuard() { Seconds(GameManager::BACK_GUARD_SECONDS + 0.05); }
    void Hit(const std::string& path) {
        GameObject* o = Obj(path);
        ASSERT_NE(o, nullptr) << path;
        gm->Gimmic(o, nullptr);
        Seconds(0.1);
    }
    bool ColliderOn(GameObject* o) {
        auto* c = o ? o->GetComponent<platform::BoxCollider>() : nullptr;
        return c && c->enabled;
    }
    GameObject* Chara(size_t i) { return i < gm->chara_00.size() ? gm->chara_00[i] : nullptr; }
    std::string Shown() const {
        if (!gm->temp_text_deta) return "";
        return gm->temp_text_deta->event_name + ":" + std::to_string(gm->text_pointer);
    }

    Manager03* gm = nullptr;
};

TEST_F(Stage03BackTest, TheOpeningFreesPlayOnceThePlayerLeavesAndThePathsTextFreesNothingMore) {
    ReadToTheEndOf("Intro_01");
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
    ReadToTheEndOf("Intro_02");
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
    ASSERT_EQ(Shown(), "Item_03:0");
    // Fitting, winding, the break, and the man taken to her (the clearing, her close-up).
    ReadToTheEndOf("Event_01");
    ASSERT_EQ(gm->MechaState(), 2);
    ASSERT_EQ(gm->up_screen->now_up, "Sc00_Chara");
    Tap("BtnTap");
    EXPECT_EQ(gm->up_screen->now_up, "Sc00_Chara");
    EXPECT_EQ(gm->MechaState(), 2) << "she waits for the leaving";
    EXPECT_TRUE(Chara(4)->ActiveSelf());
    EXPECT_FALSE(ColliderOn(Chara(5)));

    WaitOutTheGuard();
    Tap("BtnBack");
    EXPECT_EQ(gm->up_screen->now_up, "");
    EXPECT_EQ(gm->MechaState(), 3);
    EXPECT_FALSE(Chara(4)->ActiveSelf());
    EXPECT_TRUE(ColliderOn(Chara(5)));
    EXPECT_TRUE(ColliderOn(Obj(GIRL)));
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
    ReadToTheEndOf("Clear");
    EXPECT_EQ(gm->clear_flg, 1);
    Tap("BtnTap");
    EXPECT_EQ(gm->clear_flg, 2);
    EXPECT_EQ(gm->up_screen->now_up, "");
    Seconds(3);
    EXPECT_EQ(Prefs::Get(storage::TextKey{"ClearStage3", ""}), "Clear");
    const storage::IntKey last_stage{"LastStage", 0};
    ASSERT_EQ(Prefs::Get(last_stage), 3);
    Prefs::Set(last_stage, 99);
    gm->btn->BtnTap();
    gm->btn->BtnBack();
    Seconds(3);
    EXPECT_EQ(gm->clear_flg, 2);
    EXPECT_EQ(Prefs::Get(last_stage), 99) << "the clear ran a second time";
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
