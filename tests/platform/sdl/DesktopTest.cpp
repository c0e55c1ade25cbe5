#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/KeyShortcuts.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Tween.h"
#include "platform/scene/UIButton.h"
#include "platform/sdl/Desktop.h"
#include "platform/sdl/Letterbox.h"
#include "support/EngineFixture.h"
#include "support/VirtualDisplay.h"

using namespace platform;
using testing_support::EngineFixture;
using testing_support::FindProgram;
using testing_support::VirtualDisplay;
using testing_support::WaitFor;
namespace fs = std::filesystem;

namespace {

// Records what reaches the scene: button presses (bound by name), clicks on its own world
// object, pause and resume, and that frames run. In the window test it appends each line to a
// file the test process reads.
class DesktopProbe : public Component {
    ESCAPE_COMPONENT(DesktopProbe)
public:
    static std::string& File() {
        static std::string file;
        return file;
    }
    static std::vector<std::string>& Seen() {
        static std::vector<std::string> seen;
        return seen;
    }
    void Record(const std::string& what) {
        Seen().push_back(what);
        if (!File().empty()) std::ofstream(File(), std::ios::app) << what << "\n";
    }
    void Update() override {
        if (++frames_ == 10) Record("ready");
        // In the window test the Up key (which presses no button) asks for a touch: a finger
        // on the tap button, then a second finger on the wide button while the first is down,
        // which must be ignored. Window-normalised positions.
        for (const std::string& key : GetEngine().GetInput().KeysPressed())
            if (key == "Up") {
                PushFinger(SDL_FINGERDOWN, 1, 0.5f, 0.865f);
                PushFinger(SDL_FINGERDOWN, 2, 0.5f, 0.5f);
                PushFinger(SDL_FINGERUP, 2, 0.5f, 0.5f);
                PushFinger(SDL_FINGERUP, 1, 0.5f, 0.865f);
            }
    }
    void OnApplicationPause(bool paused) override { Record(paused ? "pause" : "resume"); }
    void OnPointerClick(const PointerEvent&) override { Record("world " + game_object()->Name()); }

private:
    static void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.tfinger.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.pressure = 1;
        SDL_PushEvent(&e);
    }
    int frames_ = 0;
};
ESCAPE_REGISTER_COMPONENT(DesktopProbe, Component) {
    type.Method("Record", &DesktopProbe::Record);
}

// Times the window's loop from inside a scene: a routine's wait for one second of game time
// against the real clock, then how many frames run while the screen stands still, and while a
// tween plays. Appends its findings to a file, one line each.
class PaceProbe : public Component {
    ESCAPE_COMPONENT(PaceProbe)
public:
    static std::string& File() {
        static std::string file;
        return file;
    }
    static void Write(const std::string& line) {
        std::ofstream(File(), std::ios::app) << line << "\n";
    }
    void Start() override { StartRoutine(Run()); }
    void Update() override { ++frames_; }

private:
    Routine Run() {
        using Clock = std::chrono::steady_clock;
        // Past the window's start, whose first frames may stall (a slow renderer, a sanitizer
        // build) longer than any frame is allowed to count.
        co_await WaitRealSeconds(0.5);
        const auto real0 = Clock::now();
        const double game0 = GetEngine().Time().time;
        co_await WaitSeconds(1.0);
        const double real = std::chrono::duration<double>(Clock::now() - real0).count();
        Write("waited real=" + std::to_string(real) +
              " game=" + std::to_string(GetEngine().Time().time - game0));
        int before = frames_;
        co_await WaitRealSeconds(1.5);
        Write("still frames=" + std::to_string(frames_ - before));
        auto* pulse = GetEngine().Find("Pulse")->GetComponent<TweenAlpha>();
        pulse->PlayForward();
        before = frames_;
        co_await WaitRealSeconds(1.0);
        Write("moving frames=" + std::to_string(frames_ - before));
        pulse->enabled = false;
    }
    int frames_ = 0;
};
ESCAPE_REGISTER_COMPONENT(PaceProbe, Component) {}

}  // namespace

// --- Keyboard shortcuts ------------------------------------------------------------------------

namespace {

// Every button a shortcut may press, each telling the probe its name when clicked.
const char* kButtons = R"SCN(
node Probe { DesktopProbe }
node UI layer=ui {
    node Toolbar {
        node BtnMoveLeft { UIButton keys=[Left] on_click="DesktopProbe.Record(BtnMoveLeft)" }
        node BtnMoveRight { UIButton keys=[Right] on_click="DesktopProbe.Record(BtnMoveRight)" }
        node BtnMoveCenter { UIButton keys=[Down] on_click="DesktopProbe.Record(BtnMoveCenter)" }
        node BtnTap { UIButton keys=[Space, Return] on_click="DesktopProbe.Record(BtnTap)" }
        node BtnBack { UIButton keys=[Space, Return, Escape, BackSpace]
            on_click="DesktopProbe.Record(BtnBack)" }
        node BtnClose { UIButton keys=[Escape, BackSpace] on_click="DesktopProbe.Record(BtnClose)" }
    }
    node Menu {
        node BtnMenuShow { UIButton keys=[M] on_click="DesktopProbe.Record(BtnMenuShow)" }
        node BtnMenuClose { UIButton keys=[Escape, BackSpace]
            on_click="DesktopProbe.Record(BtnMenuClose)" }
        node BtnHintMenuShow { UIButton keys=[H] on_click="DesktopProbe.Record(BtnHintMenuShow)" }
        node BtnHintMenuClose { UIButton keys=[Escape, BackSpace]
            on_click="DesktopProbe.Record(BtnHintMenuClose)" }
    }
}
)SCN";

}  // namespace

class KeyShortcutsTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        DesktopProbe::Seen().clear();
        DesktopProbe::File().clear();
    }
    // The name the probe heard for one key press, or "" when nothing was pressed.
    std::string Press(const std::string& key) {
        DesktopProbe::Seen().clear();
        GameObject* pressed = KeyShortcuts::Press(*engine, key);
        std::string heard = DesktopProbe::Seen().empty() ? "" : DesktopProbe::Seen().back();
        EXPECT_EQ(pressed ? pressed->Name() : "", heard) << key;
        return heard;
    }
};

TEST_F(KeyShortcutsTest, EachKeyPressesItsButtonThroughTheButtonsHandler) {
    Load(kButtons);
    const std::pair<const char*, const char*> cases[] = {
        {"Left", "BtnMoveLeft"},
        {"Right", "BtnMoveRight"},
        {"Down", "BtnMoveCenter"},
        {"Space", "BtnTap"},
        {"Return", "BtnTap"},
        {"Escape", "BtnBack"},
        {"BackSpace", "BtnBack"},
        {"M", "BtnMenuShow"},
        {"H", "BtnHintMenuShow"},
        {"Up", ""},
        {"Q", ""},
    };
    for (auto& [key, button] : cases) EXPECT_EQ(Press(key), button) << key;
    // Without the tap button, Space and Enter press the back button that stands in its place.
    Obj("BtnTap")->SetActive(false);
    EXPECT_EQ(Press("Space"), "BtnBack");
    EXPECT_EQ(Press("Return"), "BtnBack");
}

TEST_F(KeyShortcutsTest, BackGoesToTheFirstShownPressableButtonInOrder) {
    Load(kButtons);
    struct Step {
        const char* hide;  // object hidden (or button disabled, with '!') before pressing
        const char* expected;
    };
    const Step steps[] = {
        {"BtnBack", "BtnClose"},
        {"!BtnClose", "BtnMenuClose"},  // a disabled button is passed over
        {"BtnMenuClose", "BtnHintMenuClose"},
        {"Menu", ""},  // hidden with its parent
    };
    for (const Step& s : steps) {
        std::string name = s.hide;
        if (name[0] == '!')
            Obj(name.substr(1))->GetComponent<UIButton>()->is_enabled = false;
        else
            Obj(name)->SetActive(false);
        EXPECT_EQ(Press("Escape"), s.expected) << "after hiding " << s.hide;
        EXPECT_EQ(Press("BackSpace"), s.expected) << "after hiding " << s.hide;
    }
}

TEST_F(KeyShortcutsTest, PassesOverButtonsATapCouldNotReach) {
    // The close-up's back button under an open menu panel, as in a stage.
    Load(R"SCN(
node Probe { DesktopProbe }
node UI layer=ui {
    node BtnBack pos=(400, -800, 0) { UISprite width=200 height=200  BoxCollider2D size=(200, 200)
        UIButton keys=[Space, Escape] on_click="DesktopProbe.Record(BtnBack)" }
    node Menu {
        node Panel pos=(0, 0, 0) { UISprite width=1080 height=1920  BoxCollider2D size=(1080, 1920) }
        node BtnMenuClose pos=(400, 800, 0) { UISprite width=120 height=120
            BoxCollider2D size=(120, 120)
            UIButton keys=[Escape] on_click="DesktopProbe.Record(BtnMenuClose)" }
    }
}
)SCN");
    EXPECT_EQ(Press("Escape"), "BtnMenuClose");
    EXPECT_EQ(Press("Space"), "") << "the back button lies under the menu";
    Obj("Menu")->SetActive(false);
    EXPECT_EQ(Press("Escape"), "BtnBack");
    EXPECT_EQ(Press("Space"), "BtnBack");
    Obj("BtnBack")->GetComponent<BoxCollider2D>()->enabled = false;
    EXPECT_EQ(Press("Escape"), "") << "a button whose collider is off takes no tap";
}

TEST_F(KeyShortcutsTest, BackClosesTheAdOverlaysBeforeAnythingBeneath) {
    Load(R"SCN(
node Probe { DesktopProbe }
node UI layer=ui {
    node BtnBack pos=(400, -800, 0) { UISprite width=200 height=200  BoxCollider2D size=(200, 200)
        UIButton keys=[Escape, BackSpace] on_click="DesktopProbe.Record(BtnBack)" }
    node JishaAdsView {
        node bg { UISprite width=1160 height=1920 depth=5  BoxCollider2D size=(1160, 1920)
            node Button pos=(465, 820, 0) { UISprite width=130 height=130 depth=6
                BoxCollider2D size=(130, 130)
                UIButton is_enabled=false keys=[Escape, BackSpace] key_order=-1
                    on_click="DesktopProbe.Record(Button)" }
        }
    }
    node Video active=false {
        node Backdrop { UISprite width=1080 height=1920 depth=10  BoxCollider2D size=(1080, 1920) }
        node BtnAdClose pos=(440, 860, 0) { UISprite width=120 height=120 depth=12
            BoxCollider2D size=(120, 120)
            UIButton keys=[Escape, BackSpace] key_order=-2 on_click="DesktopProbe.Record(BtnAdClose)" }
    }
}
)SCN");
    EXPECT_EQ(Press("Escape"), "") << "the page's close button is not enabled yet";
    Obj("Button")->GetComponent<UIButton>()->is_enabled = true;
    EXPECT_EQ(Press("Escape"), "Button");
    Obj("Video")->SetActive(true);
    EXPECT_EQ(Press("BackSpace"), "BtnAdClose");
    Obj("Video")->SetActive(false);
    Obj("JishaAdsView")->SetActive(false);
    EXPECT_EQ(Press("Escape"), "BtnBack");
}

TEST_F(KeyShortcutsTest, PressesTheShownOneOfButtonsSharingAName) {
    Load(R"SCN(
node Probe { DesktopProbe }
node UI layer=ui {
    node Closed active=false { node BtnTap { UIButton keys=[Space] on_click="DesktopProbe.Record(closed)" } }
    node Open { node BtnTap { UIButton keys=[Space] on_click="DesktopProbe.Record(open)" } }
}
)SCN");
    DesktopProbe::Seen().clear();
    ASSERT_NE(KeyShortcuts::Press(*engine, "Space"), nullptr);
    EXPECT_EQ(DesktopProbe::Seen(), std::vector<std::string>{"open"});
}

TEST_F(KeyShortcutsTest, KeysAreNamedAsTheBackendsReportThem) {
    // A misspelt key would leave its button without a shortcut: the scene does not load.
    std::string all;
    for (auto& e : LoadErrors(R"SCN(node B layer=ui { UIButton keys=[Escape, Escpae] })SCN"))
        all += e.Format() + "\n";
    EXPECT_NE(all.find("field 'UIButton.keys[1]': expected one of Left, Right"), std::string::npos)
        << all;
    // A key that no button takes, or that no backend reports, presses nothing.
    Load(kButtons);
    EXPECT_EQ(Press("F11"), "");
    EXPECT_EQ(Press("escape"), "");
}

// The shared stage UI gives its buttons the keys the players are told of: arrows move, Space and
// Enter the bottom-right button, Escape and Backspace go back or close what is on top.
TEST_F(KeyShortcutsTest, TheLowestKeyOrderWinsThenSceneOrder) {
    Load(R"SCN(
node Probe { DesktopProbe }
node UI layer=ui {
    node First { UIButton keys=[Escape] on_click="DesktopProbe.Record(First)" }
    node Second { UIButton keys=[Escape] on_click="DesktopProbe.Record(Second)" }
    node Overlay { UIButton keys=[Escape] key_order=-1 on_click="DesktopProbe.Record(Overlay)" }
}
)SCN");
    EXPECT_EQ(Press("Escape"), "Overlay");
    Obj("Overlay")->SetActive(false);
    EXPECT_EQ(Press("Escape"), "First");
    Obj("First")->GetComponent<UIButton>()->enabled = false;
    EXPECT_EQ(Press("Escape"), "Second");
}

// --- Letterbox ---------------------------------------------------------------------------------

TEST(LetterboxTest, FitsTheReferenceScreenWholeAndCentred) {
    struct Case {
        int w, h;
        int view_x, view_y, view_w, view_h;
    };
    const Case cases[] = {
        {1080, 1920, 0, 0, 1080, 1920},   {540, 960, 0, 0, 540, 960},
        {1200, 800, 375, 0, 450, 800},     // bars left and right
        {1080, 2400, 0, 240, 1080, 1920},  // bars above and below
        {2160, 3840, 0, 0, 2160, 3840},    // a high-density drawable
    };
    for (const Case& c : cases) {
        Letterbox box = Letterbox::Fit(c.w, c.h);
        EXPECT_EQ(box.view_x, c.view_x) << c.w << "x" << c.h;
        EXPECT_EQ(box.view_y, c.view_y) << c.w << "x" << c.h;
        EXPECT_EQ(box.view_w, c.view_w) << c.w << "x" << c.h;
        EXPECT_EQ(box.view_h, c.view_h) << c.w << "x" << c.h;
    }
    Letterbox empty = Letterbox::Fit(0, 0);
    Vec2 ref;
    EXPECT_FALSE(empty.ToReference({0, 0}, ref));
}

TEST(LetterboxTest, MapsOutputPointsIntoTheScreenAndRefusesTheBars) {
    Letterbox box = Letterbox::Fit(1200, 800);
    Vec2 ref;
    ASSERT_TRUE(box.ToReference({600, 400}, ref));
    EXPECT_NEAR(ref.x, 540, 0.01);
    EXPECT_NEAR(ref.y, 960, 0.01);
    ASSERT_TRUE(box.ToReference({375, 0}, ref));
    EXPECT_NEAR(ref.x, 0, 0.01);
    EXPECT_NEAR(ref.y, 0, 0.01);
    EXPECT_FALSE(box.ToReference({374, 400}, ref));
    EXPECT_FALSE(box.ToReference({825, 400}, ref));
    // Round trip.
    Vec2 out = box.ToOutput({100, 1800});
    ASSERT_TRUE(box.ToReference(out, ref));
    EXPECT_NEAR(ref.x, 100, 0.01);
    EXPECT_NEAR(ref.y, 1800, 0.01);
    // A release over a bar lands on the screen's edge.
    Vec2 edge = box.ClampedReference({10, 900});
    EXPECT_EQ(edge.x, 0);
    EXPECT_EQ(edge.y, 1920);
}

// --- The real window under a virtual X server --------------------------------------------------

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int CountLines(const std::string& text, const std::string& line) {
    int n = 0;
    std::stringstream s(text);
    for (std::string l; std::getline(s, l);)
        if (l == line) ++n;
    return n;
}

// A landscape window (1200x800): the screen is 450x800 in the middle, bars on both sides.
// Reference point (x, y) is window point (375 + x * 450/1080, y * 800/1920).
const char* kWindowScene = R"SCN(
node "Main Camera" pos=(0, 0, -10) { Camera kind=main }
node Location {
    node Bg pos=(0, 0, 10) { SpriteRenderer size=(10.8, 19.2) color=#203040 }
    node Box pos=(-2, 4, 0) { SpriteRenderer sprite="box" size=(2, 2)  BoxCollider size=(2, 2, 0.1)  DesktopProbe }
}
node UI layer=ui {
    node Wide pos=(0, 0, 0) { UISprite width=1080 height=200 color=#406080  BoxCollider2D
        UIButton on_click="DesktopProbe.Record(wide)" }
    node BtnTap pos=(0, -700, 0) { UISprite width=300 height=150 color=#ff8800  BoxCollider2D
        UIButton on_click="DesktopProbe.Record(tap)" }
    node BtnMenuShow active=true { UIButton keys=[M] on_click="DesktopProbe.Record(menu)" }
    node Dragger pos=(-400, 300, 0) { UISprite width=200 height=200  BoxCollider2D
        UIButton on_drag="DesktopProbe.Record(drag)" on_release="DesktopProbe.Record(released)" }
    node Title pos=(0, 800, 0) { UILabel text="Escape 脱出" width=1000 height=120 font_size=90 alignment=center }
}
)SCN";

}  // namespace

TEST(DesktopWindowTest, ClicksKeysAndFocusReachTheSceneThroughTheLetterbox) {
    if (FindProgram("xvfb-run").empty() || FindProgram("Xvfb").empty())
        GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_FALSE(FindProgram("xdotool").empty()) << "xdotool is needed with Xvfb";

    struct TempDir {
        fs::path path =
            fs::temp_directory_path() / ("escape-desktop-" + std::to_string(::getpid()));
        ~TempDir() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } temp;
    const fs::path& dir = temp.path;
    fs::create_directories(dir / "sprites");
    fs::path marker = dir / "seen.txt";
    std::ofstream(marker).close();

    {
        VirtualDisplay x;
        std::string error;
        fs::path xlog = dir / "xvfb.log";
        ASSERT_TRUE(x.Start(xlog, error)) << error << "\n" << ReadFile(xlog);
        // Some sandboxes run Xvfb but let no client reach it; that says nothing of the game.
        if (!x.AcceptsClients())
            GTEST_SKIP() << "the virtual display " << x.Display()
                         << " takes no X clients on this machine:\n"
                         << ReadFile(xlog);
        x.RunChild([&]() -> int {
            Paths::SetAssetsDir(dir);
            DesktopProbe::File() = marker.string();
            EngineOptions options;
            options.headless = false;
            Engine engine(options);
            std::vector<SceneError> errors;
            if (!engine.LoadSceneFromText("Window", kWindowScene, false, &errors)) return 10;
            DesktopOptions desktop;
            desktop.width = 1200;
            desktop.height = 800;
            return RunDesktop(engine, desktop);
        });

        std::string window;
        ASSERT_TRUE(WaitFor(x,
                            [&] {
                                window = x.Tool("xdotool search --name '^Escape$'");
                                return !window.empty();
                            }))
            << "no window appeared\n"
            << ReadFile(xlog);
        window = window.substr(0, window.find('\n'));
        ASSERT_TRUE(WaitFor(x, [&] { return CountLines(ReadFile(marker), "ready") > 0; }))
            << "no frames ran";
        auto seen = [&](const std::string& line) { return CountLines(ReadFile(marker), line); };
        auto click = [&](int wx, int wy) {
            x.Tool("xdotool mousemove --window " + window + " " + std::to_string(wx) + " " +
                   std::to_string(wy) + " click 1");
        };

        // A click inside the screen at the height of the wide button presses it. Under a heavy
        // load the virtual display has been seen to drop the very first click into a new
        // window, so that one is repeated until it lands.
        bool wide = false;
        for (int attempt = 0; attempt < 5 && !wide; ++attempt) {
            click(600, 400);
            wide = WaitFor(
                x, [&] { return seen("wide") >= 1; }, 3);
        }
        ASSERT_TRUE(wide) << ReadFile(marker);
        const int wide_presses = seen("wide");
        // A click on the bar beside it presses nothing: events come in order, so once the tap
        // button at reference (540, 1660), clicked after it, has been pressed, the bar click
        // would have shown.
        click(100, 400);
        click(600, 692);
        ASSERT_TRUE(WaitFor(x, [&] { return seen("tap") == 1; })) << ReadFile(marker);
        EXPECT_EQ(seen("wide"), wide_presses) << "a click on the bar reached the screen";
        // The world box at reference (340, 560).
        click(517, 233);
        ASSERT_TRUE(WaitFor(x, [&] { return seen("world Box") == 1; })) << ReadFile(marker);
        // A drag from the dragger's middle (reference (140, 660)) out over the bar: drag events,
        // then the release, although it happens off the screen.
        x.Tool("xdotool mousemove --window " + window + " 433 275 mousedown 1");
        for (int step = 1; step <= 4; ++step)
            x.Tool("xdotool mousemove --window " + window + " " + std::to_string(433 - step * 30) +
                   " 275");
        ASSERT_TRUE(WaitFor(x, [&] { return seen("drag") >= 1; })) << ReadFile(marker);
        x.Tool("xdotool mouseup 1");
        ASSERT_TRUE(WaitFor(x, [&] { return seen("released") == 1; })) << ReadFile(marker);
        // A touch on the tap button presses it once; a second finger meanwhile is ignored.
        x.Tool("xdotool key Up");
        ASSERT_TRUE(WaitFor(x, [&] { return seen("tap") == 2; })) << ReadFile(marker);
        // M presses the menu button through its handler.
        x.Tool("xdotool key m");
        ASSERT_TRUE(WaitFor(x, [&] { return seen("menu") == 1; })) << ReadFile(marker);
        // Opening the window is no pause; hiding it pauses the app, shown and focused again it
        // resumes.
        EXPECT_EQ(seen("pause"), 0) << ReadFile(marker);
        x.Tool("xdotool windowunmap --sync " + window);
        ASSERT_TRUE(WaitFor(x, [&] { return seen("pause") == 1; })) << ReadFile(marker);
        EXPECT_EQ(seen("resume"), 0);
        x.Tool("xdotool windowmap --sync " + window + " windowfocus --sync " + window);
        ASSERT_TRUE(WaitFor(x, [&] { return seen("resume") == 1; })) << ReadFile(marker);

        EXPECT_EQ(seen("wide"), wide_presses) << "a second finger reached the screen";
        EXPECT_EQ(seen("tap"), 2);
        EXPECT_EQ(seen("pause"), 1) << ReadFile(marker);
        EXPECT_TRUE(x.ChildRunning());
        EXPECT_EQ(x.StopChild(), 0) << "the window did not close cleanly on a quit request";
    }
}

// The loop sleeps while nothing changes, yet game time keeps to the real clock; a playing tween
// runs frame after frame; --quit-after ends the window cleanly, and the first frame is logged.
// With either way of drawing (Xvfb's OpenGL is Mesa's software one).
class DesktopPaceTest : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Drivers, DesktopPaceTest, ::testing::Values("software", "gpu"));

TEST_P(DesktopPaceTest, AStillScreenSleepsWhileWaitsKeepRealTime) {
    if (FindProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_FALSE(FindProgram("xdotool").empty()) << "xdotool is needed with Xvfb";
    const fs::path dir = fs::temp_directory_path() /
                         ("escape-desktop-pace-" + std::to_string(::getpid()) + "-" + GetParam());
    fs::create_directories(dir / "sprites");
    const fs::path marker = dir / "seen.txt";
    std::ofstream(marker).close();
    {
        VirtualDisplay x;
        std::string error;
        const fs::path xlog = dir / "xvfb.log";
        ASSERT_TRUE(x.Start(xlog, error)) << error << "\n" << ReadFile(xlog);
        if (!x.AcceptsClients()) GTEST_SKIP() << "the virtual display takes no X clients";
        x.RunChild([&]() -> int {
            Paths::SetAssetsDir(dir);
            Config::App().Set("render.driver", GetParam());
            PaceProbe::File() = marker.string();
            Log::AddListener([](LogLevel, std::string_view line) {
                if (line.find("first frame presented after ") != std::string_view::npos)
                    PaceProbe::Write("logged first frame");
            });
            EngineOptions options;
            options.headless = false;
            Engine engine(options);
            std::vector<SceneError> errors;
            if (!engine.LoadSceneFromText("Pace", R"SCN(
node UI layer=ui {
    node Bg { UISprite width=1080 height=1920 color=#203040 }
    node Pulse { UISprite width=300 height=300 color=#ffcc00
        TweenAlpha from=0.2 to=1 duration=0.5 style=pingpong enabled=false }
    node Probe { PaceProbe }
}
)SCN",
                                          false, &errors))
                return 10;
            DesktopOptions desktop;
            desktop.width = 450;
            desktop.height = 800;
            desktop.quit_after = 6;
            return RunDesktop(engine, desktop);
        });
        auto line = [&](const std::string& start) {
            std::stringstream s(ReadFile(marker));
            for (std::string l; std::getline(s, l);)
                if (l.rfind(start, 0) == 0) return l;
            return std::string();
        };
        ASSERT_TRUE(WaitFor(
            x, [&] { return !line("moving").empty(); }, 20))
            << ReadFile(marker);
        EXPECT_FALSE(line("logged first frame").empty());
        double real = 0, game = 0;
        ASSERT_EQ(std::sscanf(line("waited").c_str(), "waited real=%lf game=%lf", &real, &game), 2);
        EXPECT_GE(real, 1.0);
        EXPECT_LT(real, 2.0);
        EXPECT_NEAR(game, real, 0.15) << "game time fell behind the clock";
        int still = -1, moving = -1;
        std::sscanf(line("still").c_str(), "still frames=%d", &still);
        std::sscanf(line("moving").c_str(), "moving frames=%d", &moving);
        // A still screen runs a frame a few times a second, not sixty.
        EXPECT_GE(still, 1);
        EXPECT_LE(still, 30) << "frames ran while nothing changed";
        EXPECT_GE(moving, 30) << "a playing tween did not run every frame";
        // It ends by itself, cleanly.
        ASSERT_TRUE(WaitFor(
            x, [&] { return !x.ChildRunning(); }, 15));
        EXPECT_EQ(x.StopChild(), 0);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
