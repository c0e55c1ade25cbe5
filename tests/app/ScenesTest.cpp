// The title, the stage select and the opening as the game loads them: the title's background
// and music for each stored ending and its buttons locked during the show, the select's buttons
// and clear marks for what is cleared, the opening's text and its one way out, and the movie
// control.
#include <gtest/gtest.h>

#include "app/AppFixture.h"
#include "app/OpeningManager.h"
#include "app/SelectManager.h"
#include "app/TitleManager.h"
#include "app/VideoController.h"
#include "game/framework/DialogueProbe.h"
#include "platform/core/Paths.h"
#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/BusyIndicator.h"
#include "platform/scene/UISprite.h"
#include "platform/services/MoviePlayer.h"
#include "share/Review.h"
#include "storage/Prefs.h"
#include "support/RecordingProgram.h"

#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace {

using storage::PrefKeys;
using storage::Prefs;

class ScenesTest : public app_test::AppFixture {};

// --- Title ------------------------------------------------------------------------------------

struct EndingCase {
    const char* ending_flg;  // nullptr: not stored
    int ending;              // -1: not stored
    // The N of the one TitleBase0N that may be active.
    int background;
    // An empty name means that no music plays.
    const char* music;
};

class TitleEndingTest : public app_test::AppFixture,
                        public ::testing::WithParamInterface<EndingCase> {};

// The keys are stored before the scene loads, and a key the case leaves out stays unset, as for a
// new player.
TEST_P(TitleEndingTest, BackgroundAndMusicFollowTheEndingReached) {
    const EndingCase& c = GetParam();
    if (c.ending_flg) Prefs::Set(PrefKeys::ENDING_FLG, c.ending_flg);
    if (c.ending >= 0) Prefs::Set(PrefKeys::ENDING, c.ending);
    LoadScene("Title");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Active("TitleBase0" + std::to_string(i)), i == c.background)
            << "background " << i;
    Seconds(5);
    EXPECT_EQ(engine->Audio().CurrentMusic(), c.music);
    EXPECT_EQ(Prefs::Get(storage::TextKey{"title_events", ""}), "title");
}

// The last two cases part the flag from the ending. With "false" and 3 the picture stays 0 while
// the music is that of ending 3. Ending 7 is none of those known: it gets picture 0 and no music.
INSTANTIATE_TEST_SUITE_P(
    Endings, TitleEndingTest,
    ::testing::Values(EndingCase{nullptr, -1, 0, "title_02"}, EndingCase{"true", 0, 0, "title_02"},
                      EndingCase{"true", 1, 1, "title"}, EndingCase{"true", 2, 2, "title"},
                      EndingCase{"true", 3, 3, "ending_02"},
                      // The flag decides the picture, the ending alone the music.
                      EndingCase{"false", 3, 0, "ending_02"}, EndingCase{"true", 7, 0, ""}));

TEST_F(ScenesTest, TitleButtonsTakeNoTapUntilTheShowHasEnabledThem) {
    LoadScene("Title");
    Seconds(2.5);  // uncovered, show under way
    Tap("BtnStart");
    // A start that had been taken would have left the title by now: the accepted tap below needs
    // only 2.5 seconds to reach the opening.
    Seconds(3);
    EXPECT_TRUE(SceneLoaded("Title"));
    EXPECT_TRUE(Active("BtnPolicy"));
    Tap("BtnStart");
    Seconds(1);
    EXPECT_EQ(engine->Audio().CurrentMusic(), "");  // faded out with the start
    Seconds(1.5);
    EXPECT_TRUE(SceneLoaded("Opening"));
    EXPECT_FALSE(SceneLoaded("Title"));
}

// The title is loaded directly and not by way of ServerCheck, so there is no network check for it
// to find and its pointer stays null.
TEST_F(ScenesTest, TitleOnItsOwnHasNoNetworkCheckAndTheStageSelectButtonLeadsToTheSelect) {
    LoadScene("Title");
    auto* title = dynamic_cast<app::TitleManager*>(game::GameManager::Instance());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->stage_num, -1);
    Seconds(5);
    EXPECT_EQ(title->server_check, nullptr);
    Tap("BtnStageSelect");
    Seconds(2.5);
    EXPECT_TRUE(SceneLoaded("Select"));
}

TEST_F(ScenesTest, TheReportButtonOpensTheSupportMailWithItsEscapedSubject) {
    // The subject is percent-escaped UTF-8, with spaces as %20. No body part follows, because no
    // recording exists for the report to name.
    EXPECT_EQ(share::Review::ReportMailto("help@maker.test"),
              "mailto:help@maker.test?subject=%E8%84%B1%E5%87%BA%E3%82%B2%E3%83%BC%E3%83%A0%20"
              "Quillon%EF%BC%9A%E4%B8%8D%E5%85%B7%E5%90%88%E5%A0%B1%E5%91%8Averandroid_100");
    // Takes the browser's place and keeps the arguments it is started with, so no mail program
    // opens during the test.
    testing_support::RecordingProgram mail;
    platform::Config::App().Set("webview.browser", mail.Path().string());
    platform::Config::App().Set("MAIL_ADDRESS", "help@maker.test");
    LoadScene("Title");
    Seconds(5);
    Tap("BtnReport");
    // Exactly one argument: the address has to arrive whole, not split at its special characters.
    EXPECT_EQ(mail.Arguments(),
              std::vector<std::string>{share::Review::ReportMailto("help@maker.test")});
}

TEST_F(ScenesTest, TitleOverTheFirstSceneFindsItsNetworkCheckAndHidesTheLoadingLabel) {
    platform::Config::App().Set("DOMAIN", "127.0.0.1:1");  // no server: start-up gives up
    LoadScene("ServerCheck");
    // Within three frames ServerCheck has brought the title in. The loading label is still up then
    // and goes while the title uncovers.
    Frames(3);
    ASSERT_TRUE(SceneLoaded("Title"));
    EXPECT_TRUE(Active("Loading"));
    Seconds(2.5);
    auto* title = dynamic_cast<app::TitleManager*>(game::GameManager::Instance());
    ASSERT_NE(title, nullptr);
    EXPECT_NE(title->server_check, nullptr);
    EXPECT_FALSE(Active("Loading"));
    // The indicator is asked through a static call, so this covers one left on by any of the
    // scenes.
    EXPECT_FALSE(platform::BusyIndicator::IsShown());
}

// --- Stage select -----------------------------------------------------------------------------

struct SelectCase {
    const char* name;
    // Stage numbers stored as cleared before the select loads.
    std::vector<int> cleared;
    // One character a stage, from the left: "1001000" shows the buttons of stages 1 and 4.
    std::string buttons;  // stages 1..7: '1' shown
    // Read like buttons, but for the clear marks.
    std::string marks;
};

class SelectTest : public app_test::AppFixture, public ::testing::WithParamInterface<SelectCase> {};

// Builds one string of seven characters each for buttons and marks, so a failure shows the state
// of all the stages at once and not just the first wrong one.
TEST_P(SelectTest, StageOneIsOpenAndEachClearOpensTheNext) {
    for (int n : GetParam().cleared) Prefs::Set(PrefKeys::ClearStage(n), "Clear");
    LoadScene("Select");
    std::string buttons, marks;
    for (int s = 1; s <= 7; ++s) {
        // Object names carry two digits, so stage 3 is BtnStage03 and Clear03.
        std::string digits = (s < 10 ? "0" : "") + std::to_string(s);
        buttons += Active("BtnStage" + digits) ? '1' : '0';
        marks += Active("Clear" + digits) ? '1' : '0';
    }
    EXPECT_EQ(buttons, GetParam().buttons);
    EXPECT_EQ(marks, GetParam().marks);
}

// Each clear opens just the stage after it. With only 3 cleared, stage 4 opens while 2 and 3 stay
// shut. With all seven cleared there is no eighth button to open.
INSTANTIATE_TEST_SUITE_P(Clears, SelectTest,
                         ::testing::Values(SelectCase{"None", {}, "1000000", "0000000"},
                                           SelectCase{"OneAndTwo", {1, 2}, "1110000", "1100000"},
                                           SelectCase{"ThreeWithoutTwo", {3}, "1001000", "0010000"},
                                           SelectCase{
                                               "All", {1, 2, 3, 4, 5, 6, 7}, "1111111", "1111111"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SelectManagerNames, AStageButtonLeadsToTheStageOfItsDigits) {
    EXPECT_EQ(app::SelectManager::StageMoveName("BtnStage03"), "Stage03");
    EXPECT_EQ(app::SelectManager::StageMoveName("BtnStage07"), "Stage07");
}

TEST_F(ScenesTest, AStageButtonMovesOnceAndLocksEveryOtherChoice) {
    // Stage 1 counts as cleared so that the button of stage 2 is shown too, and there is another
    // stage to find locked.
    Prefs::Set(PrefKeys::ClearStage(1), "Clear");
    LoadScene("Select");
    Seconds(2.5);
    EXPECT_EQ(engine->Audio().CurrentMusic(), "opening");
    Tap("BtnStage01");
    // Two frames after the tap the select is still loaded, so its buttons can be looked up; after
    // the move they would be gone.
    Frames(2);
    for (const char* name : {"BtnStage01", "BtnStage02", "BtnTitle"}) {
        auto* collider = engine->Find(name)->GetComponent<platform::BoxCollider2D>();
        EXPECT_FALSE(collider->enabled) << name;
    }
    Seconds(2.5);
    EXPECT_TRUE(SceneLoaded("Stage01"));
    EXPECT_FALSE(SceneLoaded("Select"));
}

// The game's assets with one scene file left out, as when a stage is not yet made.
class MissingStageTest : public ScenesTest {
protected:
    void SetUp() override {
        // The base class goes first, so the assets folder saved next is the one the fixture has
        // set up.
        ScenesTest::SetUp();
        namespace fs = std::filesystem;
        saved_ = platform::Paths::AssetsDir();
        // The process number keeps test processes that run at the same time out of each other's
        // copy.
        root_ = fs::temp_directory_path() / ("escape-missing-stage-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same number may have left, so that no old file
        // mixes into the copy.
        fs::remove_all(root_);
        // A copy, not links: the engine refuses scene files reached through a link out.
        fs::copy(saved_, root_, fs::copy_options::recursive);
        fs::remove(root_ / "scenes" / "Stage01.scene");
        platform::Paths::SetAssetsDir(root_);
    }
    void TearDown() override {
        // The path is put back before the copy is deleted, so it never names a folder that is
        // gone.
        platform::Paths::SetAssetsDir(saved_);
        std::filesystem::remove_all(root_);
        ScenesTest::TearDown();
    }
    std::filesystem::path saved_, root_;
};

// A tap on a stage locks the buttons before the move. When the scene turns out to be missing, the
// lock has to be undone and the music kept, or the player would be stuck here; the tap on BtnTitle
// at the end shows that the select still works.
TEST_F(MissingStageTest, AStageWithoutItsSceneLeavesTheSelectAsItWas) {
    Prefs::Set(PrefKeys::ClearStage(1), "Clear");
    LoadScene("Select");
    Seconds(2.5);
    Tap("BtnStage01");
    Seconds(3);
    EXPECT_TRUE(Logged("scene 'Stage01' for the move 'Stage01' does not exist; staying in Select"));
    EXPECT_TRUE(SceneLoaded("Select"));
    EXPECT_EQ(engine->Audio().CurrentMusic(), "opening");
    for (const char* name : {"BtnStage01", "BtnStage02", "BtnTitle"})
        EXPECT_TRUE(engine->Find(name)->GetComponent<platform::BoxCollider2D>()->enabled) << name;
    Tap("BtnTitle");
    Seconds(3);
    EXPECT_TRUE(SceneLoaded("Title"));
}

// --- Opening ----------------------------------------------------------------------------------

TEST_F(ScenesTest, OpeningShowsItsTextOverTheCloseUpAndLeavesForStageOneOnce) {
    LoadScene("Opening");
    // The waits add up to 6 seconds; the other half second is slack.
    Seconds(6.5);  // 1 s, uncover 2 s, middle fade 3 s
    EXPECT_NE(game::CurrentDialogue(*engine).find("storm"), std::string::npos)
        << game::CurrentDialogue(*engine);
    EXPECT_EQ(engine->Audio().CurrentMusic(), "opening");
    EXPECT_TRUE(Active("TextUp"));
    auto* opening = dynamic_cast<app::OpeningManager*>(game::GameManager::Instance());
    ASSERT_NE(opening, nullptr);
    EXPECT_TRUE(opening->ads_limiter);
    // Called twice on purpose: the second call comes while the first is already leaving and must
    // not disturb it.
    opening->BackBtnAction();
    opening->BackBtnAction();
    Seconds(2.5);
    EXPECT_TRUE(Logged("opening: on to Stage01"));
    EXPECT_TRUE(Logged("Stage01.scene") || SceneLoaded("Stage01"));
}

// Each beat of the story brings its own picture in with the line that begins it, and the
// pictures it covers go once it has faded in.
TEST_F(ScenesTest, OpeningShowsEachBeatsPictureWithItsLine) {
    LoadScene("Opening");
    Seconds(6.5);
    auto* opening = dynamic_cast<app::OpeningManager*>(game::GameManager::Instance());
    ASSERT_NE(opening, nullptr);
    // In the order of the opening's own beats, as Beat() answers an index that is compared with
    // places in this list.
    const std::vector<std::string> beats = {"opening_lighthouse", "opening_carving",
                                            "opening_lamp",       "opening_stairs",
                                            "opening_fall",       "opening_forest"};
    ASSERT_EQ(opening->opening_beats.size(), beats.size());
    // The beat on screen at each of the eleven lines: arrival, carving, lamp, stairs, fall,
    // forest.
    const int beat_of_line[] = {0, 0, 0, 1, 1, 1, 2, 3, 3, 4, 5};
    for (int line = 0; line < 11; ++line) {
        SCOPED_TRACE("line " + std::to_string(line));
        if (line > 0) Tap("BtnTap");
        Seconds(3);  // the line written out, the beat's fade over
        // Stops at once when a tap was lost or counted twice, since every later line would then be
        // compared with the wrong beat.
        ASSERT_EQ(opening->text_pointer, line);
        EXPECT_EQ(opening->Beat(), beat_of_line[line]);
        // Exactly one picture may be active: the new one has come and those it covered are gone.
        for (size_t b = 0; b < beats.size(); ++b)
            EXPECT_EQ(Active(beats[b]), static_cast<int>(b) == beat_of_line[line]) << beats[b];
    }
    // Read to its end: the tap button stays, to end it.
    EXPECT_TRUE(opening->TextAtEnd());
    EXPECT_TRUE(Active("BtnTap"));
}

// --- Movie control ----------------------------------------------------------------------------

class VideoTest : public app_test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Five frames at 10 per second: half a second of movie.
        Load(R"SCN(
node Movie layer=ui {
    UISprite width=100 height=100
    MoviePlayer frames=["m0", "m1", "m2", "m3", "m4"] frame_rate=10
    VideoController player=@Movie
}
)SCN");
        // One frame for the loaded components to start before the tests use them.
        Frames();
        video = engine->Find("Movie")->GetComponent<app::VideoController>();
        player = video->player;
    }
    // Both pointers belong to the loaded scene, so they are good only while it stays loaded.
    app::VideoController* video = nullptr;
    platform::MoviePlayer* player = nullptr;
};

TEST_F(VideoTest, TheFirstFrameShowsPausedAtTheStart) {
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(engine->Find("Movie")->GetComponent<platform::UISprite>()->sprite, "m0");
}

// No frame passes between the two calls, so the movie is still at time 0 when the step runs. The
// step then ends the controller's own playing state but leaves the player going.
TEST_F(VideoTest, PlayFollowedByAStepAtTimeZeroStopsTheFlagsWhileTheMovieKeepsPlaying) {
    video->Play();
    video->FixedStep();
    EXPECT_EQ(video->play_mode, "stop");
    EXPECT_FALSE(video->isplaying);
    EXPECT_TRUE(player->IsPlaying());
}

TEST_F(VideoTest, ScrubbingBackStopsExactlyAtZeroAndLeavesAStepPastZeroToThePlayer) {
    // Back goes to the movie's end: five frames at 10 per second make 0.5 s.
    video->Back();
    EXPECT_DOUBLE_EQ(player->time, 0.5);
    // A step moves the time by the speed times 0.02 s, so 25 gives 0.5 s and lands on 0 in one
    // step. Landing there ends the scrub and sets the speed back to 1.
    video->PlayReverse(25);  // 0.5 s a step
    video->FixedStep();
    EXPECT_DOUBLE_EQ(player->time, 0);
    EXPECT_FALSE(video->isplaying);
    EXPECT_EQ(video->play_mode, "stop");
    EXPECT_FLOAT_EQ(video->play_speed, 1);

    video->Back();
    // From 0.5 the time goes to 0.1 and then to about -0.3. It is never exactly 0, so the
    // controller stays in reverse, and the player shows frame 0 for the time before the start.
    video->PlayReverse(20);  // 0.4 s a step: 0.1, then past 0
    video->FixedStep();
    video->FixedStep();
    EXPECT_LT(player->time, 0);
    EXPECT_TRUE(video->isplaying);
    EXPECT_EQ(video->play_mode, "reverse");
    EXPECT_EQ(player->FrameIndex(), 0);
}

TEST_F(VideoTest, ForwardScrubAndPauseAndStop) {
    video->PlayForward(5);  // 0.1 s a step
    video->FixedStep();
    video->FixedStep();
    // Two steps of 0.1 s, compared with a tolerance because 0.1 has no exact binary form. At 10
    // frames per second this is frame 2.
    EXPECT_NEAR(player->time, 0.2, 1e-9);
    EXPECT_EQ(player->FrameIndex(), 2);
    video->Pause();
    // A step while paused must leave the time alone; Stop, unlike Pause, also takes it back to 0.
    video->FixedStep();
    EXPECT_NEAR(player->time, 0.2, 1e-9);
    EXPECT_EQ(video->play_mode, "pause");
    video->Stop();
    EXPECT_EQ(player->time, 0);
    EXPECT_EQ(video->play_mode, "stop");
}

}  // namespace
