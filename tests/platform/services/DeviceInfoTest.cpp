// The device facts and the MD5 digest of the platform.
#include "platform/services/DeviceInfo.h"

#include <gtest/gtest.h>

#include "platform/core/Config.h"
#include "platform/core/Md5.h"

namespace {

using platform::Config;
using platform::DeviceInfo;

TEST(DeviceInfo, LanguageFromTheLocale) {
    struct Case {
        const char* locale;
        const char* language;
    };
    // The part after '.' or '@' plays no role, and both '_' and '-' end the language code. jav_ID
    // must not match on its first two letters. Chinese is the one language here whose result
    // depends on the region, CN or TW.
    for (Case c :
         {Case{"ja_JP.UTF-8", "Japanese"}, Case{"ja", "Japanese"}, Case{"en_US.UTF-8", "English"},
          Case{"de_DE@euro", "German"}, Case{"zh_CN.UTF-8", "ChineseSimplified"},
          Case{"zh_TW.UTF-8", "ChineseTraditional"}, Case{"pt-BR", "Portuguese"},
          Case{"C", "Unknown"}, Case{"POSIX", "Unknown"}, Case{"jav_ID", "Unknown"},
          Case{"", "Unknown"}}) {
        EXPECT_EQ(DeviceInfo::LanguageOf(c.locale), c.language) << c.locale;
    }
    Config::App().Set("device.language", "ja_JP");
    EXPECT_TRUE(DeviceInfo::IsJapanese());
    Config::App().Set("device.language", "fr_FR");
    EXPECT_EQ(DeviceInfo::SystemLanguage(), "French");
    // Replaces fr_FR, which would otherwise stay in the shared settings and make later tests see a
    // French device.
    Config::App().Set("device.language", "");
}

// The "off" row has a loopback server and the "on" row a host under .invalid, which never
// resolves, so an explicit mode has to win over anything the host suggests.
TEST(DeviceInfo, ReachabilityFollowsTheSettingAndTheServerHost) {
    struct Case {
        const char* mode;
        const char* root;
        bool reachable;
    };
    // With "auto", a server on loopback is reachable whatever the other interfaces do.
    for (Case c :
         {Case{"off", "https://127.0.0.1:8932/", false},
          Case{"on", "https://example.invalid/", true},
          Case{"auto", "https://127.0.0.1:8932/", true}, Case{"auto", "http://localhost/", true},
          Case{"auto", "http://[::1]:80/", true}}) {
        Config::App().Set("device.network", c.mode);
        Config::App().Set("server.primary_root", c.root);
        EXPECT_EQ(DeviceInfo::HasNetwork(), c.reachable) << c.mode << " " << c.root;
    }
    Config::App().Set("device.network", "auto");
}

// The host comes out without user name, port, path or the brackets of an IPv6 address. An address
// without a scheme has no host, even if it starts with something that looks like one.
TEST(DeviceInfo, HostOfAnAddress) {
    EXPECT_EQ(DeviceInfo::HostOf("https://127.0.0.1:8932/quillon/"), "127.0.0.1");
    EXPECT_EQ(DeviceInfo::HostOf("http://user@host.example/x?y"), "host.example");
    EXPECT_EQ(DeviceInfo::HostOf("http://[::1]:8931/"), "::1");
    EXPECT_EQ(DeviceInfo::HostOf("host.example/x"), "");
}

TEST(DeviceInfo, ScreenIsTheReferenceScreenWithTheDpiSetting) {
    EXPECT_EQ(DeviceInfo::ScreenWidth(), 1080);
    EXPECT_EQ(DeviceInfo::ScreenHeight(), 1920);
    Config::App().Set("device.dpi", "480");
    EXPECT_EQ(DeviceInfo::ScreenDpi(), 480);
    Config::App().Set("device.dpi", "");
    EXPECT_EQ(DeviceInfo::ScreenDpi(), DeviceInfo::DEFAULT_DPI);
}

TEST(Md5, PublishedVectors) {
    // RFC 1321, appendix A.5.
    EXPECT_EQ(platform::Md5::Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(platform::Md5::Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // 80 bytes do not fit in one 64-byte MD5 block, so this vector also covers carrying the state
    // from one block to the next.
    EXPECT_EQ(
        platform::Md5::Hex(
            "12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
        "57edf4a22be3c955ac49da2e2107b67a");
}

}  // namespace
