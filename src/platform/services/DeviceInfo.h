// Facts about the device the game runs on: whether a network is there, the system language,
// and the screen's size and density.
//
// Settings take precedence over what the machine reports, so tests and players can choose:
// - device.network: "auto" (default), "on" or "off". Auto answers reachable when the maker's
//   server (the host of server.primary_root) is this machine's loopback, and otherwise when
//   some interface other than loopback is up and running. No name is resolved: a lookup can
//   block the frame loop for seconds, and the request that follows reports any real failure.
// - device.language: a locale such as "ja_JP" or "en_US"; empty: the environment's LC_ALL,
//   LC_MESSAGES, then LANG (the POSIX order).
// - device.dpi: the screen density in dots per inch (default 320). The screen size is the
//   engine's reference screen, which the window shows scaled.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class NetworkReachability { NotReachable, ReachableViaLocalAreaNetwork };

class DeviceInfo {
public:
    static constexpr int DEFAULT_DPI = 320;

    static NetworkReachability InternetReachability();
    static bool HasNetwork() { return InternetReachability() != NetworkReachability::NotReachable; }

    // The locale the language comes from ("ja_JP.UTF-8", "C", ...).
    static std::string Locale();
    // The language's English name as the maker's servers expect it ("Japanese", "English",
    // "ChineseSimplified", ...), "Unknown" when the locale names none we know.
    static std::string SystemLanguage();
    static bool IsJapanese() { return SystemLanguage() == "Japanese"; }

    static int ScreenWidth();
    static int ScreenHeight();
    static int ScreenDpi();

    // The host part of an http(s) address ("[::1]" gives "::1"); empty when there is none.
    static std::string HostOf(std::string_view url);
    // The language name for a locale text (see SystemLanguage).
    static std::string LanguageOf(std::string_view locale);

    DeviceInfo() = delete;
};

}  // namespace platform
