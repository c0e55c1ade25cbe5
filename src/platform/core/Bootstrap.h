// Start-up steps shared by the programs that run the game's code (the game and escape-tool): the
// common command-line options, the folders and the configuration. Runs before any engine exists.
#pragma once

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace platform {

struct BootOptions {
    std::string data_dir;                // --data-dir DIR (empty: the default data folder)
    std::vector<std::string> overrides;  // --set NAME=VALUE, in order, repeatable
};

// Adds --data-dir and --set to a program's command line; they are taken wherever they stand
// before "--" (after it every word is a positional value, even one spelled like an option).
void AddBootOptions(CLI::App& cli, BootOptions& options);

// Sets the folders, loads config/default.ini of the assets' project and the player's
// settings.ini, applies the overrides and opens the log file in the data folder.
bool Boot(const BootOptions& options, std::string& error, bool quiet_log = false);

}  // namespace platform
