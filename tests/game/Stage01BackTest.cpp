// Stage 1's back-button logic on its real scene, now that reading a text to its end keeps the
// player in a close-up: the opening text over "TextUp" starts the crash as it ends, the girl's
// first talk frees play once the player leaves her, and the clear text starts the stage clear
// once, as it ends, since the clear sequence holds the toolbar.
#include <gtest/gtest.h>

#include "game/FrameworkFixture.h"
#include "game/framework/BtnManager.h"
#include "game/framework/ItemManager.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Toolbar.h"
#include "game/framework/UpscreenManager.h"
#include "game/stages/Manager01.h"
#include "platform/core/Settings.h"
#include "platform/scene/BoxCollider.h"

using framework_test::FrameworkFixture;
using game::Manager01;
using platform::GameObject;

namespace {

class Stage01BackTest : public FrameworkFixture {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        LoadSceneFileAs("Stage01.scene", "Stage01");
        gm = dynamic_cast<Manager01*>(game::GameManager::Instance());
        ASSERT_NE(gm, nullptr);
        Seconds(5);  // the start routine: cover, bars, Intro_01 over "TextUp"
    }
    // Reads the text shown to its last line, as the player's taps do.
    void ReadToTheEnd() {
        for (int i = 0; i < 40 && !gm->TextAtEnd(); ++i) {
            gm->btn->BtnTap();
            Seconds(0.5);
        }
        ASSERT_TRUE(gm->TextAtEnd());
    }
    void Hit(const std::string& path) {
        GameObject* o = Obj(path);
        ASSERT_NE(o, nullptr) << path;
        gm->Gimmic(o, nullptr);
        Seconds(0.1);
    }
    bool ColliderOn(const std::string& path) {
        return Obj(path)->GetComponent<platform::BoxCollider>()->enabled;
    }

    Manager01* gm = nullptr;
};

TEST_F(Stage01BackTest, TheOpeningTextStartsTheCrashAsItEnds) {
    ASSERT_EQ(gm->up_screen->now_up, "TextUp");
    ReadToTheEnd();
    gm->btn->BtnTap();
    EXPECT_EQ(gm->intro_flg, 1);
    EXPECT_EQ(gm->up_screen->now_up, "");
    EXPECT_FALSE(gm->ui->tool->bottom.obj->ActiveSelf()) << "the crash takes the screen";
}

TEST_F(Stage01BackTest, HerFirstTalkKeepsTheCloseUpAndFreesPlayOnceThePlayerLeaves) {
    // As after her pause (IntroEvent04): the last passage of Intro_03 in her close-up.
    gm->intro_flg = 3;
    gm->TextClose();
    gm->UpscreenClose();
    gm->ScreenActive(true);
    gm->UpscreenShow("Sc00_Chara", "upscreen");
    gm->TextShow("Intro_03", 10);
    ReadToTheEnd();
    gm->btn->BtnTap();
    Seconds(0.1);
    EXPECT_EQ(gm->up_screen->now_up, "Sc00_Chara");
    EXPECT_EQ(gm->intro_flg, 3);
    Seconds(game::GameManager::BACK_GUARD_SECONDS);
    gm->btn->BtnBack();
    Seconds(0.1);
    EXPECT_EQ(gm->intro_flg, 4);
    EXPECT_TRUE(ColliderOn("Upscreen/Common/Sc00_Chara/Sc00_Up_Chara"));
    EXPECT_EQ(gm->up_screen->now_up, "");
    gm->btn->BtnBack();  // a second press has nothing more to do
    Seconds(0.1);
    EXPECT_EQ(gm->intro_flg, 4);
}

TEST_F(Stage01BackTest, TheClearTextStartsTheStageClearOnceAsItEnds) {
    gm->intro_flg = 4;
    gm->TextClose();
    gm->UpscreenClose();
    gm->ScreenActive(true);
    Hit("World/Location1/St01_Pen");
    Hit("Upscreen/Common/Sc01_Cabinet/Sc01_Drawer_Open/St01_Sharpener");
    Hit("Upscreen/item_pen_01/Up_Pen_01");
    Seconds(3);
    Hit("Upscreen/St01_SketchBook/Page_01/St01_Sketchbook_02");
    Seconds(1);
    ASSERT_EQ(gm->PenState(), 2);
    ASSERT_EQ(gm->BookState(), 1);
    gm->TextClose();
    gm->UpscreenShow("Sc00_Chara", "upscreen");
    Hit("Upscreen/Common/Sc00_Chara/Sc00_Up_Chara");
    ASSERT_EQ(gm->clear_flg, 2);
    Seconds(2);  // the bars' fades
    ReadToTheEnd();
    gm->btn->BtnTap();
    EXPECT_EQ(gm->clear_flg, 3);
    Seconds(2);
    EXPECT_EQ(platform::Settings::App().GetString("ClearStage1"), "Clear");
    EXPECT_FALSE(gm->ui->tool->bottom.obj->ActiveSelf()) << "no press can start it again";
    gm->btn->BtnBack();
    gm->btn->BtnTap();
    Seconds(0.1);
    EXPECT_EQ(gm->clear_flg, 3);
}

// A remark is for taps nothing answers, asked before the tap acts: a row that answers once
// (the bookshelf's remark) is not overruled by a remark for the item in hand.
TEST_F(Stage01BackTest, ARowThatAnswersOnceIsNotOverruledByARemark) {
    gm->intro_flg = 4;
    gm->TextClose();
    gm->UpscreenClose();
    gm->ScreenActive(true);
    Obj("St01_Block")->SetActive(false);
    gm->ItemGet("item_gear_01", true);
    gm->LocationMove("1");
    Seconds(0.2);
    // A tap on the cabin's bookshelf through the real dispatch (its close-up bears its name).
    auto TapWorld = [&] {
        platform::Vec2 p;
        ASSERT_TRUE(engine->ColliderScreenPoint(*Obj("World/Location1/Sc01_BookShelf"), p));
        engine->GetInput().PushPointerDown(p);
        Step();
        engine->GetInput().PushPointerUp(p);
        Step();
    };
    auto shown = [&] {
        return gm->temp_text_deta
                   ? gm->temp_text_deta->event_name + ":" + std::to_string(gm->text_pointer)
                   : std::string();
    };
    TapWorld();
    Seconds(0.5);
    EXPECT_EQ(shown(), "Stage:14");
    gm->TextClose();
    gm->UpscreenClose();
    gm->ScreenActive(true);  // as the end of its line leaves the close-up blocker
    Seconds(0.2);
    TapWorld();  // its close-up answers it still; its remark is spent
    Seconds(0.5);
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(gm->up_screen->now_up, "Sc01_BookShelf");
}

}  // namespace
