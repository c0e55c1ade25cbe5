// The button handler's limiters, the menu, the hint panel with its rewarded videos, the stage
// clear and the joint, the girl's face codes and the dialogue probe.
#include <gtest/gtest.h>

#include "ads/ActData.h"
#include "ads/VideoAds.h"
#include "game/FrameworkFixture.h"
#include "game/framework/BtnManager.h"
#include "game/framework/DialogueProbe.h"
#include "game/framework/ItemManager.h"
#include "game/framework/ScreenManager.h"
#include "game/framework/TextLine.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Clear.h"
#include "game/framework/UI_Fade.h"
#include "game/framework/UI_Hint.h"
#include "game/framework/UI_Joint.h"
#include "game/framework/UI_Text.h"
#include "game/framework/UI_Toolbar.h"
#include "game/framework/UpscreenManager.h"
#include "game/stages/Sc00_CharaSet.h"
#include "platform/core/Settings.h"
#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/UISprite.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/AudioKit.h"
#include "storage/Prefs.h"
#include "support/RecordingProgram.h"

using framework_test::FrameworkFixture;
using game::BtnManager;
using platform::GameObject;
using storage::PrefKeys;
using storage::Prefs;

class PanelsTest : public FrameworkFixture {
protected:
    bool Active(const std::string& path) { return Obj(path)->ActiveInHierarchy(); }
    BtnManager* Btn() { return Gm()->btn; }
};

// --- Limiters ---------------------------------------------------------------------------------

TEST_F(PanelsTest, TwoBackPressesInOneFrameStepBackOnce) {
    LoadStage();
    Gm()->UpscreenShow("A", "soundoff");
    Gm()->UpscreenShow("B", "soundoff");
    // No frame runs between the two calls, so the second meets the lock of the first: B closes, A
    // stays, and back_actions counts one step instead of two.
    Btn()->BtnBack();
    Btn()->BtnBack();
    EXPECT_EQ(Gm()->up_screen->now_up, "A");
    EXPECT_EQ(Gm()->back_actions, 1);
    Step(2);  // the 0.01 s lock is over by the next frames
    Btn()->BtnBack();
    EXPECT_EQ(Gm()->up_screen->now_up, "");
}

TEST_F(PanelsTest, ButtonGroupsLockIndependently) {
    LoadStage();
    Btn()->BtnMenuShow();  // locks the top group for 0.01 s
    EXPECT_TRUE(Btn()->top_limiter);
    Btn()->BtnHintMenuShow();
    EXPECT_FALSE(Active("UI/Hint"));
    Btn()->BtnMenuClose();  // another group
    EXPECT_FALSE(Active("UI/Menu"));
}

TEST_F(PanelsTest, DuringASceneMoveOnlyTheSoundsBeforeTheGuardPlay) {
    LoadStage();
    Gm()->MenuShow();
    // Silenced first, so the check below can only hear the sound that BtnMenuClose starts.
    engine->Audio().Stop("btn_cancel");
    Gm()->StartRoutine(Gm()->SceneMove("Title", Gm()->ui->top_fade->FadeIn(5, 0)));
    Btn()->BtnMenuClose();
    EXPECT_TRUE(engine->Audio().IsPlaying("btn_cancel"));  // before the guard
    EXPECT_TRUE(Active("UI/Menu"));                        // but nothing else
    // Here the guard comes before the tap sound, so neither call may start btn_tap while the scene
    // move runs.
    Btn()->BtnMoveLeft();
    Btn()->BtnTap();
    EXPECT_FALSE(engine->Audio().IsPlaying("btn_tap"));
    StepSeconds(1);
    EXPECT_TRUE(Btn()->bottom_limiter);  // nothing releases the scene move's lock
}

// The digits of a name are joined wherever they stand, so Box1_2 gives 12, and a name without
// digits gives 0.
TEST_F(PanelsTest, ItemBoxNamesGiveTheBoxNumber) {
    EXPECT_EQ(BtnManager::BoxNumber("ItemBox03"), 3);
    EXPECT_EQ(BtnManager::BoxNumber("ItemBox"), 0);
    EXPECT_EQ(BtnManager::BoxNumber("Box1_2"), 12);
    EXPECT_EQ(BtnManager::BoxNumber("ItemBox99999999999"), -1);  // no box has such a number
    LoadStage();
    for (int i = 0; i < 4; ++i) Gm()->ItemGet("item_" + std::to_string(i), false);
    Btn()->BtnItemSelect(Obj("UI/Toolbar/Top/ItemBox03"));
    EXPECT_EQ(Gm()->item->item_state, "item_3_use");
}

TEST_F(PanelsTest, TheStickerButtonOpensItsPageInTheBrowserAndNothingElse) {
    // Stands in for the browser and records how it was started; the config entry must point to it
    // before BtnStamp runs. The address has to arrive whole, query included, as the single
    // argument.
    testing_support::RecordingProgram browser;
    platform::Config::App().Set("webview.browser", browser.Path().string());
    LoadStage();
    Btn()->stamp_url = "https://stickers.example/set?id=1";
    Btn()->BtnStamp();
    EXPECT_EQ(browser.Arguments(), std::vector<std::string>{"https://stickers.example/set?id=1"});
    // An address that is not a web page is refused, and said so.
    testing_support::RecordingProgram second;
    platform::Config::App().Set("webview.browser", second.Path().string());
    Btn()->stamp_url = "file:///etc/passwd";
    Btn()->BtnStamp();
    EXPECT_TRUE(second.Arguments(std::chrono::milliseconds(300)).empty());
    EXPECT_EQ(LogCount("the sticker page address 'file:///etc/passwd' could not be opened"), 1);
}

// --- Menu -------------------------------------------------------------------------------------

TEST_F(PanelsTest, MenuOverACloseUpLeavesTheLocationBlockerOn) {
    LoadStage("Stage02");
    EXPECT_EQ(Obj("UI/Menu/StageNum")->GetComponent<platform::UISprite>()->sprite, "stage_num_02");
    Gm()->UpscreenShow("A", "soundoff");
    Tap("BtnMenuShow");
    EXPECT_TRUE(Active("UI/Menu"));
    EXPECT_TRUE(Gm()->up_screen->blocker->ActiveSelf());
    // The rectangle ad may come up with the tap or a little later: if the first check fails, the
    // comma expression runs two frames and looks once more.
    EXPECT_TRUE(platform::AdNetwork::Instance()->IsMRecShown(ads_test::MREC_UNIT) ||
                (Step(2), platform::AdNetwork::Instance()->IsMRecShown(ads_test::MREC_UNIT)));
    Tap("BtnMenuClose");
    EXPECT_FALSE(Active("UI/Menu"));
    // The close-up A still covers the location, so closing the menu frees only the close-up's
    // blocker. After UpscreenClose the same two taps free the location's blocker too.
    EXPECT_TRUE(Gm()->screen->blocker->ActiveSelf());
    EXPECT_FALSE(Gm()->up_screen->blocker->ActiveSelf());
    Gm()->UpscreenClose();
    Tap("BtnMenuShow");
    Tap("BtnMenuClose");
    EXPECT_FALSE(Gm()->screen->blocker->ActiveSelf());
}

// --- Hints ------------------------------------------------------------------------------------

class HintTest : public PanelsTest {
protected:
    game::UI_Hint* Hint() { return Gm()->ui->hint; }
    // Takes the offer and plays one video to its end; the offer window must be open, since
    // BtnHintYes is tapped there. The waits are bounded, 3 s for loading and 2 s for the start. A
    // failed ASSERT leaves only this helper, and the calling test goes on to its own checks.
    void WatchVideo() {
        ASSERT_TRUE(StepUntil([] { return ads::VideoAds::Instance()->isAvailable_Reward(); }, 3));
        Tap("BtnHintYes");
        ASSERT_TRUE(StepUntil([] { return platform::AdNetwork::Instance()->IsVideoShowing(); }, 2));
        StepSeconds(2.5);  // to the video's end
        platform::AdNetwork::Instance()->CloseVideo();
        StepSeconds(0.2);
    }
};

TEST_F(HintTest, UnlockChainStoresItsMarksAndSurvivesAReload) {
    LoadStage("Stage03");
    ads::VideoAds::Instance();  // loading starts now
    Tap("BtnHintMenuShow");
    EXPECT_TRUE(Active("UI/Hint"));
    EXPECT_TRUE(Active("UI/Hint/MovieWindow"));
    EXPECT_FALSE(Active("UI/Hint/Tabs/BtnHint2"));
    EXPECT_FALSE(Active("UI/Hint/Tabs/BtnAnswer"));
    EXPECT_EQ(Hint()->OpenTab(), 0);

    WatchVideo();
    EXPECT_EQ(LogCount("REWARD_RESULT === SUCESS"), 1);
    // The video pays for the open tab alone: tab 0 gets its mark, and the button of tab 1 appears
    // while its own mark is still absent.
    EXPECT_EQ(Prefs::Get(PrefKeys::HintTab(3, 0)), "unlock");
    EXPECT_FALSE(Prefs::Has(PrefKeys::HintTab(3, 1)));
    EXPECT_TRUE(Active("UI/Hint/View0"));
    EXPECT_FALSE(Active("UI/Hint/MovieWindow"));
    EXPECT_TRUE(Active("UI/Hint/Tabs/BtnHint2"));
    EXPECT_FALSE(Hint()->RewardListening());

    Tap("BtnHint2");  // locked: the offer; declining returns to tab 0
    EXPECT_TRUE(Active("UI/Hint/MovieWindow"));
    Tap("BtnHintNo");
    EXPECT_EQ(Hint()->OpenTab(), 0);
    EXPECT_TRUE(Active("UI/Hint/View0"));

    // Loading builds the panel again, so what it shows now has to come from the stored marks. Tab
    // 0 is unlocked, hence View0 without the offer; tab 1 is not, so the answer button stays
    // hidden.
    LoadStage("Stage03");  // a later visit: the first hint at once
    Tap("BtnHintMenuShow");
    EXPECT_TRUE(Active("UI/Hint/View0"));
    EXPECT_FALSE(Active("UI/Hint/MovieWindow"));
    EXPECT_TRUE(Active("UI/Hint/Tabs/BtnHint2"));
    EXPECT_FALSE(Active("UI/Hint/Tabs/BtnAnswer"));
    EXPECT_NE(Obj("UI/Hint/View0/Content/Label")->GetComponent<platform::UILabel>()->text, "");
}

TEST_F(HintTest, TheSecondUnlockShowsTheAnswerTab) {
    LoadStage("Stage03");
    // Writes the first unlock by hand instead of playing a video, then loads the stage again so
    // the panel starts from that mark.
    Prefs::Set(PrefKeys::HintTab(3, 0), "unlock");
    LoadStage("Stage03");
    Tap("BtnHintMenuShow");
    Tap("BtnHint2");
    WatchVideo();
    EXPECT_EQ(Prefs::Get(PrefKeys::HintTab(3, 1)), "unlock");
    EXPECT_TRUE(Active("UI/Hint/View1"));
    EXPECT_TRUE(Active("UI/Hint/Tabs/BtnAnswer"));
}

struct NoVideoCase {
    const char* name;
    bool no_fill;       // the network never has a video
    bool display_fail;  // it has one, but showing it fails
    const char* logged;
};

class HintNoVideoTest : public HintTest, public ::testing::WithParamInterface<NoVideoCase> {};

TEST_P(HintNoVideoTest, ShowsTheNoticeAndStoresNothing) {
    const NoVideoCase& c = GetParam();
    // The network has to be configured before the stage loads, because the stage brings its ads up
    // with it and would load them under the earlier settings.
    platform::AdNetwork::Settings s = Quick();
    if (c.no_fill) s.fill_rate = 0;
    s.display_fail = c.display_fail;
    ConfigureNetwork(s);
    LoadStage("Stage03");
    // The stage's ads came up with it: whatever the network can load is loaded by now.
    StepSeconds(1);
    Tap("BtnHintMenuShow");
    Tap("BtnHintYes");
    StepSeconds(0.5);
    // Both causes end alike for the player, with a notice over the offer and no stored mark; the
    // log line tells them apart.
    EXPECT_EQ(LogCount(c.logged), 1);
    EXPECT_TRUE(Active("UI/Hint/AdNG"));
    EXPECT_TRUE(Active("UI/Hint/MovieWindow"));
    EXPECT_FALSE(Prefs::Has(PrefKeys::HintTab(3, 0)));
    Tap("BtnAdNGClose");
    EXPECT_FALSE(Active("UI/Hint/AdNG"));
}

INSTANTIATE_TEST_SUITE_P(Cases, HintNoVideoTest,
                         ::testing::Values(NoVideoCase{"NoFill", true, false, "広告なし"},
                                           NoVideoCase{"DisplayFailure", false, true,
                                                       "REWARD_RESULT === FAILED"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HintTest, AResultPostedAfterThePanelIsGoneDoesNothing) {
    LoadStage("Stage03");
    Hint()->RewardHandler(nullptr, ads::REWARD_RESULT::SUCESS);  // posts Rewardok
    Load(std::string(framework_test::STAGE_WORLD), "Stage01");   // before the queue runs
    // Loading took the panel away while its call was still queued. These frames let the queue run,
    // and the late result must neither log nor store a mark for stage 3.
    Step(3);
    EXPECT_EQ(LogCount("Reward Sucess"), 0);
    EXPECT_FALSE(Prefs::Has(PrefKeys::HintTab(3, 0)));
}

TEST_F(HintTest, MovieStatesCloseAndFinishUnlockTheOpenTab) {
    LoadStage("Stage05");
    Gm()->HintMenuShow();
    Hint()->MovieAdsEvents("reward", game::MovieState::START, nullptr);
    EXPECT_FALSE(Prefs::Has(PrefKeys::HintTab(5, 0)));
    // Paused by hand, so the check after FINISH shows that the handler resumes the sound.
    engine->Audio().PauseAll();
    Hint()->MovieAdsEvents("reward", game::MovieState::FINISH, nullptr);
    EXPECT_EQ(Prefs::Get(PrefKeys::HintTab(5, 0)), "unlock");
    EXPECT_FALSE(engine->Audio().IsPaused());
}

TEST_F(HintTest, HintPanelInACloseUpLeavesTheLocationBlockerOn) {
    LoadStage("Stage03");
    Gm()->UpscreenShow("A", "soundoff");
    Tap("BtnHintMenuShow");
    Tap("BtnHintMenuClose");
    EXPECT_FALSE(Active("UI/Hint"));
    EXPECT_TRUE(Gm()->screen->blocker->ActiveSelf());
    EXPECT_FALSE(Gm()->up_screen->blocker->ActiveSelf());
}

// --- Stage clear and joint --------------------------------------------------------------------

class ClearTest : public PanelsTest {
protected:
    // Reads the collider, not the visibility: the button can already be seen while it fades in and
    // still refuse taps.
    bool ClearButtonTakesTaps() {
        return Obj("UI/Clear/BtnClear")->GetComponent<platform::BoxCollider2D>()->enabled;
    }
};

TEST_F(ClearTest, StageClearStoresTheClearAndShowsTheJointAfterTheButton) {
    LoadStage("Stage04");
    Gm()->ads_limiter = true;
    auto run = Gm()->StartRoutine(Gm()->StageClear());
    // No frame has been stepped yet: StartRoutine carries StageClear to its first wait, and both
    // entries are written by then, so they do not depend on the fade finishing. The number has no
    // padding here, ClearStage4, while the joint's picture below uses two digits, stage_num_04.
    EXPECT_EQ(platform::Settings::App().GetString("ClearStage4"), "Clear");
    EXPECT_EQ(platform::Settings::App().GetInt("LastStage"), 4);
    EXPECT_FALSE(Gm()->ads_limiter);
    EXPECT_TRUE(Gm()->screen->blocker->ActiveSelf() && Gm()->up_screen->blocker->ActiveSelf());
    EXPECT_FALSE(Gm()->ui->tool->bottom.obj->ActiveSelf());
    StepSeconds(1.5);
    EXPECT_TRUE(Active("UI/Clear"));
    EXPECT_FALSE(ClearButtonTakesTaps());  // still fading in
    // 1.5 s plus 0.7 s makes 2.2 s, by which the fade has ended, the routine is done and the
    // button's collider is on.
    StepSeconds(0.7);
    EXPECT_FALSE(run.IsRunning());
    EXPECT_TRUE(ClearButtonTakesTaps());

    Tap("BtnClear");
    EXPECT_TRUE(engine->Audio().IsPlaying("btn_clear"));
    int voices = engine->Audio().VoiceCount();
    Btn()->BtnClear();  // a second press: no second sound, and the panel group is locked
    EXPECT_EQ(engine->Audio().VoiceCount(), voices);
    // At 1.3 s even the shortest fade of 1.4 s is unfinished; 0.8 s more makes 2.1 s, past the
    // longest of 2 s, so the joint must be up by then.
    StepSeconds(1.3);
    EXPECT_FALSE(Active("UI/Joint"));  // the button fades out for 1.4 to 2 s first
    StepSeconds(0.8);
    EXPECT_TRUE(Active("UI/Joint"));
    EXPECT_FALSE(Active("UI/Clear"));
    EXPECT_FALSE(Btn()->system_limiter);
    EXPECT_EQ(Obj("UI/Joint/StageNum")->GetComponent<platform::UISprite>()->sprite, "stage_num_04");
    EXPECT_TRUE(platform::AdNetwork::Instance()->IsMRecShown(ads_test::MREC_UNIT));
    EXPECT_FALSE(platform::AdNetwork::Instance()->IsBannerShown(ads_test::BANNER_UNIT));
}

TEST_F(ClearTest, ClearModeOneShowsTheJointAtOnce) {
    LoadStage("Stage02");
    Prefs::Set(PrefKeys::CLEAR_MODE, 1);
    Gm()->StartRoutine(Gm()->StageClear());
    StepSeconds(2.2);
    Tap("BtnClear");
    // No frame is stepped between the tap and this check: in mode 1 the joint opens without
    // waiting for the button's fade.
    EXPECT_TRUE(Active("UI/Joint"));
    EXPECT_TRUE(Active("UI/Clear"));  // stays under the joint
}

TEST_F(ClearTest, HideTimeIsDrawnBetweenTheStoredBounds) {
    LoadStage("Stage02");
    Prefs::Set(PrefKeys::FADE_MIN, 0.5f);
    Prefs::Set(PrefKeys::FADE_MAX, 0.75f);
    // With -1 HideTime draws a value on each call, so fifty calls probe the range. Both bounds are
    // exact as floats, so the inclusive comparisons are not upset by rounding. The 3 passed
    // afterwards comes back as given, although it lies above the upper bound.
    for (int i = 0; i < 50; ++i) {
        float t = Gm()->ui->clear->HideTime(-1);
        EXPECT_GE(t, 0.5f);
        EXPECT_LE(t, 0.75f);
    }
    EXPECT_FLOAT_EQ(Gm()->ui->clear->HideTime(3), 3);
}

// --- Face codes -------------------------------------------------------------------------------

struct FaceCase {
    // Four characters, one each for eye, hoho, mayu and mouth: a digit is the index of the variant
    // to show, and N hides the part. 1N0N shows E1 and M0 and hides the other two parts, read back
    // as 1-0-.
    const char* code;
    const char* shown;  // one letter per part (e, h, m, o) with the index shown, '-' none
};

class FaceCodes : public FrameworkFixture, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(FaceCodes, ShowOneVariantPerPartOrNone) {
    // The scene starts with E0, M0 and O0 shown and H0 hidden, which reads as 0-00. A malformed
    // code must leave exactly that.
    Load(R"SCN(
node Girl {
    Sc00_CharaSet eye=[@Girl/E0, @Girl/E1] hoho=[@Girl/H0] mayu=[@Girl/M0, @Girl/M1] mouth=[@Girl/O0]
    node E0 { } node E1 active=false { } node H0 active=false { } node M0 { } node M1 active=false { }
    node O0 { }
}
)SCN");
    auto* face = Obj("Girl")->GetComponent<game::Sc00_CharaSet>();
    face->FaceChange(GetParam().code);
    std::string shown;
    for (auto* part : {&face->eye, &face->hoho, &face->mayu, &face->mouth}) {
        char c = '-';
        for (size_t i = 0; i < part->size(); ++i)
            if ((*part)[i]->ActiveSelf()) c = static_cast<char>('0' + i);
        shown += c;
    }
    EXPECT_EQ(shown, GetParam().shown) << GetParam().code;
}

// A code is judged as a whole before a part changes: 1x0N keeps 0-00 although its first digit
// alone would be valid. 9999 is well formed, so it does take effect, and since no list is that
// long it hides each part.
INSTANTIATE_TEST_SUITE_P(Codes, FaceCodes,
                         ::testing::Values(FaceCase{"1N0N", "1-0-"}, FaceCase{"NNNN", "----"},
                                           FaceCase{"9999", "----"},  // beyond every list
                                           FaceCase{"0010", "0010"},
                                           FaceCase{"1N1", "0-00"},  // malformed: unchanged
                                           FaceCase{"1x0N", "0-00"}, FaceCase{"", "0-00"}));

// The position is fixed and ff may stand elsewhere: ab_1N0N_ff_ also gives 1N0N. clear_01 is long
// enough to have a seventh character but contains no ff, so it gives nullopt.
TEST(FaceCodeOf, TakesTheFourthToSeventhCharacterOfAnyCodeWithFf) {
    EXPECT_EQ(game::Sc00_CharaSet::FaceCodeOf("ff_1N0N"), "1N0N");
    EXPECT_EQ(game::Sc00_CharaSet::FaceCodeOf("ab_1N0N_ff_"), "1N0N");
    EXPECT_EQ(game::Sc00_CharaSet::FaceCodeOf("clear_01"), std::nullopt);
}

// --- The dialogue probe -----------------------------------------------------------------------

TEST_F(PanelsTest, DialogueProbeShowsThePlainTextOfAShownFrameOnly) {
    LoadStage();
    AddTextEvent("Say", {"Hello there.", "End"});
    events.back()->parameters[0].tags.push_back({"there", "[ff0000]"});
    game::PrepareEvent(*events.back());
    EXPECT_EQ(game::CurrentDialogue(*engine), "");
    Gm()->UpscreenShow("A", "soundoff");
    Gm()->TextShow("Say", 0);
    StepSeconds(1);
    // The label holds "Hello ", "there" and "." as separate runs; the probe returns them as one
    // sentence without the colour tag.
    EXPECT_EQ(Gm()->ui->text->text_labels->Runs().size(), 3u);  // "there" in its own colour
    EXPECT_EQ(game::CurrentDialogue(*engine), "Hello there.");
    Gm()->TextClose();
    EXPECT_EQ(game::CurrentDialogue(*engine), "");
}

// --- Pause handling ---------------------------------------------------------------------------

struct PauseCase {
    const char* scene;
    const char* adenable;
    bool paused_after_pause, paused_after_resume;
};

class PauseHandling : public FrameworkFixture, public ::testing::WithParamInterface<PauseCase> {
protected:
    void TearDown() override {
        // The row outlives the test, so its old value is put back here. saved_ is read when the
        // fixture is built, ahead of the test body that changes the row.
        if (auto* row = ads::ActData::Asset().GetData("adenable")) row->SetValue(saved_);
        FrameworkFixture::TearDown();
    }
    std::string saved_ = ads::ActData::GetString("adenable");
};

TEST_P(PauseHandling, PausesAndResumesTheSoundOnlyWithAdsOn) {
    const PauseCase& c = GetParam();
    LoadStage(c.scene);
    // Set after the scene has loaded and still effective, so the pause handling reads the row when
    // the pause comes, not at load time.
    ads::ActData::Asset().GetData("adenable")->SetValue(c.adenable);
    engine->SetAppPaused(true);
    EXPECT_EQ(engine->Audio().IsPaused(), c.paused_after_pause);
    engine->SetAppPaused(false);
    EXPECT_EQ(engine->Audio().IsPaused(), c.paused_after_resume);
}

INSTANTIATE_TEST_SUITE_P(Cases, PauseHandling,
                         ::testing::Values(PauseCase{"Stage03", "adon", true, false},
                                           PauseCase{"Stage03", "adoff", false, false},
                                           // Scenes that are no stage resume too: the pause
                                           // outlives scene loads and would silence the game.
                                           PauseCase{"Stage00", "adon", true, false},
                                           PauseCase{"Title", "adon", true, false},
                                           PauseCase{"Select", "adon", true, false}),
                         [](const auto& info) {
                             // gtest needs a unique name for each case, and Stage03 appears twice,
                             // so the adenable value is added: Stage03_adon and Stage03_adoff.
                             return std::string(info.param.scene) + "_" + info.param.adenable;
                         });

// --- Hold-to-repeat ---------------------------------------------------------------------------

namespace {
class PressCounter : public platform::Component {
    ESCAPE_COMPONENT(PressCounter)
public:
    int presses = 0;
    void Press() { ++presses; }
};
ESCAPE_REGISTER_COMPONENT(PressCounter, platform::Component) {
    type.Method("Press", &PressCounter::Press);
}
}  // namespace

TEST_F(PanelsTest, RepeatButtonRepeatsItsPressWhileHeldAndItsLockIsHidden) {
    struct Row {
        const char* lock;  // "none", "shown" or "hidden"
        int presses;       // after one second held
    };
    // A hidden lock gives the press itself plus three repeats; the next repeat would fall after
    // the one second held. A shown lock, or none linked, leaves just the first press.
    for (Row r : {Row{"hidden", 1 + 3}, Row{"shown", 1}, Row{"none", 1}}) {
        // The Lock node exists in each row; for "none" the button merely has no link to it. That
        // separates a missing lock from a hidden one, as the node is inactive in both.
        std::string lock = std::string(r.lock) == "none" ? "" : "lock_button=@Lock";
        Load(std::string(R"SCN(
node Counter { PressCounter }
node Lock active=)SCN") +
             (std::string(r.lock) == "shown" ? "true" : "false") + R"SCN( { }
node UI layer=ui {
    node Key { UISprite width=200 height=200  BoxCollider2D  UIButton on_press="PressCounter.Press"
               RepeatButton interval=0.25 )SCN" +
             lock + R"SCN( }
}
)SCN");
        engine->GetInput().PushPointerDown({540, 960});
        StepSeconds(1);  // repeats after 0.25 s, then every 0.25 s: at 0.27, 0.53, 0.78
        EXPECT_EQ(Obj("Counter")->GetComponent<PressCounter>()->presses, r.presses) << r.lock;
        // Input belongs to the engine, which goes on across the rows, so the pointer is lifted and
        // two frames run before the next Load; otherwise the next row would begin with the pointer
        // still down.
        engine->GetInput().PushPointerUp({540, 960});
        Step(2);
    }
}
