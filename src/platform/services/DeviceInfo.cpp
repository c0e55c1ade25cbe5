/*
 * Answers questions about the network, the language and the screen from the settings first, then
 * from the machine. The reachability check takes the server's host from its address and looks at
 * the network interfaces only when that host is not loopback. The language comes from a locale
 * text that is cut down to its code and looked up in a table. Nothing is cached, so a changed
 * setting takes effect at the next call.
 */
#include "platform/services/DeviceInfo.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <cstdlib>
#include <utility>

#include "platform/core/Config.h"
#include "platform/core/StringUtil.h"
#include "platform/scene/Engine.h"

namespace platform {

namespace {

bool IsLoopbackHost(const std::string& host) {
    std::string h = ToLower(host);
    // The IPv6 form is compared without brackets because HostOf has already removed them.
    return h == "localhost" || h == "::1" || StartsWith(h, "127.");
}

bool AnyInterfaceUp() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return true;  // cannot tell: do not hide the network
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        // getifaddrs may list an interface without an address; such an entry does not count as a
        // network.
        if (!a->ifa_addr) continue;
        unsigned flags = a->ifa_flags;
        up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return up;
}

// Language codes (ISO 639-1) to the names the maker's servers use.
const std::pair<const char*, const char*> LANGUAGES[] = {
    {"af", "Afrikaans"},  {"ar", "Arabic"},    {"eu", "Basque"},    {"be", "Belarusian"},
    {"bg", "Bulgarian"},  {"ca", "Catalan"},   {"cs", "Czech"},     {"da", "Danish"},
    {"nl", "Dutch"},      {"en", "English"},   {"et", "Estonian"},  {"fo", "Faroese"},
    {"fi", "Finnish"},    {"fr", "French"},    {"de", "German"},    {"el", "Greek"},
    {"he", "Hebrew"},     {"hu", "Hungarian"}, {"is", "Icelandic"}, {"id", "Indonesian"},
    {"it", "Italian"},    {"ja", "Japanese"},  {"ko", "Korean"},    {"lv", "Latvian"},
    {"lt", "Lithuanian"}, {"nb", "Norwegian"}, {"no", "Norwegian"}, {"pl", "Polish"},
    {"pt", "Portuguese"}, {"ro", "Romanian"},  {"ru", "Russian"},   {"sh", "SerboCroatian"},
    {"sk", "Slovak"},     {"sl", "Slovenian"}, {"es", "Spanish"},   {"sv", "Swedish"},
    {"th", "Thai"},       {"tr", "Turkish"},   {"uk", "Ukrainian"}, {"vi", "Vietnamese"},
    {"hi", "Hindi"},
};

}  // namespace

NetworkReachability DeviceInfo::InternetReachability() {
    std::string mode = ToLower(Trim(Config::App().Get("device.network", "auto")));
    bool reachable;
    if (mode == "off" || mode == "false" || mode == "0") {
        reachable = false;
    } else if (mode == "on" || mode == "true" || mode == "1") {
        reachable = true;
    } else {
        // Any other text, not only "auto", ends up here. A loopback server counts as reachable
        // even with every interface down, and the interfaces are then not listed at all.
        reachable =
            IsLoopbackHost(HostOf(Config::App().Get("server.primary_root"))) || AnyInterfaceUp();
    }
    return reachable ? NetworkReachability::ReachableViaLocalAreaNetwork
                     : NetworkReachability::NotReachable;
}

std::string DeviceInfo::Locale() {
    std::string set = Trim(Config::App().Get("device.language"));
    if (!set.empty()) return set;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // A variable that is set but empty counts as unset, so an empty LC_ALL lets LC_MESSAGES
        // decide.
        if (v && *v) return v;
    }
    return "C";
}

std::string DeviceInfo::SystemLanguage() {
    return LanguageOf(Locale());
}

std::string DeviceInfo::LanguageOf(std::string_view locale) {
    std::string l = ToLower(locale);
    // "ja_JP.UTF-8" is lowered to "ja_jp.utf-8" and cut at index 2, giving the code "ja". Without
    // a separator the whole text is the code, so "C" becomes "c" and ends as "Unknown".
    size_t end = l.find_first_of("_-.@");
    std::string code = l.substr(0, end);
    std::string region = end == std::string::npos ? "" : l.substr(end);
    if (code == "zh") {
        // The region keeps its separator and whatever follows: "zh_TW.UTF-8" leaves "_tw.utf-8",
        // hence the prefix tests. The script may stand before a region, as in "zh-Hant-MO", so it
        // is searched for anywhere. Plain "zh" is Simplified.
        bool traditional = StartsWith(region, "_tw") || StartsWith(region, "-tw") ||
                           StartsWith(region, "_hk") || StartsWith(region, "-hk") ||
                           Contains(region, "hant");
        return traditional ? "ChineseTraditional" : "ChineseSimplified";
    }
    for (const auto& [c, name] : LANGUAGES) {
        if (code == c) return name;
    }
    return "Unknown";
}

std::string DeviceInfo::HostOf(std::string_view url) {
    size_t sep = url.find("://");
    if (sep == std::string_view::npos) return "";
    std::string_view rest = url.substr(sep + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    if (StartsWith(rest, "[")) {
        size_t close = rest.find(']');
        // For "[::1]:80" the bracket closes at index 4, so three characters from index 1 remain.
        // An IPv6 host must return here, before the cut at the first colon.
        return close == std::string_view::npos ? "" : std::string(rest.substr(1, close - 1));
    }
    return std::string(rest.substr(0, rest.find(':')));
}

int DeviceInfo::ScreenWidth() {
    return Engine::SCREEN_WIDTH;
}

int DeviceInfo::ScreenHeight() {
    return Engine::SCREEN_HEIGHT;
}

int DeviceInfo::ScreenDpi() {
    int dpi = Config::App().GetInt("device.dpi", DEFAULT_DPI);
    return dpi > 0 ? dpi : DEFAULT_DPI;
}

}  // namespace platform
