// The scene controller: tap dispatch and its blockers, the tap limiter, stage numbers, event
// mode, scene moves, dialogue runs and the shared world's gimmicks.
#include <gtest/gtest.h>

#include "ads/AdBanner.h"
#include "ads/VideoAds.h"
#include "game/FrameworkFixture.h"
#include "game/framework/BtnManager.h"
#include "game/framework/ItemManager.h"
#include "game/framework/ScreenManager.h"
#include "game/framework/TextLine.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Character.h"
#include "game/framework/UI_Fade.h"
#include "game/framework/UI_Text.h"
#include "game/framework/UI_Toolbar.h"
#include "game/framework/UpscreenManager.h"
#include "game/stages/Manager00.h"
#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/UISprite.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/AudioKit.h"
#include "storage/Prefs.h"

using framework_test::FrameworkFixture;
using framework_test::ProbeManager;
using game::GameManager;
using platform::GameObject;

namespace {
// A missing object counts as inactive, so EXPECT_FALSE on this also holds for null.
bool ActiveSelf(GameObject* o) {
    return o && o->ActiveSelf();
}
}  // namespace

// Adds nothing to the fixture; it names the group and is the base of the two parameterised suites
// below.
class GameManagerTest : public FrameworkFixture {};

// --- Tap dispatch ---------------------------------------------------------------------------

struct DispatchCase {
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* tapped;     // the object whose collider centre is tapped
    bool location_blocker;  // screen.blocker active
    bool closeup_open;      // close-up "A" open (its object Up_A lies over the world)
    // The 3D object's name, then the 2D one's; an empty string means that nothing of that kind was
    // hit.
    ProbeManager::Tap expected;
};

class TapDispatch : public GameManagerTest, public ::testing::WithParamInterface<DispatchCase> {};

// Aims at an object by its collider's centre on the screen, whatever may lie in front of it, and
// then checks which object the controller was told about. The target and the receiver differ in
// the blocker and button cases.
TEST_P(TapDispatch, ReachesGimmicWithTheFrontmostObjectOnly) {
    const DispatchCase& c = GetParam();
    LoadStage();
    if (c.closeup_open) Gm()->UpscreenShow("A", "soundoff");
    if (c.location_blocker) Obj("World/Blocker")->SetActive(true);
    Step();
    GameObject* target = engine->Find(c.tapped);
    ASSERT_NE(target, nullptr);
    platform::Vec2 p;
    ASSERT_TRUE(engine->ColliderScreenPoint(*target, p));
    Gm()->taps.clear();
    // Press and release go in with a frame after each, as a finger would give them. Exactly one
    // call of Gimmic must come out of the two, so handling both would fail the size check.
    engine->GetInput().PushPointerDown(p);
    Step();
    engine->GetInput().PushPointerUp(p);
    Step();
    ASSERT_EQ(Gm()->taps.size(), 1u);
    EXPECT_EQ(Gm()->taps[0], c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TapDispatch,
    ::testing::Values(DispatchCase{"WorldObject", "Thing", false, false, {"Thing", ""}},
                      // A toolbar button over a world object takes the tap in the 2D test: the
                      // world never sees it.
                      DispatchCase{
                          "ButtonOverTheWorld", "UnderMenu", false, false, {"", "BtnMenuShow"}},
                      DispatchCase{"LocationBlocker", "Thing", true, false, {"Blocker", ""}},
                      // The close-up lies in front of the location blocker that its opening set.
                      DispatchCase{"CloseUpOverBlocker", "Up_A", false, true, {"Up_A", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// The blocker at z -1 stands nearer to the camera than the location's objects at z -0.1, so it
// takes the tap. Leaving event mode must bring the bars back and switch off both blockers, or the
// stage would stay dead to taps.
TEST_F(GameManagerTest, EventModeSendsWorldTapsToTheBlockerAndHidesTheBars) {
    LoadStage();
    auto* tool = Gm()->ui->tool;
    Gm()->EventMode(true);
    EXPECT_FALSE(tool->top.obj->ActiveSelf());
    EXPECT_FALSE(tool->bottom.obj->ActiveSelf());
    Gm()->taps.clear();
    TapAt(540, 960);
    ASSERT_EQ(Gm()->taps.size(), 1u);
    EXPECT_EQ(Gm()->taps[0].obj3d, "Blocker");  // whose name matches nothing
    Gm()->EventMode(false);
    EXPECT_TRUE(tool->top.obj->ActiveSelf());
    EXPECT_FALSE(ActiveSelf(Gm()->screen->blocker));
    EXPECT_FALSE(ActiveSelf(Gm()->up_screen->blocker));
}

TEST_F(GameManagerTest, EventModeLeavesTheBannerOnIosTabletsOnly) {
    LoadStage();
    auto* net = platform::AdNetwork::Instance();
    ads::AdBanner::Instance();  // its start creates the banner hidden
    Step(2);
    // The terminal is stored before the banner is shown, and event mode is left at the end of each
    // pass, so both passes begin alike. Entering event mode must keep the banner for "ios_tablet"
    // and hide it for "android".
    for (const char* terminal : {"ios_tablet", "android"}) {
        storage::Prefs::Set(storage::PrefKeys::USE_TERMINAL, terminal);
        Gm()->AdsBanner(true);
        Step(2);
        ASSERT_TRUE(net->IsBannerShown(ads_test::BANNER_UNIT));
        Gm()->EventMode(true);
        Step(2);
        EXPECT_EQ(net->IsBannerShown(ads_test::BANNER_UNIT), std::string(terminal) == "ios_tablet")
            << terminal;
        Gm()->EventMode(false);
    }
}

TEST_F(GameManagerTest, TapLimiterHoldsTheBaseHandlingForFiftyMilliseconds) {
    LoadStage();
    auto& drawer = Gm()->up_screen->sc01_drawer_open;
    Tap("Sc01_Drawer_Close");  // the shared gimmick opens the drawer
    ASSERT_TRUE(drawer[0]->ActiveSelf());
    // Closes the drawer by hand, without the controller, so that a second opening could be seen.
    // Otherwise the drawer would still be open from the first tap and the check would say nothing.
    drawer[0]->SetActive(false);
    drawer[1]->SetActive(true);
    Tap("Sc01_Drawer_Close");  // 33 ms after the first: the limiter holds
    EXPECT_FALSE(drawer[0]->ActiveSelf());
    EXPECT_EQ(Gm()->taps.size(), 2u);  // the derived handler still sees both taps
    // Further frames carry the test past the fifty milliseconds, after which the same tap opens
    // the drawer again.
    Step(3);
    Tap("Sc01_Drawer_Close");
    EXPECT_TRUE(drawer[0]->ActiveSelf());
}

// Location 0 and the close-ups both have a node A, and the match of names alone makes the link.
// The opening also has to block the world, play its sound and offer the way back.
TEST_F(GameManagerTest, TappingAnObjectNamedLikeACloseUpOpensIt) {
    LoadStage();
    Tap("A");
    EXPECT_EQ(Gm()->up_screen->now_up, "A");
    EXPECT_TRUE(ActiveSelf(Gm()->screen->blocker));
    EXPECT_TRUE(engine->Audio().IsPlaying("upscreen"));
    EXPECT_TRUE(Gm()->ui->tool->action.btn_back->ActiveSelf());
}

// --- Stage numbers ----------------------------------------------------------------------------

TEST_F(GameManagerTest, StageNumberComesFromTheSceneNameAndGatesStageUpdate) {
    // The digits at the end of the scene name give the number, so "Stage03" is stage 3. "Title"
    // has none and gives -1, and the new controller's updates stay at 0 even though its start has
    // run.
    LoadStage("Stage03");
    EXPECT_EQ(Gm()->stage_num, 3);
    EXPECT_GT(Gm()->updates, 0);
    LoadStage("Title");
    EXPECT_EQ(Gm()->stage_num, -1);
    EXPECT_EQ(Gm()->updates, 0);
    EXPECT_EQ(GameManager::StageNumberOf("StageSelect"), -1);  // no number: not a stage
    EXPECT_EQ(GameManager::StageSceneName(4), "Stage04");
}

TEST_F(GameManagerTest, StartCoversTheSceneBlocksTheWorldAndPlacesTheStartLocation) {
    // Uses Load and a single step, because LoadStage would wait until the cover is gone. At this
    // point the screen is still black and the world blocked.
    Load(std::string(framework_test::STAGE_WORLD), "Stage01");
    Step();
    auto* gm = Gm();
    EXPECT_TRUE(gm->ui->top_fade->game_object()->ActiveSelf());
    EXPECT_FLOAT_EQ(gm->ui->top_fade->game_object()->GetComponent<platform::UISprite>()->Alpha(),
                    1);
    EXPECT_TRUE(ActiveSelf(gm->screen->blocker));
    // One arrival, at 0, from start_location=0 in the scene text; the label then takes "Zero" from
    // entry 0 of the settings.
    EXPECT_EQ(gm->arrivals, std::vector<int>{0});
    EXPECT_EQ(gm->ui->tool->top.location_label->text, "Zero");
    ASSERT_TRUE(StepUntil([gm] { return gm->started; }, 5));
    EXPECT_NE(gm->hint_dl, "");  // loaded from the packed hint files
}

// --- Scene moves ------------------------------------------------------------------------------

TEST_F(GameManagerTest, RetryReloadsTheStageAndLocksEveryButtonMeanwhile) {
    // Takes a real scene file because the move loads the next scene from the assets by name.
    LoadSceneFileAs("Stage00.scene", "Stage00");
    GameManager* first = GameManager::Instance();
    first->StartRoutine(first->SceneMove("Retry", first->ui->top_fade->FadeIn(0.2f, 0)));
    // No frame has been stepped since StartRoutine, so the locks must be set before the move first
    // waits. If they came after the fade, a tap during it could start a second action.
    EXPECT_TRUE(first->btn->bottom_limiter && first->btn->top_limiter &&
                first->btn->system_limiter && first->btn->item_limiter);
    first->btn->BtnMenuShow();  // locked: nothing happens
    EXPECT_FALSE(Obj("UI/Menu")->ActiveSelf());
    // Has to outlast the fade of 0.2 s and the loading.
    Step(20);
    EXPECT_EQ(engine->ActiveSceneName(), "Stage00");
    // The scene's name is the same before and after, so a different controller is the proof of the
    // reload. first is stale by now and may only be compared, not used.
    EXPECT_NE(GameManager::Instance(), first);
}

TEST_F(GameManagerTest, NextLoadsTheFollowingStageAndAsksForAnInterstitial) {
    // The empty Routine stands for a move with no fade to wait for, so two steps are enough.
    LoadSceneFileAs("Stage00.scene", "Stage00");
    GameManager* first = GameManager::Instance();
    first->StartRoutine(first->SceneMove("Next", platform::Routine()));
    Step(2);
    EXPECT_EQ(engine->ActiveSceneName(), "Stage01");
    // Whether a video is in stock decides which of the two messages is logged. Their sum of one
    // shows a single request either way.
    EXPECT_EQ(LogCount("インタースティシャル動画在庫なし") + LogCount("INTERSTITIAL_RESULT"), 1);
}

TEST_F(GameManagerTest, NextToAStageNotYetMadeLeavesThePlayerWhereTheyAre) {
    LoadStage("Stage03");
    GameManager* gm = Gm();
    game::UI_Fade* cover = gm->ui->top_fade;
    gm->StartRoutine(gm->SceneMove("Next", cover->FadeIn(0.2f, 0)));
    Step(20);
    // There is no scene file of stage 4 among the assets.
    EXPECT_EQ(LogCount("scene 'Stage04' for the move 'Next' does not exist"), 1);
    EXPECT_EQ(GameManager::Instance(), gm);
    EXPECT_EQ(engine->ActiveSceneName(), "Stage03");
    // The move set these locks when it began, so giving up has to release them; otherwise the
    // player would remain in stage 3 with dead buttons. No interstitial may be asked for either.
    EXPECT_FALSE(gm->btn->bottom_limiter || gm->btn->top_limiter || gm->btn->system_limiter ||
                 gm->btn->item_limiter);
    EXPECT_EQ(LogCount("インタースティシャル動画在庫なし") + LogCount("INTERSTITIAL_RESULT"), 0);
}

TEST_F(GameManagerTest, InterstitialResultArrivesAfterTheControllerIsGone) {
    ConfigureNetwork();
    LoadStage("Stage03");
    // Without a loaded video the call would end at once, with no result left to arrive later.
    ASSERT_TRUE(StepUntil([] { return ads::VideoAds::Instance()->isAvailable_Interstitial(); }, 3));
    Gm()->InterstitialCall();
    // Replaces the scene between the request and the video's end. The result has to be handled
    // without the controller that asked for it.
    Load(std::string(framework_test::STAGE_WORLD), "Stage01");  // the controller is destroyed
    ASSERT_TRUE(StepUntil([] { return platform::AdNetwork::Instance()->IsVideoShowing(); }, 2));
    platform::AdNetwork::Instance()->CloseVideo();
    ASSERT_TRUE(StepUntil([this] { return LogCount("INTERSTITIAL_RESULT === CLOSE") == 1; }, 2));
    EXPECT_EQ(LogCount("Interstitial動画再生 Close。"), 1);
    // Nothing may stay bound after the result, or the next interstitial would be reported to this
    // request again.
    EXPECT_TRUE(ads::VideoAds::Instance()->onInterstitialHandler.Empty());
}

// --- Dialogue ---------------------------------------------------------------------------------

TEST_F(GameManagerTest, TextRunsLineByLineAndItsEndLeavesWhatCarriedIt) {
    // Follows one passage through three presses: on to "Two.", out of the text, and out of the
    // close-up. Each press must do just its own part, which the two counters and now_up show.
    LoadStage();
    AddTextEvent("Talk", {"One.", "Two.", "End"});
    auto* tool = Gm()->ui->tool;
    Gm()->UpscreenShow("A", "soundoff");
    Gm()->TextShow("Talk", -1);
    EXPECT_TRUE(ActiveSelf(Gm()->up_screen->blocker));
    EXPECT_TRUE(tool->action.btn_tap->ActiveSelf());
    Step(10);
    EXPECT_EQ(Gm()->ui->text->text_labels->text, "One.");
    Tap("BtnTap");
    Step(10);
    EXPECT_EQ(Gm()->ui->text->text_labels->text, "Two.");
    // On the last line the tap button stays, to end the text.
    EXPECT_TRUE(Gm()->TextAtEnd());
    EXPECT_TRUE(tool->action.btn_tap->ActiveSelf());
    EXPECT_FALSE(tool->action.btn_back->ActiveSelf());
    EXPECT_FALSE(ActiveSelf(Gm()->up_screen->blocker));
    EXPECT_EQ(Gm()->tap_actions, 1);
    Tap("BtnTap");  // ends the text; the close-up stays
    // Still 1: the press that ends the text does not count as a tap action, so it starts no line.
    // Nor does it count as a back action.
    EXPECT_EQ(Gm()->tap_actions, 1);
    EXPECT_EQ(Gm()->back_actions, 0);
    EXPECT_EQ(Gm()->up_screen->now_up, "A");
    EXPECT_FALSE(tool->bottom.text_frame->ActiveSelf());
    // Waits out the guard time and a little more, so that the next press on the back button is one
    // that has to work.
    StepSeconds(GameManager::BACK_GUARD_SECONDS + 0.05);
    Tap("BtnBack");  // closes the close-up (nothing under it)
    EXPECT_EQ(Gm()->back_actions, 1);
    EXPECT_FALSE(tool->bottom.text_frame->ActiveSelf());
    EXPECT_EQ(Gm()->up_screen->now_up, "");
    EXPECT_TRUE(tool->move.obj->ActiveSelf());
}

TEST_F(GameManagerTest, ANewTextTakesOverWithoutTheOldRunFinishingItsLine) {
    LoadStage();
    AddTextEvent(
        "Long", {"A long last line that is still being written when the next text starts.", "End"});
    AddTextEvent("Next", {"First of two.", "Second of two.", "End"});
    Gm()->UpscreenShow("A", "soundoff");
    Gm()->TextShow("Long", 0);
    // Three frames leave the line of "Long" half written, so its run is still alive when "Next"
    // starts.
    Step(3);
    Gm()->TextShow("Next", 0);
    // Long enough for the old run to finish its line if it had not been stopped. That line is the
    // last of its text, and reaching a last line releases the close-up's blocker, so the active
    // blocker below shows that the old run had no say.
    Step(120);
    auto* tool = Gm()->ui->tool;
    EXPECT_EQ(Gm()->ui->text->text_labels->text, "First of two.");
    EXPECT_TRUE(tool->action.btn_tap->ActiveSelf());
    EXPECT_FALSE(tool->action.btn_back->ActiveSelf());
    EXPECT_TRUE(ActiveSelf(Gm()->up_screen->blocker));
}

TEST_F(GameManagerTest, GimmickCodesFireWhenTheirLineStartsNotWhenItIsCompleted) {
    LoadStage();
    AddTextEvent("Codes", {"Plain.", "This line carries the text-only code and is long enough.",
                           "Last.", "End"});
    // Changes the event that AddTextEvent has already prepared, so it is prepared a second time
    // for the tag to count.
    events.back()->parameters[1].tags.push_back({"", "text_only"});
    game::PrepareEvent(*events.back());
    Gm()->UpscreenShow("A", "soundoff");
    Gm()->TextShow("Codes", 0);
    Step(10);
    Tap("BtnTap");  // line 1 starts: its code switches the view to TextUp
    EXPECT_EQ(Gm()->up_screen->now_up, "TextUp");
    EXPECT_EQ(Gm()->up_screen->up_data.size(), 1u);
    Gm()->UpscreenChange("A", "soundoff");
    Tap("BtnTap");  // completes line 1 while it is written: no second change
    EXPECT_TRUE(Gm()->ui->text->text_completed);
    EXPECT_EQ(Gm()->up_screen->now_up, "A");
}

TEST_F(GameManagerTest, APassageRunningOffTheEventEndsAtItsLastLine) {
    LoadStage();
    AddTextEvent("NoEnd", {"Only line."});
    Gm()->UpscreenShow("A", "soundoff");
    Gm()->TextShow("NoEnd", 0);
    Step(20);
    EXPECT_TRUE(Gm()->TextAtEnd());
    Gm()->TextShow("Missing", 3);  // not in the scene: frames shown, nothing written
    EXPECT_GT(LogCount("no text event 'Missing'"), 0);
}

// --- The shared world -------------------------------------------------------------------------

struct SharedCase {
    const char* name;
    // Loaded through LoadStage, so the stage number under test comes from this name.
    const char* scene;
    const char* object;
    const char* closeup;  // now_up afterwards ("" none)
    int text_line;        // the line of "Common_02" started, -1 none
    const char* opened;   // the pair whose open picture is then shown ("" none)
};

// Runs one shared object in one stage per row; the rows come in pairs on both sides of the stage
// in which an object begins to open.
class SharedGimmicks : public GameManagerTest, public ::testing::WithParamInterface<SharedCase> {};

TEST_P(SharedGimmicks, FollowTheStageNumber) {
    const SharedCase& c = GetParam();
    LoadStage(c.scene);
    std::vector<std::string> common(30, "A line.");
    for (int i = 1; i < 30; i += 2) common[i] = "End";
    AddTextEvent("Common_02", common);
    // Calls the gimmick by name, without a tap, so objects that have no collider in the fixture
    // can be tested.
    Gm()->CommonGimmic(c.object);
    EXPECT_EQ(Gm()->up_screen->now_up, c.closeup);
    if (c.text_line < 0) {
        EXPECT_EQ(Gm()->temp_text_deta, nullptr);
    } else {
        ASSERT_NE(Gm()->temp_text_deta, nullptr);
        EXPECT_EQ(Gm()->temp_text_deta->event_name, "Common_02");
        EXPECT_EQ(Gm()->text_pointer, c.text_line);
    }
    auto* up = Gm()->up_screen;
    std::pair<const char*, std::vector<GameObject*>*> pairs[] = {
        {"right", &up->sc01_right_open},
        {"toolbox", &up->sc01_toolbox_open},
        {"sc03_box", &up->sc03_box_open}};
    // Looks at the three pairs in each row, so opening the wrong one fails as well. With an empty
    // name all three must show closed.
    for (auto& [name, pair] : pairs)
        EXPECT_EQ((*pair)[0]->ActiveSelf(), std::string(c.opened) == name) << name;
}

// The shelf is locked in stage 1 and opens in 2; the toolbox and the Sc03 box are locked in 5 and
// open in 6. The cave is still closed in 6, and its opening in 7 has a test of its own because it
// needs time to fade.
INSTANTIATE_TEST_SUITE_P(
    Rows, SharedGimmicks,
    ::testing::Values(
        SharedCase{"ShelfLockedInStage1", "Stage01", "Sc01_ShelfDoor_CloseRight", "Sc01_ShelfLock",
                   4, ""},
        SharedCase{"ShelfOpensInStage2", "Stage02", "Sc01_ShelfDoor_CloseRight", "", -1, "right"},
        SharedCase{"ToolboxLockedInStage5", "Stage05", "Sc01_Toolbox_Close", "Sc01_Lock", -1, ""},
        SharedCase{"ToolboxOpensInStage6", "Stage06", "Sc01_Toolbox_Close", "", -1, "toolbox"},
        SharedCase{"Sc03BoxLockedInStage5", "Stage05", "Sc03_Box_Close", "Sc03_Lock", 16, ""},
        SharedCase{"Sc03BoxOpensInStage6", "Stage06", "Sc03_Box_Close", "", -1, "sc03_box"},
        SharedCase{"CaveClosedInStage6", "Stage06", "Sc06_Move", "TextUp", 18, ""},
        SharedCase{"UnknownName", "Stage07", "Sc09_Nothing", "", -1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameManagerTest, CaveOpensInStage7WithAFadeIntoLocation7) {
    LoadStage("Stage07");
    // Stands the player in front of the cave first, so that the arrival at 7 is a real change of
    // location.
    Gm()->screen->ScreenMove(6);
    Gm()->CommonGimmic("Sc06_Move");
    EXPECT_TRUE(engine->Audio().IsPlaying("btn_move_long"));
    // The move goes through a fade, so location, background sound and arrival are checked only
    // after it has had time to end.
    StepSeconds(2);
    EXPECT_EQ(Gm()->screen->now_screen, 7);
    EXPECT_TRUE(engine->Audio().IsPlaying("bgs_cave2"));
    EXPECT_EQ(Gm()->arrivals.back(), 7);
}

TEST_F(GameManagerTest, BackResetsOpenPairsQuietlyButNotTheSc03Box) {
    LoadStage("Stage06");
    auto* up = Gm()->up_screen;
    Gm()->Sc01_ShelfDoor_OpenRight(true, false);
    Gm()->Sc03_Box_Open(true, false);
    // Turns the book to its third page by hand; going back must return it to the first.
    up->sc01_sketchbook[0]->SetActive(false);
    up->sc01_sketchbook[2]->SetActive(true);
    Gm()->BackBtnAction();
    // Index 0 is the open picture and 1 the closed one. The shelf must read closed again, while
    // the Sc03 box keeps its open picture, so a reset that ran over all pairs alike would fail
    // here.
    EXPECT_FALSE(up->sc01_right_open[0]->ActiveSelf());
    EXPECT_TRUE(up->sc01_right_open[1]->ActiveSelf());
    EXPECT_TRUE(up->sc03_box_open[0]->ActiveSelf());
    EXPECT_TRUE(up->sc01_sketchbook[0]->ActiveSelf());
    EXPECT_FALSE(up->sc01_sketchbook[2]->ActiveSelf());
    EXPECT_FALSE(engine->Audio().IsPlaying("open_01"));
}

TEST_F(GameManagerTest, SketchbookCyclesItsPagesAndPageTwoShowsItsText) {
    LoadStage("Stage02");
    // Two passages of one line each, starting at 0 and 2; the book's third page is expected to
    // start the one at 0.
    std::vector<std::string> common(4, "A line.");
    common[1] = common[3] = "End";
    AddTextEvent("Common_02", common);
    auto& pages = Gm()->up_screen->sc01_sketchbook;
    // Gives the first visible page, or -1 when none is shown, so a turn that hides the old page
    // without showing the new one is noticed.
    auto shown = [&] {
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i]->ActiveSelf()) return static_cast<int>(i);
        return -1;
    };
    // The object's number is the page being touched, counted from 1, and the second value is the
    // index that follows. "Sc01_Sketchbook_01" leads to index 1, and "Sc01_Sketchbook_03" wraps
    // round to 0.
    for (auto [object, page] : {std::pair{"Sc01_Sketchbook_01", 1},
                                {"Sc01_Sketchbook_02", 2},
                                {"Sc01_Sketchbook_03", 0}}) {
        Gm()->CommonGimmic(object);
        EXPECT_TRUE(ActiveSelf(Gm()->screen->blocker));  // event mode during the turn
        // Time for the turn to finish. By then the two in-between pictures in sc01_page must be
        // off again, or they would cover the page.
        StepSeconds(0.8);
        EXPECT_EQ(shown(), page) << object;
        EXPECT_FALSE(Gm()->up_screen->sc01_page[0]->ActiveSelf());
        EXPECT_FALSE(Gm()->up_screen->sc01_page[1]->ActiveSelf());
        if (page == 2) {
            ASSERT_NE(Gm()->temp_text_deta, nullptr);
            EXPECT_EQ(Gm()->text_pointer, 0);
        }
    }
}

TEST_F(GameManagerTest, StageGatingAtStartHidesAndShowsTheSharedObjects) {
    struct Row {
        const char* scene;
        bool ship_hidden, box_unlock_hidden, bigstone_shown;
    };
    // Each row loads the stage afresh, so it starts from the fixture's own states and not from the
    // row before. The rows step through the changes: in stage 5 the ship is no longer held back,
    // and by stage 7 the unlock picture shows and the stone stays hidden.
    for (Row r : {Row{"Stage04", true, true, true}, Row{"Stage05", false, true, true},
                  Row{"Stage07", false, false, false}}) {
        LoadStage(r.scene);
        // The fixture's stone starts hidden, the hole and the unlock picture shown.
        EXPECT_EQ(Obj("Upscreen/Common/Sc01_Book/Unlock")->ActiveSelf(), !r.box_unlock_hidden)
            << r.scene;
        EXPECT_EQ(Obj("World/L0/BigStone")->ActiveSelf(), r.bigstone_shown) << r.scene;
        // Read from the Hole, which starts shown. The Ship node starts hidden in the fixture, so
        // finding it hidden would prove nothing.
        EXPECT_EQ(Obj("Upscreen/Common/Sc01_Book/Hole")->ActiveSelf(), !r.ship_hidden) << r.scene;
    }
}

// --- The test stage ---------------------------------------------------------------------------

TEST_F(GameManagerTest, TestStageStartsBlackWithItsBarsTransparentThenFadesThemIn) {
    // Stage00 has its own controller class, for which Gm() gives null, so the test goes through
    // GameManager::Instance().
    LoadSceneFileAs("Stage00.scene", "Stage00");
    Step();
    auto* gm = GameManager::Instance();
    auto alpha = [](GameObject* o) { return o->GetComponent<platform::UISprite>()->Alpha(); };
    EXPECT_EQ(gm->stage_num, 0);
    EXPECT_FLOAT_EQ(alpha(gm->ui->top_fade->game_object()), 1);
    EXPECT_FLOAT_EQ(alpha(gm->ui->tool->top.obj), 0);
    EXPECT_FLOAT_EQ(alpha(gm->ui->tool->bottom.obj), 0);
    StepSeconds(5);
    EXPECT_FLOAT_EQ(alpha(gm->ui->top_fade->game_object()), 0);
    EXPECT_FLOAT_EQ(alpha(gm->ui->tool->top.obj), 1);
    // ActiveInHierarchy also takes in the parents, so this holds only if the bar and the group
    // around the button are on as well.
    EXPECT_TRUE(gm->ui->tool->move.btn_left->ActiveInHierarchy());
    EXPECT_FALSE(gm->screen->blocker->ActiveSelf());
}

// Goes through getting the item, a use with nothing selected, and a proper use. Each step is told
// apart by the line it starts: 4, then 0, then 6.
TEST_F(GameManagerTest, TestStageUseWithNothingSelectedKeepsTheInventory) {
    LoadSceneFileAs("Stage00.scene", "Stage00");
    StepSeconds(5);
    auto* gm = dynamic_cast<game::Manager00*>(GameManager::Instance());
    ASSERT_NE(gm, nullptr);
    gm->GetTest();
    EXPECT_EQ(gm->item->item_state, "item_dummy_01_use");
    EXPECT_EQ(gm->text_pointer, 4);
    // Slot 0 stays filled but is no longer in use, which is the case that must not consume the
    // item.
    gm->item->ChangeItemState(0, "none");
    gm->UseTest();
    EXPECT_EQ(gm->text_pointer, 0);
    EXPECT_TRUE(gm->item->ItemHaving("item_dummy_01"));
    // With the slot in use again the same call takes the item away and opens its close-up.
    gm->item->ChangeItemState(0, "use");
    gm->UseTest();
    EXPECT_EQ(gm->text_pointer, 6);
    EXPECT_FALSE(gm->item->ItemHaving("item_dummy_01"));
    EXPECT_EQ(gm->up_screen->now_up, "item_dummy_01");
}

TEST_F(GameManagerTest, SpeakersArePlacedBySituationAndColourTheirLines) {
    LoadStage();
    AddTextEvent("Cast", {"Girl on the right.", "Man joins on the left.", "Girl alone.", "End"});
    // A reference into the event the controller already points to, so the speakers set here are
    // the ones played. It has to be done before TextShow.
    auto& lines = events.back()->parameters;
    lines[0].character = game::SelectCharacter::Girl;
    lines[0].situation = game::SelectSituation::Single_Right;
    lines[1].character = game::SelectCharacter::Man;
    lines[1].situation = game::SelectSituation::Multi_Left;
    // This line asks for green while its speaker is given orange below. The label must turn
    // orange, so the speaker's colour wins over the line's.
    lines[1].text_color = {0, 1, 0, 1};
    lines[2].character = game::SelectCharacter::Girl;
    lines[2].situation = game::SelectSituation::Single_Center;
    Gm()->ui->chara->setting[0].chara_color = {1, 0.5f, 0, 1};  // the Man speaks in orange

    Gm()->UpscreenShow("A", "soundoff");
    Gm()->TextShow("Cast", 0);
    Step(40);
    EXPECT_TRUE(Obj("UI/Cast/Girl")->ActiveSelf());
    EXPECT_FLOAT_EQ(Obj("UI/Cast/Girl")->LocalPosition().x, 300);
    EXPECT_EQ(
        Obj("UI/Toolbar/Bottom/CharaFrame/SpeakerName")->GetComponent<platform::UILabel>()->text,
        "Girl");
    Tap("BtnTap");
    Step(40);
    // The girl must still stand at the right, at x 300, when the man comes in at -300. Hiding
    // everyone for a Multi_ line would break scenes with two speakers.
    EXPECT_TRUE(Obj("UI/Cast/Girl")->ActiveSelf());  // Multi_Left keeps the right speaker
    EXPECT_TRUE(Obj("UI/Cast/Man")->ActiveSelf());
    EXPECT_FLOAT_EQ(Obj("UI/Cast/Man")->LocalPosition().x, -300);
    EXPECT_EQ(Gm()->ui->text->text_labels->color, (platform::Color{1, 0.5f, 0, 1}));
    Tap("BtnTap");
    Step(40);
    EXPECT_FALSE(Obj("UI/Cast/Man")->ActiveSelf());  // Single_ hides everyone first
    EXPECT_FLOAT_EQ(Obj("UI/Cast/Girl")->LocalPosition().x, 0);
    // White again, so the man's colour does not carry over to the next speaker.
    EXPECT_EQ(Gm()->ui->text->text_labels->color, (platform::Color{1, 1, 1, 1}));
    Gm()->TextClose();
    EXPECT_FALSE(Obj("UI/Cast/Girl")->ActiveSelf());
}
