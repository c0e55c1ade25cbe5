// App configuration: host names, ids, keys and paths. Values come, lowest priority first, from
// the project's default settings file, the player's settings file in the data folder, the
// environment (ESCAPE_ + the name in upper case with dots as underscores: crypt.key ->
// ESCAPE_CRYPT_KEY) and `--set NAME=VALUE` on the command line.
//
// Names the game code gives keep their spelling (DOMAIN, APPNAME, ...); our own are lower-case
// and dotted (crypt.key, tls.ca_file, ads.fill_rate). Secret values are never printed: use
// Describe() for anything that goes to a log or a screen.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Config {
public:
    // Reads NAME = VALUE lines ('#' starts a comment line; a UTF-8 byte-order mark at the start
    // is skipped). Returns false and fills `error`
    // (file:line: message) on a malformed line; a missing file is not an error.
    bool LoadFile(const std::string& path, std::string* error = nullptr);
    // Parses "NAME=VALUE"; false when there is no '=' or the name is empty.
    bool ApplyOverride(const std::string& assignment);
    void Set(const std::string& name, const std::string& value);

    std::optional<std::string> Find(const std::string& name) const;
    std::string Get(const std::string& name, const std::string& fallback = "") const;
    int GetInt(const std::string& name, int fallback) const;
    double GetFloat(const std::string& name, double fallback) const;
    bool GetBool(const std::string& name, bool fallback) const;

    // Every name with its value as it may be shown: secrets masked.
    std::vector<std::pair<std::string, std::string>> Describe() const;
    static bool IsSecret(const std::string& name);
    static std::string EnvName(const std::string& name);

    // The configuration of the running app (set up by the app's start; tests make their own).
    static Config& App();

private:
    std::map<std::string, std::string> values_;
    std::map<std::string, std::string> overrides_;  // --set, highest priority
};

}  // namespace platform
