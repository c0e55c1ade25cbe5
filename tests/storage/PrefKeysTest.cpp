// The key catalogue and the typed facade over the app's store, on a scratch data
// folder: names and defaults as the game reads them, and what a fresh installation reads.
#include "storage/PrefKeys.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "storage/Prefs.h"

namespace {

namespace fs = std::filesystem;
using storage::PrefKeys;
using storage::Prefs;

// Gives each test its own empty data folder, so values stored by one test cannot show up in
// another. Tests that touch the app's store need this fixture; those that only inspect key objects
// can use plain TEST.
class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id separates test processes running at the same time, and the test name
        // separates tests within one process.
        dir_ = fs::temp_directory_path() /
               ("escape-prefs-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left behind, since the
        // fresh-installation test depends on an empty store.
        fs::remove_all(dir_);
        platform::Paths::SetDataDir(dir_);  // the app's store follows the data folder
    }
    void TearDown() override {
        // With an error_code, a failed removal is ignored instead of throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Kept as a member so that a test can open the files in the folder itself.
    fs::path dir_;
};

// The names are built from the arguments, and they are what the store looks values up by, so a
// change of format would leave saved values unfound. A tab key has an underscore and a second
// number (Hint7_2), while the reset key has the stage number alone (Hint4).
TEST(PrefKeysTest, RunTimeKeysWriteNumbersWithoutLeadingZeros) {
    EXPECT_EQ(PrefKeys::ClearStage(1).name, "ClearStage1");
    EXPECT_EQ(PrefKeys::ClearStage(3).name, "ClearStage3");
    EXPECT_EQ(PrefKeys::HintTab(1, 0).name, "Hint1_0");
    EXPECT_EQ(PrefKeys::HintTab(7, 2).name, "Hint7_2");
    EXPECT_EQ(PrefKeys::HintTab(2, 1).fallback, "lock");
    EXPECT_EQ(PrefKeys::HintReset(4).name, "Hint4");
    EXPECT_EQ(PrefKeys::JsonTime("adsetting").name, "adsetting_json");
}

// Names and fallbacks are compared with literals rather than with the constants, so an accidental
// edit to the catalogue fails here. Odd spellings count too: under a corrected name, values
// already stored would no longer be found.
TEST(PrefKeysTest, FixedKeysHaveTheGamesNamesAndDefaults) {
    EXPECT_EQ(PrefKeys::LAST_STAGE.name, "LastStage");
    EXPECT_EQ(PrefKeys::CLEAR_MODE.name, "clear_mode");
    EXPECT_EQ(PrefKeys::CLEAR_MODE.fallback, 0);
    // The f suffix matters: 1.4 has no exact binary form, and a float holding it is not equal to
    // the double 1.4.
    EXPECT_EQ(PrefKeys::FADE_MIN.fallback, 1.4f);
    EXPECT_EQ(PrefKeys::FADE_MAX.fallback, 2.0f);
    EXPECT_EQ(PrefKeys::USE_TERMINAL.fallback, "");
    EXPECT_EQ(PrefKeys::ITEM_KNIFE2.name, "item_knife2");
    EXPECT_EQ(PrefKeys::ENDING_FLG.fallback, "false");
    EXPECT_EQ(PrefKeys::REVIEW_FIN.name, "ReviewFin");
    EXPECT_EQ(PrefKeys::PAUSE_LIMIT_SECOUND.name, "PAUSE_LIMIT_SECOUND");
    EXPECT_EQ(PrefKeys::GET_SETTING_XML_TIME.name, "getSettingXmlTime");
    EXPECT_EQ(PrefKeys::GET_SETTING_XML_TIME.fallback, "01/01/2000 00:00:00");
    EXPECT_EQ(PrefKeys::HASH.fallback, "000000000000");
    // Byte escapes make this an exact comparison of bytes, whatever encoding the compiler assumes
    // for the source file.
    EXPECT_EQ(PrefKeys::COOKIE.name, "\xE3\x82\xAF\xE3\x83\x83\xE3\x82\xAD\xE3\x83\xBC");
    EXPECT_EQ(PrefKeys::QUESTIONNAIRE.name,
              "\xE3\x82\xA2\xE3\x83\xB3\xE3\x82\xB1\xE3\x83\xBC\xE3\x83\x88");
    EXPECT_EQ(PrefKeys::DPI_RATIO.fallback, 0.5f);
    EXPECT_EQ(PrefKeys::WEB_DPI_RATIO.fallback, 0.5f);
    EXPECT_EQ(PrefKeys::ISTABLET.fallback, "false");
    EXPECT_EQ(PrefKeys::ADCODE_VERSION.name, "adcode_version");
}

// What a fresh installation reads.
TEST_F(PrefsTest, AFreshInstallationReadsTheDefaults) {
    // Nothing has been stored, so Get has to answer with the fallback held in the key.
    EXPECT_EQ(Prefs::Get(PrefKeys::ENDING), 0);
    EXPECT_EQ(Prefs::Get(PrefKeys::ENDING_FLG), "false");
    for (int n = 1; n <= 7; ++n) {
        // Clear keys are tested with Has, because a stage counts as cleared by the key being
        // present, not by its value.
        EXPECT_FALSE(Prefs::Has(PrefKeys::ClearStage(n))) << n;
        for (int t = 0; t <= 2; ++t) EXPECT_EQ(Prefs::Get(PrefKeys::HintTab(n, t)), "lock");
    }
    EXPECT_EQ(Prefs::Get(PrefKeys::INSTALL), 1);
    EXPECT_EQ(Prefs::Get(PrefKeys::HASH), "000000000000");
    // And the rest of the table.
    EXPECT_EQ(Prefs::Get(PrefKeys::CLEAR_MODE), 0);
    EXPECT_EQ(Prefs::Get(PrefKeys::FADE_MIN), 1.4f);
    EXPECT_EQ(Prefs::Get(PrefKeys::FADE_MAX), 2.0f);
    EXPECT_EQ(Prefs::Get(PrefKeys::GET_SETTING_XML_TIME), "01/01/2000 00:00:00");
    EXPECT_FALSE(Prefs::Has(PrefKeys::COOKIE));
    EXPECT_EQ(Prefs::Get(PrefKeys::QUESTIONNAIRE), 0);
    EXPECT_FALSE(Prefs::Has(PrefKeys::DPI));
    EXPECT_EQ(Prefs::Get(PrefKeys::DPI_RATIO), 0.5f);
    EXPECT_EQ(Prefs::Get(PrefKeys::ISTABLET), "false");
    EXPECT_EQ(Prefs::Get(PrefKeys::ADCODE_VERSION), 0);
    // Has to stay last: it shows that none of the reads above saved its fallback, which would make
    // Has true for a key nobody set.
    EXPECT_TRUE(platform::Settings::App().List().empty()) << "reading writes nothing";
}

// A stage clear as the clear panel stores it, seen through the keys.
TEST_F(PrefsTest, ClearingStageThreeStoresItsKeys) {
    ASSERT_TRUE(Prefs::Set(PrefKeys::ClearStage(3), "Clear"));
    ASSERT_TRUE(Prefs::Set(PrefKeys::LAST_STAGE, 3));
    // Written through the typed keys but read back by literal name from the underlying store, so a
    // key that maps to the wrong name cannot cancel itself out.
    auto& store = platform::Settings::App();
    EXPECT_EQ(store.GetString("ClearStage3"), "Clear");
    EXPECT_EQ(store.GetInt("LastStage", 0), 3);
    EXPECT_TRUE(Prefs::Has(PrefKeys::ClearStage(3)));
    // Clearing one stage must not mark the next one.
    EXPECT_FALSE(Prefs::Has(PrefKeys::ClearStage(4)));
}

// Presence alone counts.
TEST_F(PrefsTest, AnEmptyTextUnderAClearKeyCountsAsCleared) {
    // An empty text is a stored value and not the same as an absent key, so Has must not judge by
    // the content.
    ASSERT_TRUE(Prefs::Set(PrefKeys::ClearStage(2), ""));
    EXPECT_TRUE(Prefs::Has(PrefKeys::ClearStage(2)));
}

// Stores int, float and text values, each different from its key's known fallback, so a lost write
// would show up as the default.
TEST_F(PrefsTest, TypedRoundTripsThroughTheAppStore) {
    ASSERT_TRUE(Prefs::Set(PrefKeys::ENDING, 2));
    ASSERT_TRUE(Prefs::Set(PrefKeys::DPI_RATIO, 1.5f));
    ASSERT_TRUE(Prefs::Set(PrefKeys::HintTab(5, 1), "unlock"));
    ASSERT_TRUE(Prefs::Set(PrefKeys::COOKIE, "enciphered=="));
    ASSERT_TRUE(Prefs::Set(PrefKeys::QUESTIONNAIRE, 1));
    ASSERT_TRUE(Prefs::Set(PrefKeys::PAUSE_LIMIT_SECOUND, 10.0f));
    ASSERT_TRUE(Prefs::Set(PrefKeys::JsonTime("ads"), "03/04/2025 10:11:12"));
    EXPECT_EQ(Prefs::Get(PrefKeys::ENDING), 2);
    EXPECT_EQ(Prefs::Get(PrefKeys::DPI_RATIO), 1.5f);
    EXPECT_EQ(Prefs::Get(PrefKeys::HintTab(5, 1)), "unlock");
    // Tab 1 of the same stage was unlocked above; tab 2 was not written and still reads its
    // fallback.
    EXPECT_EQ(Prefs::Get(PrefKeys::HintTab(5, 2)), "lock");
    EXPECT_EQ(Prefs::Get(PrefKeys::COOKIE), "enciphered==");
    EXPECT_EQ(Prefs::Get(PrefKeys::QUESTIONNAIRE), 1);
    EXPECT_TRUE(Prefs::Has(PrefKeys::PAUSE_LIMIT_SECOUND));
    // The 0.0f passed here differs from the stored 10.0f, so a missing value cannot pass. Both 1.5
    // and 10 are exact in binary, which makes plain equality sound.
    EXPECT_EQ(platform::Settings::App().GetFloat("PAUSE_LIMIT_SECOUND", 0.0f), 10.0f);
    EXPECT_EQ(Prefs::Get(PrefKeys::JsonTime("ads")), "03/04/2025 10:11:12");

    // Stored in the data folder's settings.db, where a new store finds them.
    platform::Settings reopened(dir_ / "settings.db");
    // The app's store is still open and no save was requested, so each Set must already have
    // reached the file for a second Settings object to see it.
    EXPECT_EQ(reopened.GetInt("ending", 0), 2);
    EXPECT_EQ(reopened.GetString("Hint5_1"), "unlock");
}

}  // namespace
