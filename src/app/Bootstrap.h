// Start-up steps shared by the game binary and escape-tool: the common command-line options,
// the folders and the configuration. Runs before any engine exists.
#pragma once

#include <string>
#include <vector>

namespace app {

struct BootOptions {
    std::string data_dir;                // --data-dir DIR (empty: the default data folder)
    std::vector<std::string> overrides;  // --set NAME=VALUE, in order
};

// Takes --data-dir and --set out of `args`; the rest is left in `rest` in order. After "--"
// everything goes to `rest` as it is (a text value spelled like an option).
bool ParseCommonOptions(const std::vector<std::string>& args, BootOptions& options,
                        std::vector<std::string>& rest, std::string& error);

// Sets the folders, loads config/default.ini of the assets' project and the player's
// settings.ini, applies the overrides and opens the log file in the data folder.
bool Boot(const BootOptions& options, std::string& error, bool quiet_log = false);

}  // namespace app
