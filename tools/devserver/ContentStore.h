// The answers the development server gives, kept as text files in a content folder (the
// defaults ship in tools/devserver/content/). Files are read at every request, so a tester can
// edit them while the server runs; the control endpoint can override any file in memory until
// the next reset.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace devserver {

class ContentStore {
public:
    explicit ContentStore(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& Root() const { return root_; }

    // The text of `name` ("init.json", "json/webviewdata.json"): the in-memory override if one
    // is set, else the file under the content folder. Nothing for a missing file or for a name
    // that would leave the folder (absolute, "..", empty parts).
    std::optional<std::string> Get(const std::string& name) const;
    // Replaces `name` in memory; false for a name that would leave the folder.
    bool Override(const std::string& name, std::string text);
    // Drops every override.
    void Reset();

    static bool IsSafeName(const std::string& name);

private:
    std::filesystem::path root_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> overrides_;
};

}  // namespace devserver
