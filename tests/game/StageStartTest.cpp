// The start every stage shares, in each form a stage gives it: its items at the start, music
// and ambience, the banner, the opening close-up and text or none, and the last step; and a
// scene that is no stage, which runs the base start alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "ads/AdBanner.h"
#include "game/FrameworkFixture.h"
#include "game/framework/ItemManager.h"
#include "game/framework/ScreenManager.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Fade.h"
#include "game/framework/UI_Toolbar.h"
#include "game/framework/UpscreenManager.h"
#include "platform/core/StringUtil.h"
#include "platform/scene/Engine.h"
#include "platform/scene/UISprite.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/AudioKit.h"
#include "storage/Prefs.h"

using framework_test::FrameworkFixture;
using game::StageOpening;
using platform::GameObject;

namespace {

float AlphaOf(GameObject* obj) {
    auto* sprite = obj ? obj->GetComponent<platform::UISprite>() : nullptr;
    return sprite ? sprite->Alpha() : -1;
}

// A stage controller whose opening the test sets, and which records its two hooks. Its hook for
// the items at the start adds the knife when the stored key says it was carried in, as a stage
// that restores carried items does.
class OpeningProbe : public game::GameManager {
    ESCAPE_COMPONENT(OpeningProbe)
public:
    static inline std::optional<StageOpening> next;

    struct Step {
        std::string hook;
        double time = 0;
        std::string music;   // the music playing then
        float cover = 0;     // the black cover's alpha then
        std::string text;    // "Event:line" shown then
        bool hints = false;  // the hint texts were loaded by then
    };
    std::vector<Step> steps;

    std::optional<StageOpening> Opening() const override { return next; }
    void GiveStartItems() override {
        GameManager::GiveStartItems();
        if (storage::Prefs::Get(storage::PrefKeys::ITEM_KNIFE) == "get")
            ItemGet("item_knife_01", false);
        Record("items");
    }
    void StageOpened() override { Record("opened"); }

    std::string Shown() const {
        return temp_text_deta ? temp_text_deta->event_name + ":" + std::to_string(text_pointer)
                              : "";
    }

private:
    void Record(const char* hook) {
        steps.push_back({hook, GetEngine().Time().time, GetEngine().Audio().CurrentMusic(),
                         AlphaOf(ui->top_fade->game_object()), Shown(), !hint_dl.empty()});
    }
};

ESCAPE_REGISTER_COMPONENT(OpeningProbe, game::GameManager) {}

struct StartCase {
    const char* name;
    std::optional<StageOpening> opening;
    bool knife_carried;  // the stored key of a carried knife
    // What the start leaves:
    const char* music;
    const char* ambience;
    std::vector<std::string> items;  // held, none selected
    bool banner;
    const char* closeup;
    const char* text;  // "Event:line", "" for none
    bool move_buttons;

    friend void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
};

StageOpening MakeOpening(std::vector<std::string> items, std::string music, std::string ambience,
                         bool banner, std::string closeup, std::string text, int line = 0) {
    StageOpening o;
    o.start_items = std::move(items);
    o.music = std::move(music);
    o.ambience = std::move(ambience);
    o.banner = banner;
    o.closeup = std::move(closeup);
    o.text = std::move(text);
    o.text_line = line;
    return o;
}

}  // namespace

class StageStart : public FrameworkFixture, public ::testing::WithParamInterface<StartCase> {
protected:
    OpeningProbe* Probe() const {
        return dynamic_cast<OpeningProbe*>(game::GameManager::Instance());
    }
};

TEST_P(StageStart, RunsTheSharedStepsInOrderWithTheStagesOwn) {
    const StartCase& c = GetParam();
    if (c.knife_carried) storage::Prefs::Set(storage::PrefKeys::ITEM_KNIFE, "get");
    OpeningProbe::next = c.opening;
    std::string world = framework_test::STAGE_WORLD;
    world = platform::ReplaceAll(world, "ProbeManager", "OpeningProbe");
    Load(world, "Stage01");
    ads::AdBanner::Instance();  // its start creates the banner hidden
    AddTextEvent("Intro_01", {"Opening line.", "Second line.", "End"});
    AddTextEvent("Intro", {"Another opening.", "End"});
    OpeningProbe* gm = Probe();
    ASSERT_NE(gm, nullptr);
    Step();
    game::UI_Toolbar* tool = gm->ui->tool;
    GameObject* cover = gm->ui->top_fade->game_object();
    // Created under the black cover, with a stage's bars made transparent at once.
    EXPECT_FLOAT_EQ(AlphaOf(cover), 1);
    if (c.opening) {
        EXPECT_FLOAT_EQ(AlphaOf(tool->top.obj), 0);
    }

    StepSeconds(8);
    auto& audio = engine->Audio();
    if (!c.opening) {
        // The base start alone: the cover and the location blocker stay for the scene's own.
        EXPECT_TRUE(gm->steps.empty());
        EXPECT_FLOAT_EQ(AlphaOf(cover), 1);
        EXPECT_TRUE(gm->screen->blocker->ActiveSelf());
        EXPECT_EQ(audio.CurrentMusic(), "");
        EXPECT_NE(gm->hint_dl, "");
        return;
    }
    ASSERT_EQ(gm->steps.size(), 2u);
    const OpeningProbe::Step& items = gm->steps[0];
    const OpeningProbe::Step& opened = gm->steps[1];
    EXPECT_EQ(items.hook, "items");
    EXPECT_TRUE(items.hints);    // after the base start
    EXPECT_EQ(items.music, "");  // before the music
    EXPECT_FLOAT_EQ(items.cover, 1);
    EXPECT_EQ(opened.hook, "opened");
    EXPECT_EQ(opened.text, c.text);  // after the opening text started
    // The cover's 2 s and the bars' 1 s lie between the music and the last step.
    EXPECT_NEAR(opened.time - items.time, 3.0, 2.5 / 60);
    EXPECT_EQ(opened.music, c.music);

    EXPECT_EQ(audio.CurrentMusic(), c.music);
    for (const char* loop : {"bgs_forest", "bgs_river", "bgs_cave2"})
        EXPECT_EQ(audio.IsPlaying(loop), std::string(c.ambience) == loop) << loop;
    for (const char* name : {"item_knife_01", "item_gear_01"}) {
        const bool given = std::find(c.items.begin(), c.items.end(), name) != c.items.end();
        EXPECT_EQ(gm->item->ItemHaving(name), given) << name;
        EXPECT_FALSE(gm->Selected(name)) << name;  // given silently
    }
    EXPECT_FALSE(audio.IsPlaying("item_get"));
    EXPECT_FLOAT_EQ(AlphaOf(cover), 0);
    EXPECT_FLOAT_EQ(AlphaOf(tool->top.obj), 1);
    EXPECT_FLOAT_EQ(AlphaOf(tool->bottom.obj), 1);
    EXPECT_TRUE(tool->top.obj->ActiveSelf());
    EXPECT_EQ(platform::AdNetwork::Instance()->IsBannerShown(ads_test::BANNER_UNIT), c.banner);
    EXPECT_EQ(gm->up_screen->now_up, c.closeup);
    EXPECT_EQ(gm->Shown(), c.text);
    EXPECT_EQ(tool->move.obj->ActiveSelf(), c.move_buttons);
    EXPECT_EQ(tool->action.obj->ActiveSelf(), *c.text != '\0');
    // Both blockers cleared; a close-up opened after that sets the location blocker again.
    EXPECT_EQ(gm->screen->blocker->ActiveSelf(), *c.closeup != '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Forms, StageStart,
    ::testing::Values(
        // Stage 1: music, the empty close-up and the opening text.
        StartCase{"MusicCloseUpAndText",
                  MakeOpening({}, "stage", "", true, "TextUp", "Intro_01"),
                  false,
                  "stage",
                  "",
                  {},
                  true,
                  "TextUp",
                  "Intro_01:0",
                  false},
        // Stage 2: carried items restored from stored keys, with the forest's ambience.
        StartCase{"CarriedItemsAndAmbience",
                  MakeOpening({}, "stage", "bgs_forest", true, "A", "Intro_01", 1),
                  true,
                  "stage",
                  "bgs_forest",
                  {"item_knife_01"},
                  true,
                  "A",
                  "Intro_01:1",
                  false},
        // Stage 6: an item handed over at the start, no ambience.
        StartCase{"ItemAtStartWithoutAmbience",
                  MakeOpening({"item_gear_01"}, "stage", "", true, "B", "Intro_01"),
                  false,
                  "stage",
                  "",
                  {"item_gear_01"},
                  true,
                  "B",
                  "Intro_01:0",
                  false},
        // Stage 7: both, and an opening text of another name.
        StartCase{"ItemAtStartAndAmbience",
                  MakeOpening({"item_gear_01"}, "stage", "bgs_cave2", true, "TextUp", "Intro"),
                  true,
                  "stage",
                  "bgs_cave2",
                  {"item_gear_01", "item_knife_01"},
                  true,
                  "TextUp",
                  "Intro:0",
                  false},
        // The test stage: no music, no banner, no text: the move buttons at once.
        StartCase{"NoMusicBannerOrText",
                  MakeOpening({}, "", "", false, "", ""),
                  false,
                  "",
                  "",
                  {},
                  false,
                  "",
                  "",
                  true},
        // A scene that is no stage.
        StartCase{"NoOpening", std::nullopt, false, "", "", {}, false, "", "", false}),
    [](const auto& info) { return std::string(info.param.name); });
