// The game binary in a window, started as a player or a checker starts it, under a virtual X
// server: its --window size, a click through the letterbox onto a real scene, and the window's
// close button, which must end the game by itself with its data saved.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/BinaryRun.h"
#include "support/VirtualDisplay.h"

#if ESCAPE_HAVE_XLIB
#include <X11/Xlib.h>
#endif

namespace fs = std::filesystem;
using testing_support::FindProgram;
using testing_support::ReadWholeFile;
using testing_support::VirtualDisplay;
using testing_support::WaitFor;

namespace {

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

#if ESCAPE_HAVE_XLIB
// What a window manager does when the player clicks the close button: a window whose
// WM_PROTOCOLS lists WM_DELETE_WINDOW is sent that request (one that does not would have its
// client killed instead, so that counts as a failure here). No window manager runs on the
// virtual display, and this xdotool has no command for it, so the test sends it itself.
bool RequestClose(const std::string& display, unsigned long window, std::string& error) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return error = "cannot open the display " + display, false;
    Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    Atom delete_window = XInternAtom(d, "WM_DELETE_WINDOW", False);
    Atom* listed = nullptr;
    int count = 0;
    bool takes = false;
    if (XGetWMProtocols(d, window, &listed, &count)) {
        for (int i = 0; i < count; ++i) takes = takes || listed[i] == delete_window;
        XFree(listed);
    }
    if (takes) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(delete_window);
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, window, False, NoEventMask, &e);
        XSync(d, False);
    } else {
        error = "the window does not take WM_DELETE_WINDOW";
    }
    XCloseDisplay(d);
    return takes;
}
#endif

}  // namespace

TEST(WindowRunTest, AClickThroughTheLetterboxChangesSceneAndTheCloseButtonEndsTheGame) {
    if (FindProgram("xvfb-run").empty() || FindProgram("Xvfb").empty())
        GTEST_SKIP() << "xvfb-run is not installed";
    ASSERT_FALSE(FindProgram("xdotool").empty()) << "xdotool is needed with Xvfb";
#if !ESCAPE_HAVE_XLIB
    GTEST_SKIP() << "built without Xlib (libx11-dev), which sends the close request";
#else
    const fs::path game = testing_support::BinDir() / "escape";
    ASSERT_TRUE(fs::exists(game)) << "build the escape target first: " << game;

    struct TempDir {
        fs::path path = fs::temp_directory_path() / ("escape-window-" + std::to_string(::getpid()));
        ~TempDir() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } temp;
    const fs::path data = temp.path / "data";
    const fs::path output = temp.path / "game.out";  // the game's stdout and stderr
    const fs::path xlog = temp.path / "xvfb.log";
    fs::create_directories(temp.path);

    VirtualDisplay x;
    std::string error;
    ASSERT_TRUE(x.Start(xlog, error)) << error << "\n" << ReadWholeFile(xlog);
    // Some sandboxes run Xvfb but let no client reach it; that says nothing of the game.
    if (!x.AcceptsClients())
        GTEST_SKIP() << "the virtual display " << x.Display()
                     << " takes no X clients on this machine:\n"
                     << ReadWholeFile(xlog);

    // Debug lines on stderr, unbuffered, tell the test of each scene load as it happens.
    std::vector<std::string> args = {game.string(),
                                     "--data-dir",
                                     data.string(),
                                     "--set",
                                     std::string("assets.dir=") + ESCAPE_SOURCE_DIR + "/assets",
                                     "--set",
                                     "audio.device=none",
                                     "--set",
                                     "log.stderr_level=debug",
                                     "--window",
                                     "600x800",
                                     "--scene",
                                     "Select"};
    x.RunChild([&]() -> int {
        int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) return 126;
        // In the sanitizer build, SDL's D-Bus connection and the GL driver keep allocations up
        // to the exit, as in any SDL program that opens a window; the leak check of the game's
        // own code is the headless runs' business.
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string options =
            std::string(asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0";
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        return 127;
    });
    const std::string pid = std::to_string(x.ChildPid());
    auto said = [&] { return ReadWholeFile(output); };

    // The game's window, 600x800 as asked. SDL may make its window again for the renderer it
    // picks, so the search starts once the game has said which renderer it has, and goes on
    // until a window of the game has the size.
    ASSERT_TRUE(WaitFor(
        x, [&] { return said().find("desktop: renderer") != std::string::npos; }, 30))
        << "the game made no renderer\n"
        << said() << ReadWholeFile(xlog);
    std::string window, seen_geometry;
    ASSERT_TRUE(WaitFor(
        x,
        [&] {
            std::istringstream found(x.Tool("xdotool search --onlyvisible --pid " + pid));
            for (std::string id; std::getline(found, id);) {
                if (id.empty()) continue;
                seen_geometry = x.Tool("xdotool getwindowgeometry " + id);
                if (seen_geometry.find("Geometry: 600x800") != std::string::npos) {
                    window = id;
                    return true;
                }
            }
            return false;
        },
        30))
        << "no 600x800 window appeared; last seen: " << seen_geometry << "\n"
        << said() << ReadWholeFile(xlog);

    // The 600x800 window shows the 1080x1920 screen whole at 800/1920, 450 wide from x = 75.
    // The select's home button, at (0, -780) from the screen's centre, y up, is reference point
    // (540, 1740), window point (300, 725). Its fade covers the select at first and takes no
    // click, so the click is repeated until the title loads.
    constexpr double kScale = 800.0 / 1920;
    constexpr double kLeft = (600 - 1080 * kScale) / 2;
    const int bx = static_cast<int>(kLeft + 540 * kScale), by = static_cast<int>(1740 * kScale);
    bool title = false;
    for (int attempt = 0; attempt < 15 && !title && x.ChildRunning(); ++attempt) {
        x.Tool("xdotool mousemove --window " + window + " " + std::to_string(bx) + " " +
               std::to_string(by) + " click 1");
        title = WaitFor(
            x, [&] { return Count(said(), "scene loaded: Title") > 0; }, 2);
    }
    ASSERT_TRUE(title) << "the home button did not take the game to the title\n" << said();
    // Once its fade is over the title records that it showed; the store is read as a tester
    // would, beside the running game.
    int reads = 0;
    auto stored = [&] {
        return testing_support::RunBinary(
            "escape-tool", {"--data-dir", data.string(), "settings", "get", "title_events"},
            temp.path / ("tool" + std::to_string(reads++)));
    };
    ASSERT_TRUE(WaitFor(
        x, [&] { return stored().out == "title\n"; }, 15))
        << "the title did not show\n"
        << said();

    // The close button: the game ends by itself, cleanly, in a few seconds.
    ASSERT_TRUE(RequestClose(x.Display(), std::stoul(window), error)) << error;
    ASSERT_TRUE(WaitFor(
        x, [&] { return !x.ChildRunning(); }, 10))
        << "the game did not end on the close request\n"
        << said();
    EXPECT_EQ(x.StopChild(), 0) << said();

    // Its log file is complete, and the store still holds what the title saved.
    const std::string log = ReadWholeFile(data / "escape.log");
    EXPECT_EQ(Count(log, "scene loaded: Select"), 1) << log;
    EXPECT_EQ(Count(log, "scene loaded: Title"), 1) << log;
    EXPECT_LT(log.find("scene loaded: Select"), log.find("scene loaded: Title")) << log;
    auto after = stored();
    EXPECT_EQ(after.exit_code, 0) << after.err;
    EXPECT_EQ(after.out, "title\n") << after.err;
#endif
}
