// The scripted play-throughs (tests/play/*.play) as material for tests of the game binary: their
// lines, the taps among them, a headless run of a script on a data folder with the dialogue
// printed, and what the run left in the store.
#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Settings.h"
#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace testing_support {

// The play-throughs, sorted by name.
inline std::vector<std::filesystem::path> PlayScripts() {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(
             std::filesystem::path(ESCAPE_SOURCE_DIR) / "tests/play"))
        if (e.path().extension() == ".play") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

inline std::vector<std::string> ScriptLines(const std::filesystem::path& path) {
    std::vector<std::string> lines;
    std::string text = ReadWholeFile(path), line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

inline std::string JoinLines(const std::vector<std::string>& lines, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to && i < lines.size(); ++i) out += lines[i] + "\n";
    return out;
}

// The indices of the lines that tap something.
inline std::vector<size_t> TapLines(const std::vector<std::string>& lines) {
    std::vector<size_t> out;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("tap ", 0) == 0 || lines[i].rfind("tap-at ", 0) == 0) out.push_back(i);
    return out;
}

// The scene a script starts in ("" when it names none).
inline std::string FirstScene(const std::vector<std::string>& lines) {
    for (const std::string& l : lines)
        if (l.rfind("scene ", 0) == 0) return l.substr(6);
    return {};
}

struct PlayResult {
    int exit_code = -1;
    std::string out, err;
    // The dialogue lines printed, each whole (its sub-lines joined with "\n").
    std::vector<std::string> dialogue;
};

inline std::vector<std::string> DialogueOf(const std::string& out) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        std::string line = out.substr(at, end == std::string::npos ? end : end - at);
        at = end == std::string::npos ? out.size() : end + 1;
        if (line.rfind("dialogue: ", 0) == 0)
            lines.push_back(line.substr(10));
        else if (!lines.empty() && line.rfind("          ", 0) == 0)
            lines.back() += "\n" + line.substr(10);
    }
    return lines;
}

// Runs the game headless with `args` (a --data-dir and a --script or --replay among them).
inline PlayResult RunGame(const std::vector<std::string>& args) {
    TempDir scratch("escape-play");
    BinaryRun run = RunBinary("escape", args, scratch.Path());
    return {run.exit_code, run.out, run.err, DialogueOf(run.out)};
}

// Plays `script` (text) headless on `data_dir`, printing the dialogue.
inline PlayResult PlayText(const std::filesystem::path& data_dir, const std::string& script,
                           std::vector<std::string> extra = {}) {
    TempDir scratch("escape-script");
    const auto file = scratch.Path() / "run.play";
    WriteFile(file, script);
    std::vector<std::string> args = {"--headless",       "--data-dir", data_dir.string(),
                                     "--print-dialogue", "--script",   file.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunGame(args);
}

// Every stored setting of a data folder, as "type value" by key.
inline std::map<std::string, std::string> StoreOf(const std::filesystem::path& data_dir) {
    std::map<std::string, std::string> out;
    platform::Settings store(data_dir / "settings.db");
    for (const auto& e : store.List())
        out[e.key] = std::string(platform::SettingTypeName(e.Type())) + " " +
                     platform::Settings::FormatValue(e.value);
    return out;
}

// The keys that differ between two stores, each with both values, one a line.
inline std::string StoreDifference(const std::map<std::string, std::string>& a,
                                   const std::map<std::string, std::string>& b) {
    std::string out;
    std::map<std::string, std::string> all = a;
    all.insert(b.begin(), b.end());
    for (const auto& [key, ignored] : all) {
        auto x = a.find(key), y = b.find(key);
        std::string va = x == a.end() ? "(absent)" : x->second;
        std::string vb = y == b.end() ? "(absent)" : y->second;
        if (va != vb) out += "  " + key + ": " + va + " | " + vb + "\n";
    }
    return out;
}

}  // namespace testing_support
