/*
 * Splits the shared options from a command line, then turns them into folders, settings and
 * logging. ParseCommonOptions fills the BootOptions that Boot consumes. Boot works in order of
 * dependency: the data folder, the overrides, the assets folder found through them, the two
 * settings files, and last the log file. Both return false on failure and take an error text for
 * the reason.
 */
#include "app/Bootstrap.h"

#include <filesystem>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace app {

bool ParseCommonOptions(const std::vector<std::string>& args, BootOptions& options,
                        std::vector<std::string>& rest, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the following argument and moves i onto it, so the loop does not read the value as
        // an option of its own. A flag in last place has no value and ends the parse with an
        // error.
        auto value = [&](const char* flag) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = std::string(flag) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--") {  // what follows is not an option, even where it looks like one
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (a == "--data-dir") {
            auto v = value("--data-dir");
            if (!v) return false;
            options.data_dir = *v;
        } else if (a.rfind("--data-dir=", 0) == 0) {
            // The prefix "--data-dir=" is 11 characters long, so "--data-dir=/tmp/x" gives
            // "/tmp/x"; nothing after the '=' means the default folder.
            options.data_dir = a.substr(11);
        } else if (a == "--set") {
            auto v = value("--set");
            if (!v) return false;
            if (v->find('=') == std::string::npos) {
                error = "--set takes NAME=VALUE, got '" + *v + "'";
                return false;
            }
            options.overrides.push_back(*v);
        } else {
            rest.push_back(a);
        }
    }
    return true;
}

bool Boot(const BootOptions& options, std::string& error, bool quiet_log) {
    using platform::Config;
    using platform::Paths;
    if (quiet_log) platform::Log::SetStderrLevel(platform::LogLevel::Warn);
    Paths::SetDataDir(options.data_dir.empty() ? Paths::DefaultDataDir()
                                               : std::filesystem::path(options.data_dir));
    Config& config = Config::App();
    // Applied before the files are read, because an assets.dir override decides which default.ini
    // is loaded: with /g/assets it is /g/config/default.ini.
    for (const auto& o : options.overrides) config.ApplyOverride(o);
    if (auto assets = config.Find("assets.dir")) Paths::SetAssetsDir(*assets);
    auto project_defaults = Paths::AssetsDir().parent_path() / "config" / "default.ini";
    if (!config.LoadFile(project_defaults.string(), &error)) return false;
    if (!config.LoadFile((Paths::DataDir() / "settings.ini").string(), &error)) return false;
    // File settings written relative are relative to the project folder, wherever the game runs.
    for (const char* name : {"tls.ca_file"}) {
        auto value = config.Find(name);
        if (value && !value->empty() && std::filesystem::path(*value).is_relative())
            config.Set(name, (Paths::AssetsDir().parent_path() / *value).string());
    }
    // How much of the log reaches stderr (the log file always gets everything).
    if (auto level = config.Find("log.stderr_level")) {
        // An unknown word leaves the level as it was; a known one replaces the level set for
        // quiet_log.
        if (*level == "debug")
            platform::Log::SetStderrLevel(platform::LogLevel::Debug);
        else if (*level == "info")
            platform::Log::SetStderrLevel(platform::LogLevel::Info);
        else if (*level == "warn")
            platform::Log::SetStderrLevel(platform::LogLevel::Warn);
        else if (*level == "error")
            platform::Log::SetStderrLevel(platform::LogLevel::Error);
    }
    platform::Log::OpenFile((Paths::DataDir() / "escape.log").string());
    return true;
}

}  // namespace app
