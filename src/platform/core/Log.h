// The debug log. Every message of the game goes through here: to stderr, to a file in the
// player's data folder once one is opened, and to any listeners (the headless runner records
// the lines so a script can expect them). Messages are UTF-8 and written as they stand.
//
// Secrets (cipher key and IV, SDK keys, the install cookie) must never be passed to the log.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Debug, Info, Warn, Error };

class Log {
public:
    using Listener = std::function<void(LogLevel, std::string_view)>;

    static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warn(std::string_view message) { Write(LogLevel::Warn, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    // Opens (appending) the log file; until then lines go to stderr and listeners only.
    static void OpenFile(const std::string& path);
    static void CloseFile();
    // Lines below this level are dropped from stderr (the file and listeners get everything).
    static void SetStderrLevel(LogLevel level);

    // Listeners are called on the writing thread, under the log's lock; keep them short.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);
};

}  // namespace platform
