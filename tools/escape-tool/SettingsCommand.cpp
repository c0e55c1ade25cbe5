// escape-tool settings: looks at and edits the player's stored settings (settings.db in the data
// folder chosen by --data-dir). Safe while the game runs: every change is one committed write.
//
//   settings list                  one line per key: key TAB type TAB value, in key order
//   settings get KEY               the value alone; exit 1 when the key is absent
//   settings set KEY TYPE VALUE    TYPE is int, float or text
//   settings reset                 removes every key
//
// Exit codes: 0 done, 1 the key is absent or the store failed, 2 bad arguments.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ToolCommand.h"
#include "platform/core/Settings.h"

namespace {

using platform::Settings;
using platform::SettingType;

constexpr const char* USAGE =
    "settings list | settings get KEY | settings set KEY int|float|text VALUE | settings reset";

extern const tool::ToolCommand SETTINGS_COMMAND;

int UsageError(const std::string& message) {
    return tool::UsageError(SETTINGS_COMMAND, message);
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
    std::string error;
    for (const auto& e : store.List(&error))
        std::cout << Escape(e.key) << '\t' << SettingTypeName(e.Type()) << '\t'
                  << Escape(Settings::FormatValue(e.value)) << '\n';
    // What was read is printed; a listing that stopped short is still a failure.
    if (!error.empty()) {
        std::cerr << "escape-tool settings: the listing is incomplete: " << error << "\n";
        return 1;
    }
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

int Run(const std::string& sub, const std::vector<std::string>& args) {
    Settings store;
    if (!OpenStore(store)) return 1;
    if (sub == "list") return List(store);
    if (sub == "get") return Get(store, args[0]);
    if (sub == "set") return Set(store, args[0], args[1], args[2]);
    return Reset(store);
}

tool::RunFn Define(CLI::App& cli) {
    struct Sub {
        CLI::App* app;
        std::vector<std::string> values;  // one per positional, in order
    };
    // A deque: the parser keeps pointers into each Sub's values while more are added.
    auto subs = std::make_shared<std::deque<Sub>>();
    auto add = [&](const char* name, const char* description,
                   std::initializer_list<std::pair<const char*, const char*>> positionals) {
        Sub& sub = subs->emplace_back(Sub{cli.add_subcommand(name, description), {}});
        sub.values.resize(positionals.size());
        size_t i = 0;
        for (auto [pos_name, pos_description] : positionals)
            sub.app->add_option(pos_name, sub.values[i++], pos_description);
        sub.app->fallthrough();
    };
    add("list", "one line per key: key TAB type TAB value, in key order", {});
    add("get", "print the value of KEY alone (exit 1 when it is absent)", {{"KEY", "the key"}});
    add("set", "store VALUE under KEY",
        {{"KEY", "the key"}, {"TYPE", "int, float or text"}, {"VALUE", "the value"}});
    add("reset", "remove every key", {});
    // Counts are checked here rather than by the parser, so the message says what was given.
    return [subs](const std::vector<std::string>& extra) {
        for (const Sub& sub : *subs) {
            if (!sub.app->parsed()) continue;
            const std::string name = sub.app->get_name();
            for (const auto& word : extra)
                if (!word.empty() && word[0] == '-')
                    return UsageError("unknown option '" + word +
                                      "' (put -- before a value that starts with -)");
            size_t given = extra.size();
            for (const CLI::Option* o : sub.app->get_options())
                if (o->get_positional() && o->count()) ++given;
            const size_t want = sub.values.size();
            if (given != want)
                return UsageError("\"" + name + "\" takes " + std::to_string(want) + " argument" +
                                  (want == 1 ? "" : "s") + ", got " + std::to_string(given));
            return Run(name, sub.values);
        }
        if (extra.empty()) return UsageError("missing sub-command");
        return UsageError("unknown sub-command \"" + extra[0] + "\"");
    };
}

const tool::ToolCommand SETTINGS_COMMAND("settings", "look at and edit the stored settings", USAGE,
                                         Define);

}  // namespace
