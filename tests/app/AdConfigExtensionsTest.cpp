// The shared ad operations (colour texts, flags, title case, the encoding guess, the exception
// guard, the switchable ad log) and the ad data test screen run against the development server.
#include <gtest/gtest.h>

#include "ads/AdDataUtility.h"
#include "ads/AdDebug.h"
#include "ads/AdException.h"
#include "ads/AdExtensions.h"
#include "ads/JsonCheck.h"
#include "ads/ServerFixture.h"
#include "app/AdTest.h"
#include "platform/core/Log.h"
#include "platform/scene/UILabel.h"

namespace {

using ads::AdExtensions;

// The length comes from the view, not from a terminator, so zero bytes inside the text survive,
// and bytes above 0x7F keep their bit pattern in the unsigned type.
std::vector<std::uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

TEST(AdConfigExtensions, ColourTexts) {
    // Channels are cut, not rounded: 0.5 * 255 = 127.5 gives 7F. The alpha of 0.2 leaves no trace
    // in the text.
    EXPECT_EQ(AdExtensions::ColorToUInt({1, 0.5f, 0, 0.2f}), "#FF7F00");
    // Values on either side of a step: 254.745 gives FE, 0.9945 gives 00 and 1.02 gives 01.
    EXPECT_EQ(AdExtensions::ColorToUInt({0.999f, 0.0039f, 0.004f, 1}), "#FE0001");
    // Out-of-range channels are clamped to 0..1 rather than wrapping.
    EXPECT_EQ(AdExtensions::ColorToUInt({2, -1, 0, 1}), "#FF0000");
    platform::Color c = AdExtensions::ColorCodeToColor(0x12FF80);
    EXPECT_FLOAT_EQ(c.r, 0x12 / 255.0f);
    EXPECT_FLOAT_EQ(c.g, 1.0f);
    EXPECT_FLOAT_EQ(c.b, 0x80 / 255.0f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
}

TEST(AdConfigExtensions, FlagsTextsAndTitleCase) {
    enum class F { NONE = 0, TOP = 1, BOTTOM = 2, ALL = 3, UP_BOTTOM = 4 };
    EXPECT_TRUE(AdExtensions::HasFlag(F::ALL, F::BOTTOM));
    EXPECT_FALSE(AdExtensions::HasFlag(F::UP_BOTTOM, F::ALL));
    // A zero flag counts as not set, which a bare (value & flag) == flag test would get wrong.
    EXPECT_FALSE(AdExtensions::HasFlag(F::ALL, F::NONE));
    EXPECT_TRUE(AdExtensions::HasFlag(6, 2));
    EXPECT_TRUE(AdExtensions::MultipleContains("banner_top_1", {"rect", "top"}));
    EXPECT_FALSE(AdExtensions::MultipleContains("banner", {"rect", "top"}));
    // The char must come out as a character, not as its number 45.
    EXPECT_EQ(AdExtensions::StringBuild("a", 1, '-', 2.5), "a1-2.5");
    // A word wholly in capitals stays as it is, and an apostrophe does not start a new word.
    EXPECT_EQ(AdExtensions::ToTitleCase("the quick BROWN fox's tail"),
              "The Quick BROWN Fox's Tail");
    // Mixed case is lowered after the first letter; a hyphen or a digit does start a new word,
    // hence "2Nd".
    EXPECT_EQ(AdExtensions::ToTitleCase("mIxEd-case 2nd"), "Mixed-Case 2Nd");
}

TEST(AdConfigExtensions, EncodingGuess) {
    struct Case {
        const char* name;
        std::string bytes;
        // Empty when no encoding can be settled on, as for the control bytes and the lone 0x80
        // below.
        std::optional<int> code;
    } cases[] = {
        {"ascii", "plain text", AdExtensions::ASCII},
        {"utf16", std::string("a\0b\0", 4), AdExtensions::UTF16},
        {"binary", std::string("\x01\x02\x03", 3), std::nullopt},
        {"jis", "\x1B$B$\"\x1B(B", AdExtensions::ISO2022JP},
        {"utf8", "\xE8\x84\xB1\xE5\x87\xBA\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0",
         AdExtensions::UTF8},
        {"shift_jis", "\x92\x45\x8F\x6F\x83\x51\x81\x5B\x83\x80", AdExtensions::SHIFT_JIS},
        {"euc", "\xC3\xA6\xBD\xD0\xA5\xB2\xA1\xBC\xA5\xE0", AdExtensions::EUCJP},
        {"tie", "\x80", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(AdExtensions::GetCode(Bytes(c.bytes)), c.code) << c.name;
}

TEST(AdConfigExtensions, ExceptionCheckWrapsTheCauseAndAlwaysRunsFinally) {
    int finals = 0;
    try {
        AdExtensions::ExceptionCheck([] { throw std::out_of_range("no such unit"); },
                                     [&] { ++finals; });
        // Reached only if the guard swallowed the exception; it records the failure without
        // throwing, so the checks after it still run.
        ADD_FAILURE() << "nothing thrown";
    } catch (const ads::AdException& e) {
        EXPECT_STREQ(e.what(), "Ad Exception");
        // Rethrowing the stored cause is how its concrete type is checked.
        EXPECT_THROW(std::rethrow_exception(e.InnerException()), std::out_of_range);
    }
    AdExtensions::ExceptionCheck([] {}, [&] { ++finals; });
    // One call from the throwing run and one from the normal run.
    EXPECT_EQ(finals, 2);
    EXPECT_NO_THROW(AdExtensions::ExceptionCheck([] {}));
}

TEST(AdConfigExtensions, AdLogIsSilentUntilSwitchedOn) {
    std::vector<std::string> lines;
    int id = platform::Log::AddListener(
        [&](platform::LogLevel, std::string_view l) { lines.emplace_back(l); });
    ads::AdDebug::LogFormat("unit {0} of {1}", 2, "three");
    AdExtensions::MethodCall("here");
    EXPECT_TRUE(lines.empty());
    ads::AdDebug::isad = true;
    // Placeholders with no matching argument, {2} and {x}, are left in the text as written.
    ads::AdDebug::LogFormat("unit {0} of {1} {2} {x}", 2, "three");
    AdExtensions::MethodCall("here");
    // The switch is static, so it is put back for the tests that follow; the listener goes next
    // because it holds a reference to the local vector. The fatal assertion comes after both, so a
    // failure there cannot skip them.
    ads::AdDebug::isad = false;
    platform::Log::RemoveListener(id);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(ads::AdDebug::HEADER) + "\nunit 2 of three {2} {x}\n" +
                            ads::AdDebug::FOOTER);
    // The call passes only "here"; the file name has to come from the place of the call.
    EXPECT_NE(lines[1].find("AdConfigExtensionsTest.cpp:here("), std::string::npos) << lines[1];
}

class AdConfigTestScreenTest : public adcfg_test::SuiteServerFixture<false> {
protected:
};

TEST_F(AdConfigTestScreenTest, ShowsTheSettingsDownloadThenTheRefreshProgress) {
    ASSERT_TRUE(server_->Ok()) << server_->Error();
    ASSERT_TRUE(server_->Reset());
    PointAt(*server_);
    // These statics outlive a single test, so the state the screen starts from is set before the
    // scene loads.
    ads::AdDataUtility::adcode_version = 0;
    ads::AdDataUtility::IsDone = true;  // a refresh earlier in the run
    Load(R"SCN(
node "Rate" layer=ui { UILabel }
node "Bar" layer=ui { UISprite width=500 height=20 }
node "Screen" { AdTest rate=@Rate progressbar=@Bar }
)SCN");
    auto* rate = Obj("Rate")->GetComponent<platform::UILabel>();
    std::vector<std::string> shown;
    ASSERT_TRUE(RunUntil([&] {
        // Only changes are recorded, so a text that stays for many frames gives one entry. The
        // first entry is what the label held at the first look, which is why the download text is
        // expected at index 1.
        if (shown.empty() || shown.back() != rate->text) shown.push_back(rate->text);
        return rate->text == "Completed!";
    }));
    // Guards the indexing below, where the last entry is "Completed!" and the one before it the
    // final percentage.
    ASSERT_GE(shown.size(), 5u);
    EXPECT_EQ(shown[1], "Load XML...");
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Load XML Finish"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "50.00%"), shown.end());
    EXPECT_EQ(shown[shown.size() - 2], "100.00%");
    EXPECT_FLOAT_EQ(Obj("Bar")->LocalScale().x, 1.0f);
    EXPECT_EQ(server_->Requests("settings").size(), 1u);
    EXPECT_EQ(server_->Requests("json").size(), 2u);
}

}  // namespace
