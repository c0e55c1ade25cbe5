/*
 * Sends each message to stderr, to a log file if one is open, and then to the registered
 * listeners. One process-wide state, created on first use, holds the loggers, the listeners and
 * the stderr level, and each public operation locks its mutex for the whole call.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <map>
#include <memory>
#include <mutex>

namespace platform {

namespace {

struct LogState {
    std::mutex mutex;
    std::shared_ptr<spdlog::logger> err;
    std::shared_ptr<spdlog::logger> file;
    std::map<int, Log::Listener> listeners;
    int next_id = 1;
    LogLevel stderr_level = LogLevel::Info;
};

LogState& State() {
    static LogState state;
    return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return spdlog::level::debug;
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warn:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Made on the first write, under the lock, so two threads cannot both create it.
    if (!s.err) {
        s.err = std::make_shared<spdlog::logger>(
            "escape", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        s.err->set_pattern("%H:%M:%S.%e %^%l%$ %v");
        s.err->set_level(spdlog::level::debug);
    }
    // The message goes in as an argument of "{}", so braces inside it are printed and not read as
    // format fields.
    if (level >= s.stderr_level) s.err->log(ToSpd(level), "{}", message);
    if (s.file) {
        s.file->log(ToSpd(level), "{}", message);
        if (level >= LogLevel::Warn) s.file->flush();
    }
    // The mutex is not recursive: a listener that logs, or adds or removes a listener, would lock
    // it a second time.
    for (auto& [id, listener] : s.listeners) listener(level, message);
}

void Log::OpenFile(const std::string& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    try {
        s.file = std::make_shared<spdlog::logger>(
            "escape-file", std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false));
        s.file->set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
        s.file->set_level(spdlog::level::debug);
        // Debug lines may wait in the buffer until a line of info level or above flushes them.
        s.file->flush_on(spdlog::level::info);
    } catch (const spdlog::spdlog_ex& e) {
        s.file.reset();
        // Written straight to the logger, because Warn() would take the mutex that is already held
        // here.
        if (s.err) s.err->warn("cannot open log file {}: {}", path, e.what());
    }
}

void Log::CloseFile() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) s.file->flush();
    s.file.reset();
}

void Log::SetStderrLevel(LogLevel level) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.stderr_level = level;
}

int Log::AddListener(Listener listener) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Ids count up from 1 and are not handed out again after a removal.
    int id = s.next_id++;
    s.listeners.emplace(id, std::move(listener));
    return id;
}

void Log::RemoveListener(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.listeners.erase(id);
}

}  // namespace platform
