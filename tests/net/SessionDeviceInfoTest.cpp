// The run's session table and the stored device information.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <any>
#include <filesystem>
#include <string>
#include <vector>

#include "net/DeviceInfo.h"
#include "net/Session.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "storage/PrefKeys.h"
#include "storage/Prefs.h"

namespace {

namespace fs = std::filesystem;
using net::DeviceInfo;
using net::Session;
using storage::PrefKeys;
using storage::Prefs;

// Integers are held with an offset that GetInt takes off again, and a default given on the first
// read is stored as if it had been set. The table is static, so each test in this group empties it
// first.
TEST(Session, IntegersAreMaskedAndDefaultsStoredOnFirstRead) {
    Session::AllDelete();
    Session::SetInt("a", 5);
    EXPECT_EQ(Session::GetInt("a"), 5);
    EXPECT_NE(Session::Get<std::int32_t>("a"), 5) << "held without the offset";
    // At one end of the range the offset carries the value past what 32 bits hold, so the round
    // trip works for both ends only if the arithmetic wraps.
    Session::SetInt("max", INT32_MAX);
    Session::SetInt("min", INT32_MIN);
    EXPECT_EQ(Session::GetInt("max"), INT32_MAX);
    EXPECT_EQ(Session::GetInt("min"), INT32_MIN);
    // With no value and no default, the raw value 0 is unmasked like any other: 0 minus INT_MASK.
    // Callers that need 0 for a missing key have to pass a default.
    EXPECT_EQ(Session::GetInt("never"), -Session::INT_MASK);
    EXPECT_EQ(Session::GetInt("seven", 7), 7);
    EXPECT_EQ(Session::GetInt("seven", 9), 7) << "the first default stays";
    EXPECT_EQ(Session::GetString("s", "x"), "x");
    EXPECT_EQ(Session::GetBoolean("b", true), true);
    EXPECT_FLOAT_EQ(Session::GetFloat("f", 1.5f), 1.5f);
    // Reading an absent key without a default gives an empty string or false and adds no entry, as
    // HasKey shows. The reads with a default above do add one.
    EXPECT_EQ(Session::GetString("absent"), "");
    EXPECT_FALSE(Session::GetBoolean("absent"));
    EXPECT_FALSE(Session::HasKey("absent"));
    Session::Delete("a");
    EXPECT_FALSE(Session::HasKey("a"));
    Session::AllDelete();
    EXPECT_FALSE(Session::HasKey("seven"));
}

TEST(Session, AnyValueAndTheWrongTypeFailsAtTheCaller) {
    Session::AllDelete();
    Session::Set("list", std::vector<int>{1, 2});
    EXPECT_EQ(Session::Get<std::vector<int>>("list"), (std::vector<int>{1, 2}));
    // A literal has to be held as a std::string. Kept as a character pointer, it would make
    // GetString throw, because std::any_cast accepts nothing but the exact type.
    Session::Set("text", "plain");
    EXPECT_EQ(Session::GetString("text"), "plain");
    EXPECT_THROW(Session::GetBoolean("text"), std::bad_any_cast);
    EXPECT_THROW(Session::GetString("list"), std::bad_any_cast);
    Session::AllDelete();
}

// The entries are set in the order stage, on, rate and come out sorted by key, so the text does
// not depend on the order of insertion.
TEST(Session, ShowTableWritesEveryEntry) {
    Session::AllDelete();
    Session::SetString("stage", "3");
    Session::SetBoolean("on", true);
    Session::SetFloat("rate", 0.25f);
    std::string text;
    int id = platform::Log::AddListener([&](platform::LogLevel, std::string_view l) { text += l; });
    Session::ShowTable();
    // The listener holds a reference to the local text, so it must be removed before the test
    // returns.
    platform::Log::RemoveListener(id);
    EXPECT_EQ(text, "ShowTable Session\non -> true\nrate -> 0.25\nstage -> 3\n");
    Session::AllDelete();
}

class DeviceInfoStore : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "escape-deviceinfo-XXXXXX").string();
        // mkdtemp replaces the six X characters in the string's own buffer, so the folder name is
        // read from tmpl after the call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        platform::Paths::SetDataDir(dir);
    }
    void TearDown() override {
        // The data folder is moved elsewhere before it is deleted, so later storage does not work
        // in a folder that is gone.
        platform::Paths::SetDataDir(fs::temp_directory_path() / "escape-deviceinfo-unused");
        // With an error code remove_all reports trouble without throwing, and a failed clean-up
        // does not fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

// Initialize overwrites the two ratios and the tablet flag with its defaults, in memory and in the
// preferences. The density is treated differently: it is read from storage, 0 when unset and 480
// once stored.
TEST_F(DeviceInfoStore, InitialisationStoresTheDisplayDefaultsOverWhatWasStored) {
    ASSERT_TRUE(Prefs::Set(PrefKeys::WEB_DPI_RATIO, 0.9f));
    ASSERT_TRUE(Prefs::Set(PrefKeys::DPI_RATIO, 3.0f));
    ASSERT_TRUE(Prefs::Set(PrefKeys::ISTABLET, "true"));
    DeviceInfo::Initialize();
    EXPECT_FLOAT_EQ(DeviceInfo::DpiRatio(), 0.5f);
    EXPECT_FLOAT_EQ(DeviceInfo::WebDpiRatio(), 2.0f);
    EXPECT_FALSE(DeviceInfo::IsTablet());
    EXPECT_FLOAT_EQ(Prefs::Get(PrefKeys::WEB_DPI_RATIO), 2.0f);
    EXPECT_EQ(Prefs::Get(PrefKeys::ISTABLET), "false");
    EXPECT_EQ(DeviceInfo::Dpi(), 0);
    EXPECT_EQ(DeviceInfo::GetiPhoneType(), "iPhone4S");
    EXPECT_EQ(DeviceInfo::GetAndroidAPILevel(), 0);

    ASSERT_TRUE(Prefs::Set(PrefKeys::DPI, 480));
    DeviceInfo::Initialize();
    EXPECT_EQ(DeviceInfo::Dpi(), 480);
}

// The first ratio is 160 / dpi cut to three decimals, so 240 gives 0.666 and not 0.667; the web
// ratio is dpi / 160, so 120 gives 0.75. A density of 0 falls back to 1 for both.
TEST_F(DeviceInfoStore, RatiosForEachDensity) {
    struct Case {
        int dpi;
        float ratio, web;
    };
    for (Case c : {Case{120, 1.333f, 0.75f}, Case{160, 1, 1}, Case{240, 0.666f, 1.5f},
                   Case{320, 0.5f, 2}, Case{480, 0.333f, 3}, Case{640, 0.25f, 4}, Case{0, 1, 1}}) {
        DeviceInfo::GetAndroidRatio(c.dpi);
        EXPECT_FLOAT_EQ(DeviceInfo::DpiRatio(), c.ratio) << c.dpi;
        EXPECT_FLOAT_EQ(DeviceInfo::WebDpiRatio(), c.web) << c.dpi;
    }
}

// An identifier outside the table, the empty one included, gets the "(Unknown)" name instead of an
// error.
TEST(DeviceInfo, AppleDeviceNames) {
    struct Case {
        const char* id;
        const char* name;
    };
    for (Case c : {Case{"iPhone4,1", "iPhone4S"}, Case{"iPhone5,4", "iPhone5c"},
                   Case{"iPhone7,1", "iPhone6 Plus"}, Case{"iPad2,4", "iPad2"},
                   Case{"iPad4,9", "iPad mini3"}, Case{"iPad6,8", "iPad Pro"},
                   Case{"iPhone9,1", "iPhone4(Unknown)"}, Case{"", "iPhone4(Unknown)"}}) {
        EXPECT_EQ(DeviceInfo::AppleDeviceType(c.id), c.name) << c.id;
    }
}

}  // namespace
