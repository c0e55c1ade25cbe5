/*
 * Runs the program from the command line to its exit code. ParseOptions fills the options, then
 * RunMain boots the platform, builds the engine, attaches recording or playback, audio and network
 * polling, and ends in one of four ways: an asset check, a headless playback, a headless script or
 * the desktop window. The order matters: settings from a recording must be in place before the
 * engine and the audio options read them, and objects the engine or the log refer to are declared
 * so that they outlive that use. Exit code 2 stands for bad usage or input, 3 for a missing
 * display.
 */
#include "app/App.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/DialoguePrinter.h"
#include "app/RemoteSettingsLink.h"
#include "app/SaveNotice.h"
#include "app/SceneShots.h"
#include "game/framework/DialogueProbe.h"
#include "game/framework/PlayerSettings.h"
#include "platform/core/Bootstrap.h"
#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/ReplayLog.h"
#include "platform/core/Settings.h"
#include "platform/core/StringUtil.h"
#include "platform/headless/AssetCheck.h"
#include "platform/headless/ScriptRunner.h"
#include "platform/scene/Engine.h"
#include "platform/scene/KeyShortcuts.h"
#include "platform/scene/Replay.h"
#include "platform/scene/ReplayFiles.h"
#include "platform/sdl/Desktop.h"
#include "platform/sdl/SdlAudioBackend.h"
#include "platform/sdl/SoftwareRenderer.h"
#include "platform/services/AdNetwork.h"
#include "platform/services/AudioKit.h"
#include "platform/services/WebClient.h"
#include "storage/PrefKeys.h"

namespace app {

namespace {

using platform::AddBootOptions;
using platform::Boot;
using platform::BootOptions;

// The options that RunMain handles itself; those of the platform's start go into BootOptions. An
// empty string or a 0 means that the option was not given.
struct Options {
    bool headless = false;
    bool check_assets = false;
    std::string script;
    std::string scene;
    int window_w = 0, window_h = 0;
    bool fullscreen = false;
    bool print_dialogue = false;
    double quit_after = 0;  // --quit-after SECONDS (0: run until closed)
    std::string replay;     // --replay FILE
};

// The settings of a run that change play, kept with its recording (the names' prefixes).
const std::vector<std::string> PLAY_SETTINGS = {"ads.", "device.", "text."};

constexpr const char* USAGE =
    "usage: escape [--data-dir DIR] [--set NAME=VALUE]... [--scene NAME] [--window WxH] "
    "[--fullscreen]\n"
    "       escape --headless [--data-dir DIR] [--set NAME=VALUE]... [--print-dialogue] --script "
    "FILE\n"
    "       escape [--headless] [--data-dir NEW_DIR] [--print-dialogue] --replay FILE\n"
    "       escape --check-assets\n";

int Usage(const std::string& error) {
    // An empty error prints the usage text alone. The result is the exit code, so callers can
    // return it directly.
    if (!error.empty()) std::cerr << "escape: " << error << "\n";
    std::cerr << USAGE;
    return 2;
}

// The game's command line. Returns the exit code when the program ends here (help, bad options).
std::optional<int> ParseOptions(int argc, char** argv, BootOptions& boot, Options& o) {
    CLI::App cli("The escape game: a window on the desktop, or a script played headless.",
                 "escape");
    cli.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);  // last wins
    cli.footer(USAGE);
    AddBootOptions(cli, boot);
    // Taken as text and read here, so that a missing or bad value is named as the player gave it.
    std::string window, quit_after;
    cli.add_flag("--headless", o.headless, "no window and no sound device (with --script)");
    cli.add_option("--script", o.script, "the play script to run headless")->type_name("FILE");
    cli.add_flag("--print-dialogue", o.print_dialogue,
                 "headless: print each dialogue line once it is shown");
    cli.add_option("--scene", o.scene, "start at this scene")->type_name("NAME");
    cli.add_option("--window", window, "window size, at least 100x100")
        ->type_name("WxH")
        ->expected(0, 1);
    cli.add_flag("--fullscreen", o.fullscreen, "start in fullscreen");
    cli.add_option("--quit-after", quit_after, "end the game cleanly after SECONDS")
        ->type_name("SECONDS")
        ->expected(0, 1);
    cli.add_flag("--check-assets", o.check_assets, "check every asset and exit");
    cli.add_option("--replay", o.replay,
                   "play back a run's recording (from the data folder's replays folder) on a "
                   "data folder of its own; with --headless as fast as it goes")
        ->type_name("FILE");
    try {
        // Fills boot as well as o, since AddBootOptions has registered its options on the same
        // parser.
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // A call for help arrives as an exception too; exit() prints the help text and gives the
        // code for a normal end.
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        return Usage(e.what());
    }
    // Both options accept zero values, so the parser lets a bare "--window" through with an empty
    // result. It is caught here and named in the message.
    for (const char* name : {"--window", "--quit-after"})
        if (cli.count(name) && (*cli.get_option(name)->results().rbegin()).empty())
            return Usage(std::string(name) + " needs a value");
    if (cli.count("--window")) {
        auto size = platform::ParseSize(window);
        // "800x600" passes and becomes 800 and 600; "99x600" is refused because each side must be
        // at least 100.
        if (!size || size->first < 100 || size->second < 100)
            return Usage("--window takes WIDTHxHEIGHT (at least 100x100), got '" + window + "'");
        std::tie(o.window_w, o.window_h) = *size;
    }
    if (cli.count("--quit-after")) {
        auto seconds = platform::ParseDouble(quit_after);
        // Written as !(x > 0) rather than x <= 0 so that a NaN is refused as well. The upper bound
        // is 1e6 seconds.
        if (!seconds || !(*seconds > 0) || *seconds > 1e6)
            return Usage("--quit-after takes a number of seconds above 0, got '" + quit_after +
                         "'");
        o.quit_after = *seconds;
    }
    // Only the pairs that exclude each other are settled here. --headless with neither a script
    // nor a recording passes and is refused later in RunMain.
    if (!o.script.empty() && !o.headless) return Usage("--script needs --headless");
    if (!o.replay.empty() && (!o.script.empty() || o.check_assets))
        return Usage("--replay goes with neither --script nor --check-assets");
    // No value means that the program goes on with the options read.
    return std::nullopt;
}

int CheckAssets(platform::Engine& engine) {
    // Problems go to the error stream, one a line, and the good result to standard output; the
    // exit code is 0 only when the list is empty.
    auto problems = platform::AssetCheck::RunAll(engine);
    for (auto& p : problems) std::cerr << p << "\n";
    if (problems.empty()) {
        std::cout << "assets ok (" << platform::AssetCheck::Names().size() << " checks)\n";
        return 0;
    }
    std::cerr << problems.size() << " problem(s) found\n";
    return 1;
}

bool ReadWhole(const std::string& path, std::string& text, std::string& error) {
    // Binary mode keeps the bytes as they are in the file. On failure the error is a phrase that
    // the caller puts after the path; an empty file is no failure and gives an empty text.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return true;
}

// What no recording may hold: the values of the secret settings and the install cookie.
std::vector<std::string> RunSecrets() {
    std::vector<std::string> secrets;
    // Describe() supplies the names only; the value to keep out of the recording is taken from
    // Get().
    for (const auto& [name, shown] : platform::Config::App().Describe())
        if (platform::Config::IsSecret(name)) secrets.push_back(platform::Config::App().Get(name));
    // The cookie may not be stored yet, or may be of another type than text; in both cases there
    // is nothing to add.
    if (auto cookie = platform::Settings::App().Find(storage::PrefKeys::COOKIE.name))
        if (auto* text = std::get_if<std::string>(&cookie->value)) secrets.push_back(*text);
    return secrets;
}

// Plays a recording headless, one recorded frame after the other; 0 when it came out as
// recorded.
int PlayHeadless(platform::Engine& engine, bool print_dialogue) {
    DialoguePrinter printer(std::cout);
    // Null when no playback is set, which counts as a failure: the loop is skipped and the result
    // is 1.
    const platform::ReplayPlayback* playback = engine.Replays().RunPlayback();
    while (playback && !playback->Finished()) {
        // Each turn passes the same fixed frame time, so the speed of the machine does not enter
        // into the playback.
        engine.Frame(platform::ScriptRunner::FRAME_SECONDS);
        if (print_dialogue) printer.AfterFrame(engine);
    }
    if (!playback) return 1;
    std::cout << "replay: " << playback->FramesRun() << " of " << playback->FrameCount()
              << " frames played";
    if (playback->Diverged())
        std::cout << "; they differ from the recording: " << playback->Divergence();
    std::cout << "\n";
    // A playback that differs from its recording gives 1, so a calling script can tell without
    // reading the output.
    return playback->Diverged() ? 1 : 0;
}

}  // namespace

int RunMain(int argc, char** argv) {
    BootOptions boot;
    Options o;
    if (auto code = ParseOptions(argc, argv, boot, o)) return *code;
    // ParseOptions does not look at this pair, so it is refused here, before anything is started.
    if (o.quit_after > 0 && o.headless) return Usage("--quit-after is for the window");
    std::string error;
    // A script's `expect log` covers the whole run, start-up included, so its lines are kept
    // from here until the runner takes them.
    struct EarlyLog {
        // Guards lines, which the log listener appends to and which may be reached from more than
        // one thread.
        std::mutex mutex;
        std::vector<std::string> lines;
        int listener = 0;
        // The listener holds a reference to this object, so it has to be removed before the object
        // goes away, on an early return too.
        ~EarlyLog() { Stop(); }
        void Stop() {
            // A listener of 0 means none. Resetting it makes a second Stop harmless, as when the
            // destructor follows the call made before the script runs.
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
        // Stays empty unless a temporary folder was made below, so a folder named with --data-dir
        // is not removed. It is declared before the recorder and the engine and therefore
        // destroyed after them, once they have finished with their files.
        std::filesystem::path path;
        ~ScratchDataDir() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    } scratch;
    platform::ReplayRecording recording;
    if (!o.replay.empty()) {
        std::string text, why;
        // The second step runs only if the first succeeded, so why holds the reason of whichever
        // failed.
        if (!ReadWhole(o.replay, text, why) || !platform::ReplayLog::Parse(text, recording, why)) {
            std::cerr << "escape: " << o.replay << ": " << why << "\n";
            return 2;
        }
        // A playback starts from the recorded store: never the player's own.
        std::error_code ec;
        // Only a folder that already has a settings.db is refused; a new or empty one is fine. The
        // error_code form keeps exists() from throwing.
        if (!boot.data_dir.empty() &&
            std::filesystem::exists(std::filesystem::path(boot.data_dir) / "settings.db", ec)) {
            std::cerr << "escape: --replay plays on a data folder of its own; " << boot.data_dir
                      << " already holds stored settings\n";
            return 2;
        }
    }
    // A folder given by the player is used as it is; only without one is a temporary folder made.
    if ((o.check_assets || !o.replay.empty()) && boot.data_dir.empty()) {
        std::error_code ec;
        std::string tmpl =
            (std::filesystem::temp_directory_path(ec) /
             (o.check_assets ? "escape-check-assets-XXXXXX" : "escape-replay-XXXXXX"))
                .string();
        // mkdtemp replaces the six X characters in place, so afterwards tmpl holds the name of the
        // folder that was really created.
        if (ec || !mkdtemp(tmpl.data())) {
            std::cerr << "escape: cannot make a temporary data folder\n";
            return 1;
        }
        // Recorded at once, so that each return from here on removes the folder.
        scratch.path = tmpl;
        boot.data_dir = tmpl;
    }
    if (!Boot(boot, error, o.check_assets)) {
        std::cerr << "escape: " << error << "\n";
        return 1;
    }
    if (o.check_assets) platform::Log::CloseFile();
    LinkRemoteSettings();
    if (!o.replay.empty()) {
        // Applied after Boot and before the engine is built, so that the recorded values are the
        // ones the engine and the audio options see.
        for (const auto& [name, value] : recording.config) platform::Config::App().Set(name, value);
        if (!platform::Settings::App().Apply(recording.store)) {
            std::cerr << "escape: the recorded settings could not be stored for the replay\n";
            return 1;
        }
    }
    platform::EngineOptions engine_options;
    engine_options.headless = o.headless || o.check_assets;
    // A playback takes the seed of its recording, so that the engine starts from the same random
    // state; other runs use the setting, or 0 without one.
    engine_options.random_seed =
        !o.replay.empty() ? recording.seed
                          : static_cast<uint32_t>(platform::Config::App().GetInt("random.seed", 0));
    // Declared before the engine, which tells it of frames until its last one.
    platform::ReplayFileWriter recorder;
    platform::Engine engine(engine_options);

    // Leaves before the recorder is opened, so a check makes no recording.
    if (o.check_assets) return CheckAssets(engine);
    // Passed as a function rather than a finished list, so the values are read when it is called;
    // the install cookie may be stored only after this point.
    engine.Replays().SetSecrets(RunSecrets);
    if (o.replay.empty()) {
        // Every run is recorded for problem reports; the playback of one is not.
        if (recorder.Open(platform::ReplayFileWriter::AppFolder(),
                          platform::ReplayFileWriter::HeaderFor(engine, platform::Config::App(),
                                                                PLAY_SETTINGS,
                                                                {storage::PrefKeys::COOKIE.name})))
            engine.Replays().AddSink(&recorder);
    } else {
        platform::ReplayPlayback::Options play;
        // Headless playback is advanced by the loop in PlayHeadless; in the window it keeps to
        // real time.
        play.pace = o.headless ? platform::ReplayPlayback::Pace::Stepped
                               : platform::ReplayPlayback::Pace::RealTime;
        play.on_end = [](const platform::ReplayPlayback& p) {
            platform::Log::Info("replay: played " + std::to_string(p.FramesRun()) +
                                " recorded frames; the game goes on from here");
        };
        // The frames are moved out, so recording.frames must not be used after this. The seed,
        // settings and store were read above.
        engine.Replays().Play(
            std::make_unique<platform::ReplayPlayback>(std::move(recording.frames), play));
    }
    SaveNotice::Install(engine);
    // Labels wrap and grow by the real fonts' widths, headless or not.
    platform::InstallTextMetrics();

    // Services stepped by the frame loop. Headless runs never open a sound device.
    if (engine_options.headless && !platform::Config::App().Find("audio.device"))
        platform::Config::App().Set("audio.device", "none");
    std::string audio_error;
    // Read after the headless default for "audio.device" has been set, or that default would have
    // no effect.
    platform::AudioKit::Options audio = platform::AudioKit::OptionsFrom(platform::Config::App());
    audio.open_device = [](std::string* why) -> std::unique_ptr<platform::AudioBackend> {
        return platform::SdlAudioBackend::Open(why);
    };
    // The window opens the device once its first frame is up (AudioKit::StartDeviceOpen).
    audio.open_in_background = !engine_options.headless;
    // A failure is logged and the run goes on without ending, so a missing sound device does not
    // stop the game.
    if (!engine.Audio().Open(audio, &audio_error)) platform::Log::Error("audio: " + audio_error);
    game::PlayerSettings::ApplyAudio(engine.Audio());  // the player's volumes from the start
    if (engine_options.headless) {
        // Headless frames run as fast as they can; paced while the network is awaited, so
        // time-outs and answers come in the order they would for a player.
        engine.AddFrameHook([](double real_delta) {
            // The frame's seconds become whole milliseconds, cut off rather than rounded: 0.0167
            // gives 16.
            platform::WebClient::App().PollPaced(
                std::chrono::milliseconds(static_cast<int>(real_delta * 1000)));
        });
    } else {
        engine.AddFrameHook([](double) { platform::WebClient::App().Poll(); },
                            [] {
                                // Gives 0 while a request is pending and infinity when none is.
                                return platform::WebClient::App().PendingCount() > 0
                                           ? 0.0
                                           : std::numeric_limits<double>::infinity();
                            });
    }

    // Comes before the script branch, since a headless playback has no script and would be refused
    // there.
    if (o.headless && !o.replay.empty()) return PlayHeadless(engine, o.print_dialogue);
    if (o.headless) {
        if (o.script.empty()) return Usage("--headless needs --script FILE or --replay FILE");
        platform::ScriptRunner::Hooks hooks;
        hooks.dialogue = [](platform::Engine& e) { return game::CurrentDialogue(e); };
        hooks.key = [](platform::Engine& e, const std::string& key) {
            platform::KeyShortcuts::Press(e, key);
        };
        hooks.screenshot = [](platform::Engine& e, const std::string& path, int w, int h,
                              std::string& err) {
            return platform::SaveScreenshot(e, path, w, h, err);
        };
        // The printer and the shots are used by reference in after_frame, so they are declared
        // before the runner and outlive it.
        DialoguePrinter printer(std::cout);
        SceneShots shots(platform::Config::App().Get("script.screenshots", ""), hooks.screenshot,
                         std::cout);
        hooks.after_frame = [&](platform::Engine& e) {
            if (o.print_dialogue) printer.AfterFrame(e);
            shots.AfterFrame(e);
        };
        platform::ScriptRunner runner(engine, hooks, std::cout);
        // The listener must be gone before lines is moved, or a later log line would be appended
        // to the vector being handed over.
        early_log.Stop();
        runner.TakeEarlierLog(std::move(early_log.lines));
        // Without --scene nothing is loaded here and the script starts with no scene from the
        // command line. A scene that cannot be loaded ends the run with 1.
        if (!o.scene.empty() && !engine.LoadSceneNow(o.scene, false)) return 1;
        // The code is kept so that the screenshots are finished before returning, whether the
        // script passed or failed.
        int code = runner.RunFile(o.script);
        shots.Finish(engine);
        return code;
    }

    // --scene wins over the "app.first_scene" setting, and "ServerCheck" is used when neither is
    // given.
    std::string first_scene =
        o.scene.empty() ? platform::Config::App().Get("app.first_scene", "ServerCheck") : o.scene;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as missing. One of the two is enough, so a Wayland
    // session without DISPLAY passes.
    if ((!display || !*display) && (!wayland || !*wayland)) {
        std::cerr << "escape: no display found (DISPLAY is not set); use --headless --script FILE "
                     "to play a script\n";
        return 3;
    }
    // A playback in the window skips this load; a normal run cannot go on without its first scene.
    if (o.replay.empty() && !engine.LoadSceneNow(first_scene, false)) {
        std::cerr << "escape: the scene '" << first_scene
                  << "' could not be loaded (see the log above)\n";
        return 1;
    }
    platform::DesktopOptions desktop;
    // Width and height are both 0 when --window was not given, since ParseOptions sets them
    // together.
    desktop.width = o.window_w;
    desktop.height = o.window_h;
    desktop.fullscreen = o.fullscreen;
    desktop.quit_after = o.quit_after;
    return platform::RunDesktop(engine, desktop);
}

}  // namespace app
