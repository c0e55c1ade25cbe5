// The stage in progress (game::StageProgress) in one test process: a stage played, "killed" (its
// engine thrown away with nothing saved on the way out) and continued on a new engine ends as the
// same stage played on without the kill; its carried item is not given twice, its random choice
// is kept though the new engine draws others, a timed sequence cut short has run to its end, and
// an open close-up and a selected item are back. A cleared stage keeps nothing.
#include "game/framework/StageProgress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/FrameworkFixture.h"
#include "game/framework/ItemManager.h"
#include "game/framework/ScreenManager.h"
#include "game/framework/UpscreenManager.h"
#include "platform/core/Settings.h"
#include "platform/core/StringUtil.h"
#include "platform/services/AudioKit.h"
#include "platform/services/WebClient.h"

namespace framework_test {

// A stage of the fixture world: it starts with the knife when the store says it was carried
// in, uses it on "Thing" (and says so in the store, as stage 2 does), runs a timed sequence from
// "A" and makes a random choice at its start.
class ProgressStage : public game::GameManager {
    ESCAPE_COMPONENT(ProgressStage)
public:
    bool started = false;
    int pick = -1;
    int lamp_flg = 0;

    std::optional<game::StageOpening> Opening() const override {
        game::StageOpening opening;
        opening.music.clear();
        opening.banner = false;
        return opening;
    }
    void GiveStartItems() override {
        GameManager::GiveStartItems();
        if (platform::Settings::App().GetString("item_knife") == "get")
            ItemGet("item_knife_01", false);
    }
    platform::Routine StageStart() override {
        co_await GameManager::StageStart();
        pick = GetEngine().Rng().Range(0, 1000000);
        started = true;
    }
    void Gimmic(platform::GameObject* obj3d, platform::GameObject* obj2d) override {
        GameManager::Gimmic(obj3d, obj2d);
        if (!obj3d) return;
        if (obj3d->Name() == "Thing" && Selected("item_knife_01")) {
            ItemUse("item_knife_01");
            platform::Settings::App().SetString("item_knife", "");
            lamp_flg += 1;
        } else if (obj3d->Name() == "A") {
            StartRoutine(Sequence(), "Sequence");
        }
    }
    platform::Routine Sequence() {
        EventMode(true);
        co_await platform::WaitSeconds(3);
        if (screen) SetActive(screen->sc00_ship, true);
        lamp_flg += 10;
        EventMode(false);
    }
};

ESCAPE_REGISTER_COMPONENT(ProgressStage, game::GameManager) {}

namespace {

// How the stage stands: what a player could tell apart, and what its code holds.
std::string Digest(platform::Engine& engine) {
    auto* gm = dynamic_cast<ProgressStage*>(game::GameManager::Instance());
    if (!gm) return "no stage";
    std::string d = "pick " + std::to_string(gm->pick) + ", lamp " + std::to_string(gm->lamp_flg) +
                    ", intro " + std::to_string(gm->intro_flg) + "\nitems";
    for (const std::string& box : gm->item->box_state) d += " " + box;
    d += " / " + gm->item->item_state + "\nat " + std::to_string(gm->screen->now_screen) +
         ", close-ups";
    for (const std::string& up : gm->up_screen->up_data) d += " " + up;
    d += "\nknife kept: " + platform::Settings::App().GetString("item_knife", "(absent)") +
         "\nactive:";
    platform::Scene* scene = gm->game_object()->GetScene();
    scene->ForEach([&](platform::GameObject& o) {
        if (o.ActiveSelf()) d += " " + o.Name();
    });
    (void)engine;
    return d;
}

std::string StageText() {
    return platform::ReplaceAll(STAGE_WORLD, "ProbeManager", "ProgressStage");
}

struct ProgressCase {
    const char* name;
    bool knife_carried;
    std::vector<std::string> taps;  // objects, in order, a short wait after each
};

class StageProgressTest : public FrameworkFixture,
                          public ::testing::WithParamInterface<ProgressCase> {
protected:
    ProgressStage* Stage() { return dynamic_cast<ProgressStage*>(game::GameManager::Instance()); }
    void Start() {
        Load(StageText(), "Stage01");
        ASSERT_TRUE(StepUntil([this] { return Stage() && Stage()->started; }, 10));
    }
    void Play(const std::vector<std::string>& taps) {
        for (const std::string& name : taps) {
            StepSeconds(0.5);
            ASSERT_NO_FATAL_FAILURE(Tap(name));
        }
    }
    // The kill: the engine goes with nothing done on the way out; a new one starts on the same
    // data folder (by default with a seed of its own, as a new run has).
    void KillAndRestart(uint32_t seed = 98765) {
        engine.reset();
        platform::EngineOptions options;
        options.random_seed = seed;
        engine = std::make_unique<platform::Engine>(options);
        StartServices();
    }
    void Continue() {
        ASSERT_EQ(game::StageProgress::ContinuableStage(), std::optional<std::string>("Stage01"));
        game::StageProgress::RequestContinue();
        Load(StageText(), "Stage01");
        Step();  // the whole stage again, inside this one frame
    }
};

TEST_P(StageProgressTest, KilledAndContinuedEndsAsPlayedOnWithoutTheKill) {
    const ProgressCase& c = GetParam();
    if (c.knife_carried) platform::Settings::App().SetString("item_knife", "get");
    Start();
    Play(c.taps);
    StepSeconds(game::StageProgress::AFTER_SECONDS);
    const std::string played_on = Digest(*engine);

    // The same again, from the same seed, killed right after the last tap.
    KillAndRestart(1234);
    platform::Settings::App().DeleteAll();
    if (c.knife_carried) platform::Settings::App().SetString("item_knife", "get");
    Start();
    const int first_pick = Stage()->pick;
    Play(c.taps);
    KillAndRestart();
    Continue();
    EXPECT_EQ(Digest(*engine), played_on);
    EXPECT_EQ(Stage()->pick, first_pick);
    EXPECT_EQ(LogCount("from its last action"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StageProgressTest,
    ::testing::Values(
        // Taps on the world at a moment when nothing answers them: what comes back is the
        // start, its random choice among it.
        ProgressCase{"TheStartsRandomChoice", false, {"Thing"}},
        ProgressCase{"ATimedSequenceCutShortHasRunToItsEnd", false, {"Thing", "A"}},
        ProgressCase{"ACarriedItemUsedIsNotGivenAgain", true, {"ItemBox00", "Thing"}},
        ProgressCase{"AnOpenCloseUpAndASelectedItem", true, {"ItemBox00", "A"}}),
    [](const ::testing::TestParamInfo<ProgressCase>& info) { return info.param.name; });

TEST_F(StageProgressTest, TheCarriedItemComesBackOnceWhenItWasNotUsed) {
    platform::Settings::App().SetString("item_knife", "get");
    Start();
    Play({"ItemBox00"});
    KillAndRestart();
    Continue();
    ASSERT_TRUE(Stage());
    EXPECT_EQ(std::count(Stage()->item->box_state.begin(), Stage()->item->box_state.end(),
                         "item_knife_01"),
              1);
    EXPECT_EQ(Stage()->item->item_state, "item_knife_01_use");
}

TEST_F(StageProgressTest, AStageThatIsNotContinuedStartsAfreshAndReplacesWhatWasKept) {
    Start();
    Play({"A"});
    StepSeconds(4);
    ASSERT_EQ(Stage()->lamp_flg, 10);
    KillAndRestart();
    Start();  // not asked to continue
    EXPECT_EQ(Stage()->lamp_flg, 0);
    EXPECT_EQ(game::StageProgress::ContinuableStage(), std::nullopt);  // nothing done in it yet
}

TEST_F(StageProgressTest, TheKeptFramesStayAFewKeysHoweverLongTheStageIsPlayed) {
    Start();
    for (int i = 0; i < 3 * game::StageProgress::MAX_PARTS; ++i)
        ASSERT_NO_FATAL_FAILURE(Tap("Thing"));
    int parts = 0;
    for (const auto& e : platform::Settings::App().List())
        parts += e.key.rfind("stage_progress.", 0) == 0 && e.key != "stage_progress.kept";
    EXPECT_LE(parts, game::StageProgress::MAX_PARTS);
    const std::string before = Digest(*engine);
    KillAndRestart();
    Continue();
    EXPECT_EQ(LogCount("cannot be continued"), 0);
    EXPECT_NE(Digest(*engine), "no stage");
}

TEST(StageProgressKept, TheHeaderReadsBackAndRefusesWhatIsNotOne) {
    using game::StageProgress;
    const StageProgress::Kept kept{"1.2.3", "Stage04", 77, 12};
    StageProgress::Kept back;
    std::string error;
    ASSERT_TRUE(StageProgress::ParseKept(StageProgress::FormatKept(kept), back, error)) << error;
    EXPECT_EQ(back.game_version, "1.2.3");
    EXPECT_EQ(back.scene, "Stage04");
    EXPECT_EQ(back.seed, 77u);
    EXPECT_EQ(back.parts, 12);
    for (const char* bad : {"", "stage-progress 2\n", "stage-progress 1\ngame \"1\"\n",
                            "stage-progress 1\ngame \"1\"\nscene \"S\"\nseed -1\nparts 1\n",
                            "stage-progress 1\ngame \"1\"\nscene \"S\"\nseed 1\nparts 999\n"})
        EXPECT_FALSE(StageProgress::ParseKept(bad, back, error)) << bad;
}

}  // namespace
}  // namespace framework_test
