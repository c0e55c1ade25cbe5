/*
 * Declares the shared command-line options and turns them into folders, settings and a log. The
 * order in Boot matters: the data folder and overrides come first, the assets folder follows from
 * them, and both folders then decide which settings files are read. Log settings are applied last,
 * once those files are loaded. A failed load returns false at once with the reason in `error`.
 */
#include "platform/core/Bootstrap.h"

#include <CLI/CLI.hpp>
#include <filesystem>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace platform {

void AddBootOptions(CLI::App& cli, BootOptions& options) {
    // CLI11 keeps references to the fields of `options` and fills them while parsing, so `options`
    // must outlive that parse.
    cli.add_option("--data-dir", options.data_dir,
                   "the player's data folder (default ~/.local/share/escape)")
        ->type_name("DIR")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // One value per --set, so `--set A=1 --set B=2` repeats and a word after it is not eaten.
    cli.add_option("--set", options.overrides, "override a setting (repeatable)")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check([](const std::string& v) {
            // A returned text is the error and an empty one means valid. Only the "=" is required
            // here.
            return v.find('=') == std::string::npos ? "takes NAME=VALUE, got '" + v + "'"
                                                    : std::string();
        });
}

bool Boot(const BootOptions& options, std::string& error, bool quiet_log) {
    if (quiet_log) Log::SetStderrLevel(LogLevel::Warn);
    Paths::SetDataDir(options.data_dir.empty() ? Paths::DefaultDataDir()
                                               : std::filesystem::path(options.data_dir));
    Config& config = Config::App();
    // Applied before any file is read, so that --set assets.dir=DIR can choose the project whose
    // default.ini is loaded.
    for (const auto& o : options.overrides) config.ApplyOverride(o);
    if (auto assets = config.Find("assets.dir")) Paths::SetAssetsDir(*assets);
    // The config folder sits beside the assets folder: /g/assets leads to /g/config/default.ini.
    auto project_defaults = Paths::AssetsDir().parent_path() / "config" / "default.ini";
    if (!config.LoadFile(project_defaults.string(), &error)) return false;
    if (!config.LoadFile((Paths::DataDir() / "settings.ini").string(), &error)) return false;
    // File settings written relative are relative to the project folder, wherever the game runs.
    for (const char* name : {"tls.ca_file"}) {
        auto value = config.Find(name);
        // With assets in /g/assets, "certs/ca.pem" becomes /g/certs/ca.pem. Empty and absolute
        // values stay as they are.
        if (value && !value->empty() && std::filesystem::path(*value).is_relative())
            config.Set(name, (Paths::AssetsDir().parent_path() / *value).string());
    }
    // How much of the log reaches stderr (the log file always gets everything).
    if (auto level = config.Find("log.stderr_level")) {
        // A recognised level replaces the one set for `quiet_log`; any other word leaves the
        // current level alone.
        if (*level == "debug")
            Log::SetStderrLevel(LogLevel::Debug);
        else if (*level == "info")
            Log::SetStderrLevel(LogLevel::Info);
        else if (*level == "warn")
            Log::SetStderrLevel(LogLevel::Warn);
        else if (*level == "error")
            Log::SetStderrLevel(LogLevel::Error);
    }
    Log::OpenFile((Paths::DataDir() / "escape.log").string());
    return true;
}

}  // namespace platform
