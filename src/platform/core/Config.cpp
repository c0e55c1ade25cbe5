/*
 * Resolves a named setting from three layers: overrides held in memory, the process environment,
 * and values read from files. Find() alone knows the order of the layers, and the getters go
 * through it, giving the caller's fallback when a name is missing or its text does not parse as
 * the wanted type. A file loaded later overwrites the names of an earlier one, so the weakest file
 * has to be loaded first.
 */
#include "platform/core/Config.h"

#include <cstdlib>
#include <fstream>

#include "platform/core/StringUtil.h"

namespace platform {

bool Config::LoadFile(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) return true;
    std::string line;
    int line_no = 0;
    while (std::getline(in, line)) {
        ++line_no;
        // Editors on some systems start a UTF-8 file with a byte-order mark.
        if (line_no == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        // Only the first '=' splits the line: "a = b=c" stores the value "b=c" under "a".
        auto eq = t.find('=');
        if (eq == std::string::npos || Trim(t.substr(0, eq)).empty()) {
            if (error) *error = path + ":" + std::to_string(line_no) + ": expected NAME = VALUE";
            return false;
        }
        // "a =" stores an empty string, which Find() reports as present, so Get() returns "" and
        // not the fallback.
        values_[Trim(t.substr(0, eq))] = Trim(t.substr(eq + 1));
    }
    return true;
}

bool Config::ApplyOverride(const std::string& assignment) {
    auto eq = assignment.find('=');
    if (eq == std::string::npos) return false;
    std::string name = Trim(assignment.substr(0, eq));
    if (name.empty()) return false;
    // Unlike a file value, this one keeps its spaces: "a= b" stores " b".
    overrides_[name] = assignment.substr(eq + 1);
    return true;
}

void Config::Set(const std::string& name, const std::string& value) {
    overrides_[name] = value;
}

std::string Config::EnvName(const std::string& name) {
    std::string env = "ESCAPE_";
    for (char c : name) {
        // '.' and '-' both become '_', so "a.b" and "a-b" share one variable.
        if (c == '.' || c == '-')
            env += '_';
        else if (c >= 'a' && c <= 'z')
            env += static_cast<char>(c - 'a' + 'A');
        else
            env += c;
    }
    return env;
}

std::optional<std::string> Config::Find(const std::string& name) const {
    if (auto it = overrides_.find(name); it != overrides_.end()) return it->second;
    // A variable that is set but empty still counts as found and hides the file's value.
    if (const char* env = std::getenv(EnvName(name).c_str())) return std::string(env);
    if (auto it = values_.find(name); it != values_.end()) return it->second;
    return std::nullopt;
}

std::string Config::Get(const std::string& name, const std::string& fallback) const {
    return Find(name).value_or(fallback);
}

int Config::GetInt(const std::string& name, int fallback) const {
    auto v = Find(name);
    if (!v) return fallback;
    auto parsed = ParseInt(*v);
    return parsed ? *parsed : fallback;
}

double Config::GetFloat(const std::string& name, double fallback) const {
    auto v = Find(name);
    if (!v) return fallback;
    auto parsed = ParseDouble(*v);
    return parsed ? *parsed : fallback;
}

bool Config::GetBool(const std::string& name, bool fallback) const {
    auto v = Find(name);
    if (!v) return fallback;
    std::string s = ToLower(Trim(*v));
    if (s == "1" || s == "true" || s == "yes" || s == "on") return true;
    if (s == "0" || s == "false" || s == "no" || s == "off") return false;
    return fallback;
}

bool Config::IsSecret(const std::string& name) {
    std::string n = ToLower(name);
    // Matched on the lower-case name, so "Crypt.KEY" is masked as well.
    return EndsWith(n, ".key") || EndsWith(n, ".iv") || EndsWith(n, "_key") ||
           n.find("secret") != std::string::npos || n.find("password") != std::string::npos ||
           n.find("sdk_key") != std::string::npos || n.find("sdkkey") != std::string::npos;
}

std::vector<std::pair<std::string, std::string>> Config::Describe() const {
    // The names come from files and overrides only; a name set just in the environment is not
    // listed. The value shown still comes from Find(), so an environment value replaces the file's
    // here too.
    std::map<std::string, std::string> all = values_;
    for (auto& [k, v] : overrides_) all[k] = v;
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& [k, v] : all) {
        std::string shown = Find(k).value_or(v);
        out.emplace_back(k, IsSecret(k) ? std::string("********") : shown);
    }
    return out;
}

Config& Config::App() {
    static Config config;
    return config;
}

}  // namespace platform
