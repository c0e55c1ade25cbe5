// What the stage framework does for the player around the puzzles: the settings panel and the
// settings it stores, the text speed, the story so far, lines read and fast-forward, the
// tappable spots and the remarks of a tap that does nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "ads/AdBanner.h"
#include "ads/InHouseCards.h"
#include "game/FrameworkFixture.h"
#include "game/framework/BtnManager.h"
#include "game/framework/ItemManager.h"
#include "game/framework/PlayerSettings.h"
#include "game/framework/ScreenManager.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_History.h"
#include "game/framework/UI_Settings.h"
#include "game/framework/UI_Text.h"
#include "game/framework/UI_Toolbar.h"
#include "game/framework/UpscreenManager.h"
#include "platform/core/Config.h"
#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/KeyShortcuts.h"
#include "platform/scene/UIButton.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/AudioKit.h"
#include "storage/Prefs.h"

using framework_test::FrameworkFixture;
using game::PlayerSettings;
using game::SpotDisplay;
using game::TextSpeed;
using game::UI_Settings;
using platform::GameObject;
using storage::PrefKeys;
using storage::Prefs;

namespace {

// Helpers shared by the suites below. All but Key() look things up in the live stage, so
// LoadStage() or Load() has to come first.
class PlayerComfortTest : public FrameworkFixture {
protected:
    // The app config outlives a single test, so a "held" left behind would make the next test skim
    // its text. Clearing it here rather than at the end of a test also covers a test that stopped
    // early at a failed ASSERT.
    void TearDown() override {
        platform::Config::App().Set("text.fast_forward", "");
        FrameworkFixture::TearDown();
    }
    UI_Settings* Settings() { return Part<UI_Settings>("UI/Settings"); }
    // Presses the shortcut and runs one step, so the next line of a test already sees its effect.
    void Key(const char* key) {
        platform::KeyShortcuts::Press(*engine, key);
        Step();
    }
    std::string Shown() { return Gm()->ui->text->text_labels->text; }
    // Sorted, so a comparison does not depend on the order in which TappableSpots() lists the
    // objects.
    std::vector<std::string> SpotNames() {
        std::vector<std::string> names;
        for (GameObject* o : Gm()->TappableSpots()) names.push_back(o->Name());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Counts the outlines now on the spots layer. Children already flagged as destroyed are left
    // out, so a mark that is being taken down does not count as shown.
    int SpotMarks() {
        GameObject* layer = Obj("UI/Spots");
        int n = 0;
        for (auto& child : layer->Children()) n += !child->IsDestroyed();
        return n;
    }
};

// --- Settings ---------------------------------------------------------------------------------

struct ChangeCase {
    const char* name;
    UI_Settings::Row row;
    int delta;
    // May be null: the row then starts from the value the loaded stage has. It runs after
    // LoadStage(), so what it stores is the value Change() starts from.
    std::function<void()> before;
    // Must be set, as the test calls it without checking; an empty std::function would throw.
    std::function<bool()> after;
};

class SettingsChange : public PlayerComfortTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(SettingsChange, StoresTheValueInItsRange) {
    LoadStage();
    const ChangeCase& c = GetParam();
    if (c.before) c.before();
    Settings()->Change(c.row, c.delta);
    EXPECT_TRUE(c.after());
}

// Volumes stop at their ends while the choice rows go round. MusicDown has no setup and expects
// one step of a tenth from full, 1.0 to 0.9. A step down from 0 stays at 0 and a step up from full
// stays at 1, but Instant plus one is Slow, and Off minus one is OnArrival.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsChange,
    testing::Values(ChangeCase{"MusicDown", UI_Settings::MUSIC, -1, nullptr,
                               [] { return Prefs::Get(PrefKeys::MUSIC_VOLUME) == 0.9f; }},
                    ChangeCase{"MusicStopsAtSilence", UI_Settings::MUSIC, -1,
                               [] { PlayerSettings::SetMusicVolume(0); },
                               [] { return Prefs::Get(PrefKeys::MUSIC_VOLUME) == 0.0f; }},
                    ChangeCase{"EffectsStopAtFull", UI_Settings::EFFECTS, 1, nullptr,
                               [] { return Prefs::Get(PrefKeys::EFFECTS_VOLUME) == 1.0f; }},
                    ChangeCase{"SpeedWrapsFromInstantToSlow", UI_Settings::TEXT_SPEED, 1,
                               [] { PlayerSettings::SetTextSpeed(TextSpeed::Instant); },
                               [] { return PlayerSettings::GetTextSpeed() == TextSpeed::Slow; }},
                    ChangeCase{
                        "SpotsWrapFromOffToEveryView", UI_Settings::SPOTS, -1,
                        [] { PlayerSettings::SetSpotDisplay(SpotDisplay::Off); },
                        [] { return PlayerSettings::GetSpotDisplay() == SpotDisplay::OnArrival; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Walks the whole path by keys alone: M opens the menu, S the settings, the arrows pick a row and
// change it, and Escape goes back one level. The focus starts on the music row, so one Down
// reaches the effects.
TEST_F(PlayerComfortTest, TheSettingsPanelIsKeyboardReachableFromTheMenuAndAppliesAtOnce) {
    LoadStage();
    platform::AudioKit& audio = engine->Audio();
    Key("M");
    ASSERT_TRUE(Active("Menu"));
    Key("S");
    ASSERT_TRUE(Settings()->IsOpen());
    EXPECT_EQ(Settings()->values[UI_Settings::MUSIC]->text, "100%");
    // Under the panel the arrows belong to it, not to the move buttons or anything else.
    Key("Down");
    // Two steps of a tenth take the effects from 1.0 to 0.8. The value is then checked in three
    // places: the stored preference, the running audio and the text on the panel, since a change
    // has to reach all of them without the panel being closed.
    Key("Left");
    Key("Left");
    EXPECT_FLOAT_EQ(Prefs::Get(PrefKeys::EFFECTS_VOLUME), 0.8f);
    EXPECT_FLOAT_EQ(audio.GetPlayerVolume(platform::PlayerVolume::Effects), 0.8f);
    EXPECT_EQ(Settings()->values[UI_Settings::EFFECTS]->text, "80%");
    EXPECT_TRUE(Settings()->focus[UI_Settings::EFFECTS]->ActiveSelf());
    EXPECT_FALSE(Settings()->focus[UI_Settings::MUSIC]->ActiveSelf());
    // Nothing set a speed before, so one step right from the default has to land on Fast.
    Key("Down");
    Key("Right");
    EXPECT_EQ(PlayerSettings::GetTextSpeed(), TextSpeed::Fast);
    EXPECT_EQ(Settings()->values[UI_Settings::TEXT_SPEED]->text, "Fast");
    EXPECT_EQ(Gm()->screen->now_screen, 0) << "no move under the panel";
    // Escape closes only the topmost panel; if it closed both, the menu check below would fail.
    Key("Escape");
    EXPECT_FALSE(Settings()->IsOpen());
    EXPECT_TRUE(Active("Menu")) << "back to the menu it was opened from";
}

// Needs no stage: the preferences are applied to a kit of its own. The player's volume and the
// game's category volume are two separate values, and applying the first must leave the second
// alone.
TEST_F(PlayerComfortTest, StoredVolumesAreAppliedAtStartOverWhatTheGameSets) {
    PlayerSettings::SetMusicVolume(0.3f);
    PlayerSettings::SetEffectsVolume(0.6f);
    platform::AudioKit kit;
    // Set before ApplyAudio(), so the last check would catch a player volume of 0.6 written over
    // the game's 0.5.
    kit.SetCategoryVolume("SE", 0.5f);  // an ending's lowered effects
    PlayerSettings::ApplyAudio(kit);
    EXPECT_FLOAT_EQ(kit.GetPlayerVolume(platform::PlayerVolume::Music), 0.3f);
    EXPECT_FLOAT_EQ(kit.GetPlayerVolume(platform::PlayerVolume::Effects), 0.6f);
    EXPECT_FLOAT_EQ(kit.CategoryVolume("SE"), 0.5f);
}

// --- Text speed -------------------------------------------------------------------------------

struct SpeedCase {
    TextSpeed speed;
    // Both bounds are inclusive.
    int min_frames, max_frames;  // frames until a 30-character line is complete
};

class TextSpeeds : public PlayerComfortTest, public testing::WithParamInterface<SpeedCase> {};

// The speed is stored after the stage is loaded and before the line starts, so the text has to
// pick it up without a reload. Frames are counted until the line reports itself complete.
TEST_P(TextSpeeds, ScaleTheWritingAndInstantShowsTheLineAtOnce) {
    LoadStage();
    PlayerSettings::SetTextSpeed(GetParam().speed);
    AddTextEvent("Long", {"abcdefghij abcdefghij abcdefgh", "End"});
    Gm()->UpscreenShow("A", "soundoff");
    Gm()->TextShow("Long", 0);
    int frames = 0;
    // The cap of 300 keeps a line that never completes from hanging the run; it then fails the
    // upper bound, the largest of which is 60.
    while (!Gm()->ui->text->text_completed && frames < 300) {
        Step();
        ++frames;
    }
    EXPECT_GE(frames, GetParam().min_frames);
    EXPECT_LE(frames, GetParam().max_frames);
    EXPECT_EQ(Shown(), "abcdefghij abcdefghij abcdefgh");
}

// The four ranges do not overlap (0-2, 5-12, 17-24, 40-60), so a speed that behaves like its
// neighbour fails. PlayerSettings::Name() also supplies the test names, so it may return only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Speeds, TextSpeeds,
    testing::Values(SpeedCase{TextSpeed::Slow, 40, 60}, SpeedCase{TextSpeed::Normal, 17, 24},
                    SpeedCase{TextSpeed::Fast, 5, 12}, SpeedCase{TextSpeed::Instant, 0, 2}),
    [](const auto& info) { return std::string(PlayerSettings::Name(info.param.speed)); });

// --- The story so far -------------------------------------------------------------------------

TEST_F(PlayerComfortTest, TheHistoryHoldsEachLineShownOnceWithItsSpeaker) {
    LoadStage();
    auto* panel = Part<game::UI_History>("UI/History");
    // Opened before any line was shown, the panel has to say so with its EMPTY text rather than
    // stay blank.
    Gm()->HistoryShow();
    EXPECT_EQ(panel->label->text, game::UI_History::EMPTY);
    panel->Close();

    AddTextEvent("Talk", {"One.", "Two.", "End"});
    // Index 1 is "Two.". The speaker is set on the event just added and before TextShow(), so the
    // line already has it when it enters the history.
    events.back()->parameters[1].character = game::SelectCharacter::Girl;
    Gm()->UpscreenShow("A", "soundoff");
    Gm()->TextShow("Talk", 0);
    // Two steps only start the writing, which is why the first tap completes the line instead of
    // moving on.
    Step(2);
    TapObject("BtnTap");  // completes "One." (a skip is no new line)
    StepSeconds(0.3);
    TapObject("BtnTap");  // "Two.", the girl's
    StepSeconds(0.3);
    // A line without a speaker is kept with an empty name. "One." was both started and completed
    // by a tap, yet it may appear only once.
    const std::vector<game::HistoryLine> expected{{"", "One."}, {"Girl", "Two."}};
    EXPECT_EQ(Gm()->History(), expected);
    Key("Escape");  // nothing to close: the text is still shown
    TapObject("BtnMenuShow");
    Step(2);
    TapObject("BtnHistory");
    Step(2);
    ASSERT_TRUE(panel->IsOpen());
    // Entries are parted by an empty line, and a speaker stands on a line of its own above the
    // words. "One." has no speaker, so no name line comes before it.
    EXPECT_EQ(panel->label->text, "One.\n\nGirl\nTwo.");
    Key("Escape");
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_TRUE(Active("Menu"));
}

// --- Lines read and fast-forward --------------------------------------------------------------

TEST_F(PlayerComfortTest, FastForwardSkimsReadLinesFiresTheirCodesAndStopsAtUnreadOnes) {
    LoadStage();
    AddTextEvent("Talk", {"One.", "Two.", "Three.", "End"});
    // The code sits on the second line, one that the later skim passes over, to prove that
    // skimming does not swallow it.
    events.back()->parameters[1].gimmic = "code_2";
    Gm()->UpscreenShow("A", "soundoff");
    platform::Config::App().Set("text.fast_forward", "held");
    Gm()->TextShow("Talk", 0);
    StepSeconds(0.5);
    EXPECT_EQ(Shown(), "One.") << "nothing read yet: nothing skimmed";
    // The player reads the first two lines on, then leaves the text at the third.
    platform::Config::App().Set("text.fast_forward", "");
    // Half a second was enough to write "One." in full, so this tap reads on to "Two." and the
    // next one to "Three.".
    TapObject("BtnTap");
    StepSeconds(0.3);
    TapObject("BtnTap");
    StepSeconds(0.3);
    EXPECT_EQ(Shown(), "Three.");
    // The record holds inclusive ranges of line indexes. "Three.", index 2, is on screen but
    // missing from it: a line counts as read once the player reads on from it, not when it
    // appears.
    EXPECT_EQ(Prefs::Get(PrefKeys::ReadLines("Stage01", "Talk")), "0-1");
    Gm()->TextClose();

    Gm()->tap_actions = 0;
    // Emptied so that the list holds only what the skim starts, not the lines from the reading by
    // hand above.
    Gm()->started_lines.clear();
    platform::Config::App().Set("text.fast_forward", "held");
    Gm()->TextShow("Talk", 0);
    StepSeconds(0.5);
    EXPECT_EQ(Shown(), "Three.") << "stops at the line not yet read";
    // Each line is finished, then read on from, as by taps: two lines were started.
    std::vector<std::string> started;
    // Entries that test false are dropped. What remains is "Two." with its code and "Three." with
    // none.
    for (const game::TextLineEvent& line : Gm()->started_lines)
        if (line) started.push_back(line.gimmic);
    EXPECT_EQ(started, (std::vector<std::string>{"code_2", ""}))
        << "a skimmed line's code still acts";

    // Read to the end by hand; a later skim ends the text too, and keeps the close-up.
    platform::Config::App().Set("text.fast_forward", "");
    // This tap reads on from "Three.", the last line, so the whole event is now read and nothing
    // is left to stop the next skim.
    TapObject("BtnTap");
    Step(2);
    Gm()->TextShow("Talk", 0);
    platform::Config::App().Set("text.fast_forward", "held");
    StepSeconds(0.5);
    // The text frame is gone, so the skim ran past the last line and closed the text. Close-up A
    // must still be open, with no back action counted.
    EXPECT_FALSE(Gm()->ui->tool->bottom.text_frame->ActiveSelf());
    EXPECT_EQ(Gm()->up_screen->now_up, "A");
    EXPECT_EQ(Gm()->back_actions, 0);
}

TEST_F(PlayerComfortTest, ReadLinesOutliveTheSceneAndADamagedRecordReadsAsUnread) {
    Prefs::Set(PrefKeys::ReadLines("Stage01", "Talk"), "x-3,2,9-1,1-1");
    LoadStage();
    AddTextEvent("Talk", {"One.", "Two.", "Three.", "End"});
    const game::TextEvent* talk = events.back().get();
    EXPECT_FALSE(Gm()->LineRead(talk, 0));
    EXPECT_TRUE(Gm()->LineRead(talk, 1));
    EXPECT_TRUE(Gm()->LineRead(talk, 2));
    // Adding 0 to 1 and 2 closes the gap, so the record is written back as the single range "0-2",
    // without the damaged parts.
    Gm()->MarkRead(talk, 0);
    EXPECT_EQ(Prefs::Get(PrefKeys::ReadLines("Stage01", "Talk")), "0-2");
    LoadStage();  // the stage again
    // The reloaded stage starts without the test's event, so it is added again. The read record is
    // found by stage and event name, not by the event object, and so still applies. The old `talk`
    // pointer must not be used past the reload.
    AddTextEvent("Talk", {"One.", "Two.", "Three.", "End"});
    EXPECT_TRUE(Gm()->LineRead(events.back().get(), 0));
}

// --- Tappable spots ---------------------------------------------------------------------------

TEST_F(PlayerComfortTest, SpotsAreWhatATapReachesAndSomethingAnswers) {
    LoadStage();
    Step();
    // "Thing" answers to nothing; "UnderMenu" lies under the menu button, where a tap never
    // reaches it.
    EXPECT_EQ(SpotNames(), (std::vector<std::string>{"A", "Sc01_Drawer_Close"}));
    // An open close-up replaces the view, so the two spots of the location behind it no longer
    // count.
    Gm()->UpscreenShow("A", "upscreen");
    Step();
    EXPECT_EQ(SpotNames(), std::vector<std::string>{}) << "Up_A answers to nothing either";
    Gm()->UpscreenClose();
    // With the close-up gone the two spots would count again, so an empty list here can only come
    // from event mode.
    Gm()->EventMode(true);
    EXPECT_EQ(SpotNames(), std::vector<std::string>{}) << "the blockers take every tap";
}

// Goes through the ways to show the outlines in turn: the Tab key, the menu button, then the
// arrival in a new view. Between them it waits longer than SPOT_SECONDS, so marks left from one
// step are not counted in the next.
TEST_F(PlayerComfortTest, SpotsAreOutlinedForAMomentByKeyOrMenuUnlessTurnedOff) {
    // In close-up A, a thing the shared table answers.
    LoadStage("Stage01",
              "extend @Upscreen/A { node Sc01_Hint pos=(-2, -2, -0.1) { BoxCollider size=(1, 1, "
              "0.1) } }");
    Step();
    Key("Tab");
    // One mark for each spot of the first view, the same two that SpotNames() lists in the test
    // above.
    EXPECT_EQ(SpotMarks(), 2);
    StepSeconds(game::GameManager::SPOT_SECONDS + 0.2);
    EXPECT_EQ(SpotMarks(), 0);
    TapObject("BtnMenuShow");
    Step(2);
    TapObject("BtnSpots");
    Step();
    EXPECT_FALSE(Active("Menu")) << "the menu makes way for the spots";
    EXPECT_EQ(SpotMarks(), 2);
    StepSeconds(game::GameManager::SPOT_SECONDS + 0.2);
    // With the display off even an explicit key press shows nothing.
    PlayerSettings::SetSpotDisplay(SpotDisplay::Off);
    Key("Tab");
    EXPECT_EQ(SpotMarks(), 0);
    PlayerSettings::SetSpotDisplay(SpotDisplay::OnArrival);
    // No key is pressed from here on: under OnArrival the move itself has to bring up the marks.
    Gm()->LocationMove("0");
    Step();
    EXPECT_EQ(SpotMarks(), 2) << "every new view shows them";
    StepSeconds(game::GameManager::SPOT_SECONDS + 0.2);
    Gm()->UpscreenShow("A", "upscreen");
    Step();
    // Only the Sc01_Hint added to the scene above answers inside close-up A.
    EXPECT_EQ(SpotMarks(), 1) << "a close-up opened is a new view: its one spot";
}

// --- Remarks ----------------------------------------------------------------------------------

struct RemarkCase {
    const char* name;
    // The stage name given to LoadStage(), which decides the rows that can answer the tap.
    const char* scene;
    const char* tapped;
    // Whether the knife is in the player's hand when the tap comes.
    bool item_in_hand;
    const char* says;  // "no use", "later", or "" for no remark
};

class Remarks : public PlayerComfortTest, public testing::WithParamInterface<RemarkCase> {
protected:
    // The kind of remark shown, "" when the label shows none.
    std::string RemarkShown() {
        // Works by comparing the label with the texts of the remarks event itself, so rewording a
        // remark does not break the tests. A stage without that event shows no remark.
        const game::TextEvent* remarks = Gm()->FindTextEvent(game::GameManager::REMARKS_EVENT);
        if (!remarks) return "";
        // Each kind has several wordings, and any of them will do. They stand at every second
        // index: offsets 0, 2 and 4 from REMARK_NO_USE here, 0 and 2 from REMARK_LATER below.
        for (int k = 0; k < 3; ++k)
            if (Shown() == remarks->parameters[game::GameManager::REMARK_NO_USE + 2 * k].text)
                return "no use";
        for (int k = 0; k < 2; ++k)
            if (Shown() == remarks->parameters[game::GameManager::REMARK_LATER + 2 * k].text)
                return "later";
        return "";
    }
};

TEST_P(Remarks, ATapThatDoesNothingSaysSoWhenItCouldHaveDoneSomething) {
    // The microscope is added to the world in all the cases, so the stage, the object tapped and
    // the hand are the only differences between them.
    const RemarkCase& c = GetParam();
    LoadStage(c.scene,
              "extend @World/L0 { node Sc03_Up_Microscope pos=(3, -3, -0.1) { BoxCollider size=(1, "
              "1, 0.1) } }");
    if (c.item_in_hand) Gm()->ItemGet("item_knife_01", true);
    Step();
    TapObject(c.tapped);
    // Long enough for a remark to be written to its end; RemarkShown() compares whole texts and
    // would miss a half-written one.
    StepSeconds(1);
    EXPECT_EQ(RemarkShown(), c.says) << Shown();
}

// The cases work in pairs. "Thing" is tapped with and without the knife, so the remark must come
// from the item. The microscope is tapped in stage 5 and in stage 3, so "later" must come from the
// stage alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, Remarks,
    testing::Values(
        RemarkCase{"ItemOnAThingWithNoUseForIt", "Stage01", "Thing", true, "no use"},
        RemarkCase{"NothingInHandOnAPlainThing", "Stage01", "Thing", false, ""},
        // The microscope's shared row acts up to stage 4 only.
        RemarkCase{"AThingForAnotherStage", "Stage05", "Sc03_Up_Microscope", false, "later"},
        RemarkCase{"AThingForThisStageSaysItsOwn", "Stage03", "Sc03_Up_Microscope", false, ""},
        // A close-up answers for its name: the tap opens it, with no remark.
        RemarkCase{"ItemOnAThingThatOpensACloseUp", "Stage01", "A", true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// --- A row that answers once -----------------------------------------------------------------

namespace framework_test {

// A stage with one row that acts once: "Once" says its line the first time it is tapped.
class OnceManager : public ProbeManager {
    ESCAPE_COMPONENT(OnceManager)
public:
    // 0 until the row has acted, 1 from then on.
    int once = 0;
    // Tells whether a tap on `name` has something to answer it. For "Once" the reply changes from
    // yes to no as soon as Gimmic() has run, so it matters when it is asked.
    bool StageAnswers(std::string_view name) const override { return name == "Once" && once == 0; }
    // The base runs first, so whatever ProbeManager does with a tap still happens. Either object
    // may be null, hence the check before the name is read.
    void Gimmic(GameObject* obj3d, GameObject* obj2d) override {
        ProbeManager::Gimmic(obj3d, obj2d);
        if (obj3d && obj3d->Name() == "Once" && once == 0) {
            // From here StageAnswers() says no for "Once" although the same tap is still being
            // handled: a remark decided after this point would wrongly follow the line.
            once = 1;
            TextShow("OnceLine", 0);
        }
    }
};

// Registered with ProbeManager as its parent type, so the scene text can name it in ProbeManager's
// place and still set the parent's fields, such as ui.
ESCAPE_REGISTER_COMPONENT(OnceManager, ProbeManager) {}

}  // namespace framework_test

namespace {

// The remark is decided on what answered before the tap acted, not after.
TEST_F(PlayerComfortTest, ARowThatActsOnceIsNotFollowedByARemark) {
    std::string world = framework_test::STAGE_WORLD;
    // 12 is the length of "ProbeManager": only the type name is swapped and "ui=@UI" stays. If the
    // text were not found, replace() would throw instead of testing the wrong manager.
    world.replace(world.find("ProbeManager ui=@UI"), 12, "OnceManager");
    world += "extend @World/L0 { node Once pos=(3, -3, -0.1) { BoxCollider size=(1, 1, 0.1) } }";
    Load(world, "Stage01");
    // The scene is loaded from altered text instead of through LoadStage(), so the test itself
    // waits for the manager to start.
    ASSERT_TRUE(StepUntil([this] { return Gm() && Gm()->started; }, 5));
    AddTextEvent("OnceLine", {"Said once.", "End"});
    // With the knife in hand a "no use" remark is possible on both taps, so its absence after the
    // first one means something.
    Gm()->ItemGet("item_knife_01", true);
    Step();
    TapObject("Once");
    StepSeconds(0.5);
    EXPECT_EQ(Shown(), "Said once.");
    // The line is closed and the screen made active again, so that the second tap reaches the
    // object and not the text.
    Gm()->TextClose();
    Gm()->ScreenActive(true);
    TapObject("Once");  // nothing answers it now: the knife in hand has no use here
    StepSeconds(0.5);
    EXPECT_NE(Shown(), "Said once.");
    ASSERT_NE(Gm()->temp_text_deta, nullptr);
    EXPECT_EQ(Gm()->temp_text_deta->event_name, game::GameManager::REMARKS_EVENT);
}

}  // namespace

// --- The rectangle ad over the panels ---------------------------------------------------------

namespace {

// A rectangle held as two corners, with x0 <= x1 and y0 <= y1.
struct UiRect {
    float x0, y0, x1, y1;
    // Strict comparisons, so rectangles that only share an edge do not overlap: with x from 0 to
    // 10 and from 10 to 20, 10 < 10 is false.
    bool Overlaps(const UiRect& o) const {
        return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
};

// The tappable area of an object that has a BoxCollider2D; the caller checks that it does. Two
// opposite corners are enough for an object that is not rotated, and min and max put them back in
// order if the matrix flips an axis.
UiRect ColliderRect(const GameObject& obj) {
    const auto* c = obj.GetComponent<platform::BoxCollider2D>();
    const platform::Vec2 size = c->EffectiveSize();
    const platform::Mat4 m = obj.WorldMatrix();
    platform::Vec3 a = m.TransformPoint({c->center.x - size.x / 2, c->center.y - size.y / 2, 0});
    platform::Vec3 b = m.TransformPoint({c->center.x + size.x / 2, c->center.y + size.y / 2, 0});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The parameter is the height cut off the top of the safe area, in reference pixels of a screen
// 1920 high.
class RectangleOverPanels : public PlayerComfortTest, public testing::WithParamInterface<float> {
protected:
    // Every button of `panel` a tap could press, and the rectangle ad's area.
    void ExpectClear(const char* panel) {
        const std::string unit = ads::AdBanner::Instance()->mrec_bannerAdUnitId;
        // Without an ad on screen there would be nothing to overlap. A failed ASSERT leaves only
        // this helper; the test goes on with the next panel.
        ASSERT_TRUE(platform::AdNetwork::Instance()->IsMRecShown(unit)) << panel;
        platform::Rect r = platform::AdNetwork::Instance()->MRecRect(unit);
        const UiRect ad{r.x, r.y, r.x + r.w, r.y + r.h};
        int buttons = 0;
        // A std::function, so that it can call itself for the children. A hidden object ends the
        // walk for its whole subtree, as nothing below it can be tapped.
        std::function<void(GameObject&)> visit = [&](GameObject& o) {
            if (!o.ActiveInHierarchy()) return;
            if (o.GetComponent<platform::UIButton>() && o.GetComponent<platform::BoxCollider2D>()) {
                ++buttons;
                EXPECT_FALSE(ad.Overlaps(ColliderRect(o)))
                    << o.Name() << " of " << panel << " lies under the rectangle ad (inset "
                    << GetParam() << ")";
            }
            for (auto& child : o.Children()) visit(*child);
        };
        visit(*Obj(std::string("UI/") + panel));
        // Guards against an empty pass: a panel in which no button was found would otherwise look
        // clear.
        EXPECT_GT(buttons, 0) << panel;
    }
};

TEST_P(RectangleOverPanels, NeverCoversTheButtonsOfTheMenuOrTheHintPanel) {
    LoadStage();
    platform::Rect safe = engine->SafeArea();
    // At a safe height of 960, for instance, an inset of 90 becomes 45.
    const float inset = GetParam() * safe.h / 1920;  // reference pixels to screen pixels
    // The top moves down by as much as the height shrinks, so the lower edge stays where it was.
    // This is done before a panel opens, so both panel and ad are laid out within the new area.
    engine->SetSafeArea({safe.x, safe.y + inset, safe.w, safe.h - inset});
    TapObject("BtnMenuShow");
    Step(3);
    ExpectClear("Menu");
    TapObject("BtnSettings");
    Step(3);
    ExpectClear("Settings");
    // Closes the settings only; the menu below them has the history button needed next.
    Key("Escape");
    TapObject("BtnHistory");
    Step(3);
    ExpectClear("History");
    TapObject("BtnHistoryClose");
    TapObject("BtnMenuClose");
    Step(3);
    TapObject("BtnHintMenuShow");
    Step(3);
    // Picks the tab explicitly, so the buttons checked do not depend on which one the panel opens
    // with.
    Gm()->HintTabChange(0);
    ExpectClear("Hint");
}

// No inset, a notch, a deep cut-out.
INSTANTIATE_TEST_SUITE_P(Insets, RectangleOverPanels, testing::Values(0.0f, 90.0f, 240.0f));

}  // namespace

namespace {

// Pictures the code names rather than a scene, so the asset check cannot see them.
TEST(ComfortSprites, EveryPictureTheCodeNamesIsPacked) {
    // Only the names in this list are looked up, so a picture newly named in code has to be added
    // here too. The names carry no extension; the files are looked for as .svg in the source tree.
    for (const char* name : {"spot_corner", "webview_card", "ad_cta", "ad_banner", "ad_mrec",
                             "ad_video", "ad_close", ads::InHouseCards::DEFAULT_PICTURE})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ESCAPE_SOURCE_DIR) /
                                            "assets/sprites" / (std::string(name) + ".svg")))
            << name;
}

}  // namespace
