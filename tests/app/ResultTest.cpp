// The result screen as the game loads it: its start stores the finish at once, hides the
// toolbars and plays its music, the panel comes piece by piece with the home button last, and
// the scenery takes no taps; and the title's questionnaire button, which shows once the
// development server offers a questionnaire and takes taps only after the title show.
#include <gtest/gtest.h>

#include "app/AppFixture.h"
#include "app/ResultManager.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Toolbar.h"
#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/UIWidget.h"
#include "share/AppliQuestionnaire.h"
#include "storage/Prefs.h"

namespace {

using storage::PrefKeys;
using storage::Prefs;

class ResultTest : public app_test::AppFixture {
protected:
    // The result's home button (the stage UI's menu has a title button of the same name).
    static constexpr const char* HOME = "ResultUI/BtnTitle";
    app::ResultManager* Result() {
        return dynamic_cast<app::ResultManager*>(game::GameManager::Instance());
    }
};

TEST_F(ResultTest, TheFinishIsStoredAtOnceAndThePanelComesPieceByPiece) {
    LoadScene("Result");
    app::ResultManager* result = Result();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->stage_num, -1);
    Frames();
    // Stored before anything shows: leaving now still counts as finished.
    EXPECT_EQ(Prefs::Get(PrefKeys::ENDING_FLG), "true");
    game::UI_Toolbar* tool = result->ui->tool;
    EXPECT_FALSE(tool->top.obj->ActiveSelf());
    EXPECT_FALSE(tool->bottom.obj->ActiveSelf());
    EXPECT_EQ(engine->Audio().CurrentMusic(), "");

    Seconds(1.1);
    EXPECT_EQ(engine->Audio().CurrentMusic(), "bgs");
    EXPECT_TRUE(tool->bottom.obj->ActiveSelf());
    EXPECT_FLOAT_EQ(tool->bottom.obj->GetComponent<platform::UIWidget>()->Alpha(), 0);
    EXPECT_FALSE(tool->top.obj->ActiveSelf());
    EXPECT_TRUE(result->ads_limiter);
    EXPECT_TRUE(Active("Result"));
    EXPECT_EQ(Prefs::Get(storage::TextKey{"CheckEnding", ""}), "true");
    EXPECT_FALSE(Active("Thanks"));

    Seconds(2.8);  // 3.9 s: still uncovering
    EXPECT_FALSE(Active("Thanks"));
    Seconds(0.4);  // 4.3 s
    EXPECT_TRUE(Active("Thanks"));
    EXPECT_FALSE(Active(HOME));
    Seconds(1.5);  // 5.8 s
    EXPECT_FALSE(Active(HOME));
    EXPECT_FALSE(Active("Review"));
    Seconds(0.4);  // 6.2 s
    EXPECT_TRUE(Active(HOME));
    EXPECT_TRUE(Active("Review"));
    EXPECT_TRUE(Active("Sns"));

    result->ReviewClose();
    EXPECT_FALSE(Active("Review"));
    EXPECT_FALSE(Active("Thanks"));
    EXPECT_FALSE(Active("Sns"));
    EXPECT_TRUE(Active(HOME));
    result->ResultClose();
    EXPECT_FALSE(Active("Result"));
}

TEST_F(ResultTest, TheHomeButtonLeadsToTheTitle) {
    LoadScene("Result");
    Seconds(6.5);
    Tap(HOME);
    Seconds(1.5);
    EXPECT_TRUE(SceneLoaded("Title"));
}

TEST_F(ResultTest, TheMoveResultLeadsHereAndTheStageBehaviourIsOff) {
    LoadScene("Title");
    auto* title = game::GameManager::Instance();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->SceneOfMove("Result"), "Result");
    title->StartRoutine(title->SceneMove("Result", platform::Routine()), "SceneMove");
    Frames(2);
    ASSERT_TRUE(SceneLoaded("Result"));
    Seconds(6.5);
    // Nothing of a stage answers here: its actions and the scenery leave everything as it is.
    Result()->BackBtnAction();
    Result()->TapBtnAction();
    TapAt(540, 1500);
    Frames(3);
    EXPECT_TRUE(SceneLoaded("Result"));
    EXPECT_TRUE(Active("Review"));
}

class TitleQuestionnaireTest : public app_test::AppFixture {
protected:
    static void SetUpTestSuite() { server_ = new testing_support::DevServer(false); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(server_->Ok()) << server_->Error();
        ASSERT_TRUE(server_->Reset());
        platform::Config::App().Set("questionnaire.url",
                                    server_->HttpRoot() + "enquete/questionnaire.txt");
    }
    static inline testing_support::DevServer* server_ = nullptr;
};

TEST_F(TitleQuestionnaireTest, TheTitleOffersTheQuestionnaireOnceTheShowIsOver) {
    LoadScene("Title");
    ASSERT_TRUE(RunUntilAnswered([&] { return Active("BtnQuestionnaire"); }, 120));
    auto* collider = engine->Find("BtnQuestionnaire")->GetComponent<platform::BoxCollider2D>();
    EXPECT_FALSE(collider->enabled);
    Seconds(5);
    EXPECT_TRUE(collider->enabled);
    Tap("BtnQuestionnaire");
    auto* q = engine->Find("Questionnaire", false)->GetComponent<share::AppliQuestionnaire>();
    EXPECT_TRUE(q->IsActive());
    // The panel keeps the title's buttons behind it from taps: the report button lies there.
    const char* report = "Review: the support address";  // no address is set here
    TapAt(540 - 330, 960 + 800);
    EXPECT_TRUE(q->IsActive());
    EXPECT_FALSE(Logged(report)) << "the report button took the tap";
    Tap("BtnNoAnswer");
    EXPECT_EQ(Prefs::Get(PrefKeys::QUESTIONNAIRE), 1);
    Frames(2);
    TapAt(540 - 330, 960 + 800);  // with the panel gone, the same tap reaches it
    EXPECT_TRUE(Logged(report));

    Restart();
    LoadScene("Title");
    Seconds(6);
    EXPECT_FALSE(Active("BtnQuestionnaire"));
    EXPECT_EQ(server_->Requests("questionnaire").size(), 1u);
}

}  // namespace
