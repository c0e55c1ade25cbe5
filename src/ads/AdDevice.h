// The two device facts the ad code needs: the system language and whether any network is
// there. Settings take precedence over what the machine reports, so tests and players can
// choose: device.language (a locale such as "ja_JP" or "en_US"; empty: LC_ALL, LC_MESSAGES,
// LANG) and device.network ("auto", "on" or "off"; auto: some interface other than loopback is
// up).
#pragma once

#include <string>

namespace ads {

class AdDevice {
public:
    // The locale name the language comes from ("ja_JP.UTF-8", "C", ...).
    static std::string Locale();
    static bool IsJapanese();
    static bool HasNetwork();
};

}  // namespace ads
