/*
 * Plays short scripts through ScriptRunner on a live engine and checks the exit code, the printed
 * output and the settings the taps leave behind. ClickProbe is the witness: a press on its object
 * becomes a log line and a stored count that a script can expect. A test gets its world from a
 * script's scene command or from inline text given to Load, then calls Run and reads Output. World
 * and settings last from one Run to the next within a test, so a second script can check what the
 * first one did, while the output is kept for the latest run alone.
 */
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/headless/ScriptRunner.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/UILabel.h"
#include "platform/sdl/SoftwareRenderer.h"
#include "support/EngineFixture.h"

using namespace platform;

namespace {

// Counts taps into a stored setting and can show its object, so scripts have something to see.
class ClickProbe : public Component {
    ESCAPE_COMPONENT(ClickProbe)
public:
    // The count goes into the settings, not into a member, because `expect setting` can read it
    // there. A missing key reads as 0, so the first press stores 1 and the second 2; an unpressed
    // object has no key at all, which `expect no-setting` depends on.
    void OnPointerDown(const PointerEvent&) override {
        Log::Info("ClickProbe " + game_object()->Name() + " pressed");
        std::string key = "taps_" + game_object()->Name();
        Settings::App().SetInt(key, Settings::App().GetInt(key, 0) + 1);
    }
    void Show() { game_object()->SetActive(true); }
};
ESCAPE_REGISTER_COMPONENT(ClickProbe, Component) {
    // Reflection knows the method by this text, which does not follow if the C++ method is
    // renamed.
    type.Method("Show", &ClickProbe::Show);
}

}  // namespace

class ScriptRunnerTest : public testing_support::EngineFixture {
protected:
    // The paths are set after the base SetUp, so they are the ones in force in the test body
    // whatever the base chose.
    void SetUp() override {
        EngineFixture::SetUp();
        Paths::SetAssetsDir(std::filesystem::path(ESCAPE_SOURCE_DIR) / "tests/fixtures/assets");
        // The process id keeps test processes that run side by side out of each other's data.
        // Tests within one process share the path, hence the removal before and after each.
        data_ = std::filesystem::temp_directory_path() /
                ("escape-runner-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data_);
        Paths::SetDataDir(data_);
    }
    // The base goes first, so whatever it may still write while closing is deleted too.
    void TearDown() override {
        EngineFixture::TearDown();
        std::filesystem::remove_all(data_);
    }
    // Returns the runner's exit code, 0 for a pass and 1 for a failure. Hooks and runner are new
    // on each call but the engine is not. The name "test.play" is what messages put before the
    // line number, as in "test.play:2:".
    int Run(const std::string& script) {
        out_.str("");
        ScriptRunner::Hooks hooks;
        // A missing object or a missing UILabel gives an empty string, which the runner takes as
        // no dialogue shown.
        hooks.dialogue = [](Engine& e) {
            GameObject* label = e.Find("Label");
            auto* l = label ? label->GetComponent<UILabel>() : nullptr;
            return l ? l->PlainText() : std::string();
        };
        hooks.screenshot = [](Engine& e, const std::string& path, int w, int h,
                              std::string& error) { return SaveScreenshot(e, path, w, h, error); };
        ScriptRunner runner(*engine, hooks, out_);
        return runner.RunText(script, "test.play");
    }
    std::string Output() const { return out_.str(); }

    std::filesystem::path data_;
    std::ostringstream out_;
};

TEST_F(ScriptRunnerTest, APlayerScriptPasses) {
    EXPECT_EQ(Run(R"(
# comments and blank lines are fine

scene Room
expect scene Room
expect active Panel false
tap Button
expect active Panel true
tap Door
tap Door
expect setting taps_Door 2
expect no-setting taps_Blocker
expect log "ClickProbe Door pressed"
expect dialogue "Hello there"
run 0.5
)"),
              0)
        << Output();
}

// A tap aims where a player would: it fails, naming what is in the way, wherever the real
// dispatch would give the tap to something else or to nothing, and then nothing is tapped.
TEST_F(ScriptRunnerTest, ATapFailsWhereAPlayerCouldNotTapTheObject) {
    struct Case {
        const char* what;
        const char* setup;  // nodes added to a world with the door in front of the camera
        const char* message;
    };
    // A world unit is 100 pixels here and screen y runs downwards, so the door at (0, 2) lands at
    // (540, 960 - 200) = (540, 760) and spans 390 to 690 by 610 to 910. The blocker at z -1 stands
    // between the camera at -10 and the door at 0. The close-up at x 30 lands at 540 + 3000, far
    // off to the right.
    const Case cases[] = {
        {"a world blocker in front of it",
         "node Blocker pos=(0, 2, -1) { BoxCollider size=(10.8, 19.2, 0.1)  ClickProbe }",
         "'Door' cannot be reached by a tap: at (540, 760) it is covered by 'Blocker'"},
        {"a UI panel over it",
         "node UI layer=ui { node Cover pos=(0, 200, 0) { UISprite width=1080 height=1920 "
         " BoxCollider2D  ClickProbe } }",
         "it is covered by 'Cover'"},
        {"a close-up that is not shown (off to the side)",
         "node CloseUp pos=(30, 0, -2) { node Door pos=(0, 2, 0) { BoxCollider size=(3, 3, "
         "0.1)  ClickProbe } }",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(std::string(R"(node "Main Camera" pos=(0, 0, -10) { Camera kind=main }
node World { node Door pos=(0, 2, 0) { BoxCollider size=(3, 3, 0.1)  ClickProbe } }
)") + c.setup);
        // An empty message marks the case where the tap must succeed. It stands last because it
        // writes taps_Door, which the cases before it require to be absent.
        if (std::string(c.message).empty()) {
            // The door in view is tapped; its namesake off screen is no reason to fail.
            EXPECT_EQ(Run("tap Door\nexpect setting taps_Door 1\n"), 0) << Output();
            continue;
        }
        EXPECT_EQ(Run("tap Door\n"), 1);
        EXPECT_NE(Output().find(c.message), std::string::npos) << Output();
        // Neither the door nor what covers it may have taken the press. This comes after the
        // message check because a new Run clears the output.
        EXPECT_EQ(Run("expect no-setting taps_Door\nexpect no-setting taps_Blocker\n"
                      "expect no-setting taps_Cover\n"),
                  0)
            << Output();
    }
}

TEST_F(ScriptRunnerTest, ATapNamesWhyTheObjectIsOutOfReach) {
    struct Case {
        const char* door;  // the door node
        const char* message;
    };
    // At x 20 the door's centre is 540 + 2000 = 2540 and its left edge 2390, well past the 1080
    // width.
    const Case cases[] = {
        {"node Door pos=(20, 2, 0) { BoxCollider size=(3, 3, 0.1)  ClickProbe }",
         "'Door' is off screen: its collider is centred at (2540, 760), outside the 1080x1920 "
         "screen"},
        {"node Door pos=(0, 2, 0) { BoxCollider size=(3, 3, 0.1) enabled=false  ClickProbe }",
         "'Door' cannot be tapped: its collider is switched off"},
        {"node Door pos=(0, 2, 0) { ClickProbe }", "the active object 'Door' has no collider"},
        // Behind the camera the ray cannot meet it.
        {"node Door pos=(0, 2, -20) { BoxCollider size=(3, 3, 0.1)  ClickProbe }",
         "at (540, 760) it takes no tap (nothing is hit there)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.door);
        Load(std::string("node \"Main Camera\" pos=(0, 0, -10) { Camera kind=main }\n") + c.door);
        EXPECT_EQ(Run("tap Door\n"), 1);
        EXPECT_NE(Output().find(c.message), std::string::npos) << Output();
        EXPECT_EQ(Run("expect no-setting taps_Door\n"), 0) << Output();
    }
}

// The door spans y 610 to 910 and the button, centred at 960 - 100 = 860 and 300 high, spans 710
// to 1010. The door's centre at 760 is therefore covered, and the tap has to find the strip from
// 610 to 710.
TEST_F(ScriptRunnerTest, APartlyCoveredObjectIsTappedWhereItShows) {
    // A button over the door's centre; the door's top shows above it.
    Load(R"(node "Main Camera" pos=(0, 0, -10) { Camera kind=main }
node World { node Door pos=(0, 2, 0) { BoxCollider size=(3, 3, 0.1)  ClickProbe } }
node UI layer=ui { node Over pos=(0, 100, 0) { UISprite width=400 height=300  BoxCollider2D
    ClickProbe } }
)");
    EXPECT_EQ(Run("tap Door\nexpect setting taps_Door 1\nexpect no-setting taps_Over\n"), 0)
        << Output();
    // taps_Door still at 1 from the first script shows that this tap went to the button and not
    // through it.
    EXPECT_EQ(Run("tap Over\nexpect setting taps_Over 1\nexpect setting taps_Door 1\n"), 0)
        << Output();
}

TEST_F(ScriptRunnerTest, AnEmptyDialogueMeansNoTextIsShown) {
    ASSERT_EQ(Run("scene Room\n"), 0);
    EXPECT_EQ(Run("expect dialogue \"\"\n"), 1);
    EXPECT_NE(Output().find("expected no dialogue, shown \"Hello there\""), std::string::npos)
        << Output();
    // The label is hidden on the engine directly; the scene loaded by the first Run is still there
    // for the next scripts.
    Obj("Label")->SetActive(false);
    EXPECT_EQ(Run("expect dialogue \"\"\n"), 0) << Output();
    EXPECT_EQ(Run("expect dialogue Hello\n"), 1);
}

// The bad line is the fourth, after three sound ones. Had lines been played as they were read, the
// tap on the second would have left taps_Door behind.
TEST_F(ScriptRunnerTest, TheWholeScriptIsReadBeforeAnythingIsPlayed) {
    EXPECT_EQ(Run("scene Room\ntap Door\nrun 1\nexpect active Door maybe\n"), 1);
    EXPECT_NE(Output().find("test.play:4: expect active Door maybe\n    expect active takes "
                            "true or false"),
              std::string::npos)
        << Output();
    EXPECT_EQ(Run("expect no-setting taps_Door\n"), 0) << Output();
}

TEST_F(ScriptRunnerTest, FailuresNameTheLineTheExpectationAndWhatWasFound) {
    struct Case {
        const char* script;
        const char* message;
    };
    // Scripts that fail in play stand beside ones that cannot be read. The case that finds
    // taps_Door absent must stay ahead of the one that taps Door. Words such as nan, inf and 1e9
    // pass as numbers in the standard C conversions, so the range has to refuse them, and nan
    // compares false with both bounds. Sizes are probed just outside 1 to 8192, with 0 and 8193.
    const Case cases[] = {
        {"scene Room\nexpect active Panel true\n",
         "test.play:2: expect active Panel true\n    expected 'Panel' active, found it inactive"},
        {"scene Room\nexpect setting taps_Door 1\n",
         "test.play:2: expect setting taps_Door 1\n    expected setting taps_Door = \"1\", found "
         "it absent"},
        {"scene Room\ntap Door\nexpect setting taps_Door 5\n", "found \"1\""},
        {"scene Room\ntap Nobody\n",
         "test.play:2: tap Nobody\n    no active object named 'Nobody'"},
        {"scene Room\ntap Panel\n", "no active object named 'Panel'"},
        {"scene Room\ntap Label\n", "the active object 'Label' has no collider to tap"},
        {"scene Nowhere\n",
         "scene Nowhere did not load:\n    Nowhere.scene: scene 'Nowhere' does not exist"},
        {"scene Room\nexpect scene Title\n", "expected scene Title, loaded: Room"},
        {"scene Room\nexpect dialogue \"Goodbye\"\n",
         "expected dialogue \"Goodbye\", shown \"Hello there\""},
        {"scene Room\nexpect log \"never written\"\n",
         "expected a log line containing \"never written\""},
        {"scene Room\nexpect active Ghost true\n", "no object named 'Ghost'"},
        {"run soon\n", "run takes a number of seconds from 0 to 3600, got 'soon'"},
        {"run nan\n", "got 'nan'"},
        {"run inf\n", "got 'inf'"},
        {"run 1e9\n", "got '1e9'"},
        {"tap-at nan 3\n", "tap-at takes two numbers"},
        {"jump\n", "unknown command 'jump'"},
        {"expect\n", "usage: expect setting|no-setting|scene|active|dialogue|log ..."},
        {"expect colour red\n",
         "unknown expect 'colour' (expect takes setting|no-setting|scene|active|dialogue|log)"},
        {"expect setting KEY\n", "usage: expect setting KEY VALUE"},
        {"expect dialogue\n", "usage: expect dialogue TEXT"},
        {"tap-at 3\n", "usage: tap-at X Y"},
        {"expect dialogue \"open\n", "a quoted argument is not closed"},
        {"scene Room\nscreenshot no-such-dir/shot.png 1200x0\n",
         "test.play:2: screenshot no-such-dir/shot.png 1200x0\n    screenshot takes a size WxH of "
         "1 to 8192 pixels each, got '1200x0'"},
        {"screenshot no-such-dir/shot.png 8193x100\n", "got '8193x100'"},
        {"screenshot no-such-dir/shot.png -5x5\n", "got '-5x5'"},
        {"screenshot no-such-dir/shot.png +5x5\n", "got '+5x5'"},
        {"screenshot no-such-dir/shot.png 1200x\n", "got '1200x'"},
        {"screenshot no-such-dir/shot.png x800\n", "got 'x800'"},
        {"screenshot no-such-dir/shot.png 1200x800x2\n", "got '1200x800x2'"},
        {"screenshot no-such-dir/shot.png 1e3x800\n", "got '1e3x800'"},
        {"screenshot no-such-dir/shot.png 99999999999x1\n", "got '99999999999x1'"},
        {"screenshot no-such-dir/shot.png \"12 x 8\"\n", "got '12 x 8'"},
        {"screenshot no-such-dir/shot.png 10x10 more\n", "usage: screenshot FILE [WxH]"},
    };
    for (const auto& tc : cases) {
        EXPECT_EQ(Run(tc.script), 1) << tc.script;
        EXPECT_NE(Output().find(tc.message), std::string::npos) << tc.script << "\n=> " << Output();
    }
}

TEST_F(ScriptRunnerTest, RunAdvancesGameTimeInWholeFrames) {
    ASSERT_EQ(Run("scene Room\n"), 0);
    // Read after the scene has loaded, so frames spent on loading do not count. At 60 frames a
    // second, 1.5 seconds make 90.
    uint64_t before = engine->Time().frame;
    ASSERT_EQ(Run("run 1.5\n"), 0);
    EXPECT_EQ(engine->Time().frame - before, 90u);
}

TEST_F(ScriptRunnerTest, AScreenshotOfAGivenSizeLetterboxesTheScreenLikeAWindow) {
    Load(R"SCN(
node UI layer=ui {
    node Bg { UISprite width=1080 height=1920 color=#3366cc }
    node Corner pos=(-440, 860, 0) { UISprite width=200 height=200 color=#ff8800 }
}
)SCN");
    // SetUp removes the data folder without making it again, so the picture needs it created here.
    std::filesystem::create_directories(data_);
    const std::string png = (data_ / "wide.png").string();
    ASSERT_EQ(Run("screenshot \"" + png + "\" 1200x800\n"), 0) << Output();

    SDL_Surface* loaded = IMG_Load(png.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // RGBA32 fixes the byte order in memory as red, green, blue, alpha on any machine, which the
    // pixel reader below relies on.
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 1200);
    EXPECT_EQ(shot->h, 800);
    // Steps down by pitch, since rows may be padded, and packs the bytes as 0xRRGGBB without alpha
    // to compare with the scene's colours.
    auto at = [&](int x, int y) {
        const Uint8* p = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch + x * 4;
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    // The full height is the screen's 1920: a scale of 800/1920, the 1080 width becomes 450,
    // centred between two bars of 375.
    const float scale = 800 / 1920.f;
    const int left = 375, right = 375 + 450;
    struct Probe {
        int x, y, rgb;
    };
    // Points keep a pixel or more off the edges, so rounding there cannot decide the result. The
    // corner square ends at 200 * 800 / 1920 = 83 pixels; the probes fall at 75, inside, and 91,
    // past it.
    const Probe probes[] = {
        {0, 400, 0x000000},
        {left - 2, 400, 0x000000},  // the left bar, to its edge
        {right + 1, 400, 0x000000},
        {1199, 400, 0x000000},  // the right bar
        {left + 2, 400, 0x3366cc},
        {right - 3, 400, 0x3366cc},  // the screen reaches both
        {left + 2, 797, 0x3366cc},   // and the bottom
        // The 200-pixel corner square, shrunk by the same scale: inside at 180, past it at 220.
        {left + int(180 * scale), int(180 * scale), 0xff8800},
        {left + int(220 * scale), int(220 * scale), 0x3366cc},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(at(p.x, p.y), p.rgb) << std::hex << "at " << std::dec << p.x << "," << p.y;
    SDL_FreeSurface(shot);
}
