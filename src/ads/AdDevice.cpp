#include "ads/AdDevice.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Config.h"
#include "platform/StringUtil.h"

namespace ads {

namespace {

// Linux lists every network interface under /sys/class/net with its operational state.
bool AnyInterfaceUp() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it("/sys/class/net", ec);
    if (ec) return true;  // cannot tell: do not hide the network from the game
    for (const auto& entry : it) {
        if (entry.path().filename() == "lo") continue;
        std::ifstream in(entry.path() / "operstate");
        std::string state;
        in >> state;
        // Virtual interfaces that have no notion of a carrier report "unknown" while working.
        if (state == "up" || state == "unknown") return true;
    }
    return false;
}

}  // namespace

std::string AdDevice::Locale() {
    std::string set = platform::Config::App().Get("device.language");
    if (!set.empty()) return set;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) return v;
    }
    return "C";
}

bool AdDevice::IsJapanese() {
    std::string locale = platform::ToLower(Locale());
    return platform::StartsWith(locale, "ja") &&
           (locale.size() == 2 || locale[2] == '_' || locale[2] == '-' || locale[2] == '.');
}

bool AdDevice::HasNetwork() {
    std::string mode = platform::ToLower(platform::Config::App().Get("device.network", "auto"));
    if (mode == "off" || mode == "false" || mode == "0") return false;
    if (mode == "on" || mode == "true" || mode == "1") return true;
    return AnyInterfaceUp();
}

}  // namespace ads
