/*
 * Looks up texts by relative name, first in a map of replacements and then on disk. Get and
 * Override both pass the name through IsSafeName, so the map holds accepted names only. One mutex
 * guards the map, and files are read outside it, so a slow disk does not block other requests.
 */
#include "ContentStore.h"

#include <fstream>
#include <sstream>

namespace devserver {

bool ContentStore::IsSafeName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos ||
        name.find('\\') != std::string::npos)
        return false;
    size_t pos = 0;
    // The <= catches a trailing slash: "a/" leaves pos at 2, equal to the size, and the empty last
    // part is refused.
    while (pos <= name.size()) {
        size_t end = name.find('/', pos);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(pos, end - pos);
        if (part.empty() || part == "." || part == "..") return false;
        pos = end + 1;
    }
    return true;
}

std::optional<std::string> ContentStore::Get(const std::string& name) const {
    if (!IsSafeName(name)) return std::nullopt;
    {
        std::lock_guard lock(mutex_);
        if (auto it = overrides_.find(name); it != overrides_.end()) return it->second;
    }
    // With ec, a failed check does not throw and counts as a missing file.
    std::error_code ec;
    auto path = root_ / name;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ContentStore::Override(const std::string& name, std::string text) {
    if (!IsSafeName(name)) return false;
    std::lock_guard lock(mutex_);
    overrides_[name] = std::move(text);
    return true;
}

void ContentStore::Reset() {
    std::lock_guard lock(mutex_);
    overrides_.clear();
}

}  // namespace devserver
