#include "app/App.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "app/Bootstrap.h"
#include "app/DialoguePrinter.h"
#include "app/RemoteSettingsLink.h"
#include "app/SceneShots.h"
#include "game/framework/DialogueProbe.h"
#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/StringUtil.h"
#include "platform/headless/AssetCheck.h"
#include "platform/headless/ScriptRunner.h"
#include "platform/scene/Engine.h"
#include "platform/scene/KeyShortcuts.h"
#include "platform/sdl/Desktop.h"
#include "platform/sdl/SdlAudioBackend.h"
#include "platform/sdl/SoftwareRenderer.h"
#include "platform/services/AudioKit.h"
#include "platform/services/WebClient.h"

namespace app {

namespace {

struct Options {
    bool headless = false;
    bool check_assets = false;
    std::string script;
    std::string scene;
    int window_w = 0, window_h = 0;
    bool fullscreen = false;
    bool print_dialogue = false;
    double quit_after = 0;
};

int Usage(const std::string& error) {
    if (!error.empty()) std::cerr << "escape: " << error << "\n";
    std::cerr << "usage: escape [--data-dir DIR] [--set NAME=VALUE]... [--scene NAME] [--window "
                 "WxH] [--fullscreen] [--quit-after SECONDS]\n"
                 "       escape --headless [--data-dir DIR] [--set NAME=VALUE]... "
                 "[--print-dialogue] --script FILE\n"
                 "       escape --check-assets\n";
    return 2;
}

bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return {};
            }
            return args[++i];
        };
        if (a == "--headless")
            o.headless = true;
        else if (a == "--check-assets")
            o.check_assets = true;
        else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--print-dialogue")
            o.print_dialogue = true;
        else if (a == "--script")
            o.script = value();
        else if (a == "--scene")
            o.scene = value();
        else if (a == "--window") {
            std::string v = value();
            auto size = platform::ParseSize(v);
            if (!size || size->first < 100 || size->second < 100) {
                error = "--window takes WIDTHxHEIGHT (at least 100x100), got '" + v + "'";
                return false;
            }
            std::tie(o.window_w, o.window_h) = *size;
        } else if (a == "--quit-after") {
            std::string v = value();
            if (!error.empty()) return false;
            auto seconds = platform::ParseDouble(v);
            if (!seconds || !(*seconds > 0) || *seconds > 1e6) {
                error = "--quit-after takes a number of seconds above 0, got '" + v + "'";
                return false;
            }
            o.quit_after = *seconds;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
        if (!error.empty()) return false;
    }
    return true;
}

int CheckAssets(platform::Engine& engine) {
    auto problems = platform::AssetCheck::RunAll(engine);
    for (auto& p : problems) std::cerr << p << "\n";
    if (problems.empty()) {
        std::cout << "assets ok (" << platform::AssetCheck::Names().size() << " checks)\n";
        return 0;
    }
    std::cerr << problems.size() << " problem(s) found\n";
    return 1;
}

}  // namespace

int RunMain(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    BootOptions boot;
    std::vector<std::string> rest;
    std::string error;
    if (!ParseCommonOptions(args, boot, rest, error)) return Usage(error);
    Options o;
    if (!ParseOptions(rest, o, error)) return Usage(error);
    if (!o.script.empty() && !o.headless) return Usage("--script needs --headless");
    if (o.quit_after > 0 && o.headless) return Usage("--quit-after is for the window");
    // A script's `expect log` covers the whole run, start-up included, so its lines are kept
    // from here until the runner takes them.
    struct EarlyLog {
        std::mutex mutex;
        std::vector<std::string> lines;
        int listener = 0;
        ~EarlyLog() { Stop(); }
        void Stop() {
            if (listener) platform::Log::RemoveListener(listener);
            listener = 0;
        }
    } early_log;
    if (!o.script.empty())
        early_log.listener =
            platform::Log::AddListener([&early_log](platform::LogLevel, std::string_view line) {
                std::lock_guard lock(early_log.mutex);
                early_log.lines.emplace_back(line);
            });

    // A check of the game's own files leaves the player's data folder alone: without --data-dir
    // it boots on a throwaway folder, removed when it ends, and its log stays on the terminal.
    struct ScratchDataDir {
        std::filesystem::path path;
        ~ScratchDataDir() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    } scratch;
    if (o.check_assets && boot.data_dir.empty()) {
        std::error_code ec;
        std::string tmpl =
            (std::filesystem::temp_directory_path(ec) / "escape-check-assets-XXXXXX").string();
        if (ec || !mkdtemp(tmpl.data())) {
            std::cerr << "escape: cannot make a temporary folder for the asset check\n";
            return 1;
        }
        scratch.path = tmpl;
        boot.data_dir = tmpl;
    }
    if (!Boot(boot, error, o.check_assets)) {
        std::cerr << "escape: " << error << "\n";
        return 1;
    }
    if (o.check_assets) platform::Log::CloseFile();
    LinkRemoteSettings();
    platform::EngineOptions engine_options;
    engine_options.headless = o.headless || o.check_assets;
    engine_options.random_seed =
        static_cast<uint32_t>(platform::Config::App().GetInt("random.seed", 0));
    platform::Engine engine(engine_options);

    if (o.check_assets) return CheckAssets(engine);
    // Labels wrap and grow by the real fonts' widths, headless or not.
    platform::InstallTextMetrics();

    // Services stepped by the frame loop. Headless runs never open a sound device.
    if (engine_options.headless && !platform::Config::App().Find("audio.device"))
        platform::Config::App().Set("audio.device", "none");
    std::string audio_error;
    platform::AudioKit::Options audio = platform::AudioKit::OptionsFrom(platform::Config::App());
    audio.open_device = [](std::string* why) -> std::unique_ptr<platform::AudioBackend> {
        return platform::SdlAudioBackend::Open(why);
    };
    // The window opens the device once its first frame is up (AudioKit::StartDeviceOpen).
    audio.open_in_background = !engine_options.headless;
    if (!engine.Audio().Open(audio, &audio_error)) platform::Log::Error("audio: " + audio_error);
    if (engine_options.headless) {
        // Headless frames run as fast as they can; paced while the network is awaited, so
        // time-outs and answers come in the order they would for a player.
        engine.AddFrameHook([](double real_delta) {
            platform::WebClient::App().PollPaced(
                std::chrono::milliseconds(static_cast<int>(real_delta * 1000)));
        });
    } else {
        engine.AddFrameHook([](double) { platform::WebClient::App().Poll(); },
                            [] {
                                return platform::WebClient::App().PendingCount() > 0
                                           ? 0.0
                                           : std::numeric_limits<double>::infinity();
                            });
    }

    if (o.headless) {
        if (o.script.empty()) return Usage("--headless needs --script FILE");
        platform::ScriptRunner::Hooks hooks;
        hooks.dialogue = [](platform::Engine& e) { return game::CurrentDialogue(e); };
        hooks.key = [](platform::Engine& e, const std::string& key) {
            platform::KeyShortcuts::Press(e, key);
        };
        hooks.screenshot = [](platform::Engine& e, const std::string& path, int w, int h,
                              std::string& err) {
            return platform::SaveScreenshot(e, path, w, h, err);
        };
        DialoguePrinter printer(std::cout);
        SceneShots shots(platform::Config::App().Get("script.screenshots", ""), hooks.screenshot,
                         std::cout);
        hooks.after_frame = [&](platform::Engine& e) {
            if (o.print_dialogue) printer.AfterFrame(e);
            shots.AfterFrame(e);
        };
        platform::ScriptRunner runner(engine, hooks, std::cout);
        early_log.Stop();
        runner.TakeEarlierLog(std::move(early_log.lines));
        if (!o.scene.empty() && !engine.LoadSceneNow(o.scene, false)) return 1;
        int code = runner.RunFile(o.script);
        shots.Finish(engine);
        return code;
    }

    std::string first_scene =
        o.scene.empty() ? platform::Config::App().Get("app.first_scene", "ServerCheck") : o.scene;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
        std::cerr << "escape: no display found (DISPLAY is not set); use --headless --script FILE "
                     "to play a script\n";
        return 3;
    }
    if (!engine.LoadSceneNow(first_scene, false)) {
        std::cerr << "escape: the scene '" << first_scene
                  << "' could not be loaded (see the log above)\n";
        return 1;
    }
    platform::DesktopOptions desktop;
    desktop.width = o.window_w;
    desktop.height = o.window_h;
    desktop.fullscreen = o.fullscreen;
    desktop.quit_after = o.quit_after;
    return platform::RunDesktop(engine, desktop);
}

}  // namespace app
