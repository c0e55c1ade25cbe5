// escape-tool settings: looks at and edits the player's stored settings (settings.db in the data
// folder chosen by --data-dir). Safe while the game runs: every change is one committed write.
//
//   settings list                  one line per key: key TAB type TAB value, in key order
//   settings get KEY               the value alone; exit 1 when the key is absent
//   settings set KEY TYPE VALUE    TYPE is int, float or text
//   settings reset                 removes every key
//
// Exit codes: 0 done, 1 the key is absent or the store failed, 2 bad arguments.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "platform/core/Settings.h"

namespace {

using platform::Settings;
using platform::SettingType;

constexpr const char* USAGE =
    "settings list | settings get KEY | settings set KEY int|float|text VALUE | settings reset";

int UsageError(const std::string& message) {
    std::cerr << "escape-tool settings: " << message << "\n"
              << "usage: escape-tool [--data-dir DIR] " << USAGE << "\n";
    return 2;
}

// One line per key even for texts with line breaks or tabs: control characters and the
// backslash are written as escapes.
std::string Escape(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

template <typename T>
bool ParseWhole(const std::string& text, T& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;  // from_chars takes no plus sign
    auto [ptr, ec] = std::from_chars(begin, end, value);
    return begin != end && ec == std::errc() && ptr == end;
}

bool OpenStore(Settings& store) {
    std::string error;
    if (store.Open(Settings::AppPath(), &error)) return true;
    std::cerr << "escape-tool settings: cannot open " << Settings::AppPath().string() << ": "
              << error << "\n";
    return false;
}

int List(Settings& store) {
    for (const auto& e : store.List())
        std::cout << Escape(e.key) << '\t' << SettingTypeName(e.Type()) << '\t'
                  << Escape(Settings::FormatValue(e.value)) << '\n';
    return 0;
}

int Get(Settings& store, const std::string& key) {
    auto entry = store.Find(key);
    if (!entry) {
        std::cerr << "escape-tool settings: no key \"" << key << "\"\n";
        return 1;
    }
    std::cout << Settings::FormatValue(entry->value) << '\n';
    return 0;
}

int Set(Settings& store, const std::string& key, const std::string& type_name,
        const std::string& text) {
    if (!Settings::IsStorableKey(key))
        return UsageError("a key must be UTF-8 text that is not empty");
    auto type = platform::ParseSettingType(type_name);
    if (!type) return UsageError("unknown type \"" + type_name + "\" (int, float or text)");
    bool ok = false;
    switch (*type) {
        case SettingType::Int: {
            std::int32_t value = 0;
            if (!ParseWhole(text, value))
                return UsageError("\"" + text + "\" is not a 32-bit integer");
            ok = store.SetInt(key, value);
            break;
        }
        case SettingType::Float: {
            float value = 0;
            if (!ParseWhole(text, value) || !std::isfinite(value))
                return UsageError("\"" + text + "\" is not a finite 32-bit float");
            ok = store.SetFloat(key, value);
            break;
        }
        case SettingType::Text:
            ok = store.SetString(key, text);
            break;
    }
    if (!ok) {
        std::cerr << "escape-tool settings: \"" << key << "\" was not saved (see the log)\n";
        return 1;
    }
    return 0;
}

int Reset(Settings& store) {
    int removed = 0;
    if (!store.DeleteAll(&removed)) {
        std::cerr << "escape-tool settings: the keys were not removed (see the log)\n";
        return 1;
    }
    std::cout << "removed " << removed << (removed == 1 ? " key\n" : " keys\n");
    return 0;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty()) return UsageError("missing sub-command");
    const std::string& sub = args[0];
    size_t want = sub == "list" || sub == "reset" ? 1 : sub == "get" ? 2 : sub == "set" ? 4 : 0;
    if (want == 0) return UsageError("unknown sub-command \"" + sub + "\"");
    if (args.size() != want)
        return UsageError("\"" + sub + "\" takes " + std::to_string(want - 1) + " argument" +
                          (want == 2 ? "" : "s") + ", got " + std::to_string(args.size() - 1));

    Settings store;
    if (!OpenStore(store)) return 1;
    if (sub == "list") return List(store);
    if (sub == "get") return Get(store, args[1]);
    if (sub == "set") return Set(store, args[1], args[2], args[3]);
    return Reset(store);
}

const tool::ToolCommand command("settings", USAGE, Run);

}  // namespace
