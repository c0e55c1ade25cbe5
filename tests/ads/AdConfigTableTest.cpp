// The ad settings table: row lookup by key and system, conversions, the AdUtility switches,
// and the packed asset file.
#include <gtest/gtest.h>

#include "ads/ActData.h"
#include "ads/AdUtility.h"
#include "platform/core/Config.h"
#include "platform/core/Paths.h"
#include "support/TempDir.h"

namespace {

using ads::ActData;
using ads::ActDataAsset;
using ads::ActDataUtility;
using ads::AdUtility;
using ads::Data;
using ads::DEVICE_TYPE;

// The table and the configuration are shared by the whole process, so each test fills in its own
// and TearDown puts both back.
class AdConfigTableTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Drops the rows a test has set, so that the next test cannot read them.
        ActDataUtility::Unload();
        platform::Config::App() = saved_;
    }
    // Replaces the whole table; rows of an earlier call in the same test are gone.
    static void Table(std::vector<Data> rows) {
        ActDataAsset asset;
        asset.datas = std::move(rows);
        ActDataUtility::SetAsset(std::move(asset));
    }
    // Copied when the fixture is built, before the test body can change any setting.
    platform::Config saved_ = platform::Config::App();
};

TEST_F(AdConfigTableTest, AdSwitchIsOnOnlyForAdon) {
    // The value must be exactly "adon": other capitals or a leading space leave the switch off.
    // Rows marked ANDROID apply here and rows marked IOS do not, and of two rows that apply the
    // first wins.
    struct Case {
        std::vector<Data> rows;
        bool is_ad;
    } cases[] = {
        {{Data("adenable", "adon")}, true},
        {{Data("adenable", "adoff")}, false},
        {{Data("adenable", "ADON")}, false},
        {{Data("adenable", " adon")}, false},
        {{Data("other", "adon")}, false},
        {{}, false},
        {{Data("adenable", "adon", DEVICE_TYPE::IOS)}, false},
        {{Data("adenable", "adon", DEVICE_TYPE::ANDROID)}, true},
        // The first row for this system answers: the IOS row is passed over, not the ALL one.
        {{Data("adenable", "adoff", DEVICE_TYPE::IOS), Data("adenable", "adon", DEVICE_TYPE::ALL)},
         true},
        {{Data("adenable", "adon"), Data("adenable", "adoff")}, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        Table(cases[i].rows);
        EXPECT_EQ(AdUtility::IsAd(), cases[i].is_ad) << "case " << i;
    }
}

TEST_F(AdConfigTableTest, ConversionsGiveTheZeroValueForWhatDoesNotParse) {
    // The whole text has to be a number, though spaces around it are allowed: " -7 " reads as -7
    // and "12abc" as 0. 99999999999 does not fit an int and gives 0 rather than the nearest limit.
    // Hexadecimal and "inf" are refused, although the C library's strtof would take them.
    Table({Data("i", "42"), Data("ibad", "12abc"), Data("ineg", " -7 "),
           Data("ihuge", "99999999999"), Data("f", "2.5"), Data("fbad", "1.5x"),
           Data("fhex", "0x10"), Data("finf", "inf"), Data("b", "True"), Data("bno", "yes"),
           Data("s", "text value")});
    EXPECT_EQ(ActData::GetInt("i"), 42);
    EXPECT_EQ(ActData::GetInt("ibad"), 0);
    EXPECT_EQ(ActData::GetInt("ineg"), -7);
    EXPECT_EQ(ActData::GetInt("ihuge"), 0);
    EXPECT_FLOAT_EQ(ActData::GetFloat("f"), 2.5f);
    EXPECT_FLOAT_EQ(ActData::GetFloat("fbad"), 0.0f);
    EXPECT_FLOAT_EQ(ActData::GetFloat("fhex"), 0.0f);
    EXPECT_FLOAT_EQ(ActData::GetFloat("finf"), 0.0f);
    EXPECT_TRUE(ActData::GetBool("b"));
    EXPECT_FALSE(ActData::GetBool("bno"));
    EXPECT_EQ(ActData::GetString("s"), "text value");
    EXPECT_EQ(ActData::Get<double>("f"), 0.0) << "other types convert to their zero value";
}

TEST_F(AdConfigTableTest, DefaultsApplyOnlyToKeysNoRowHas) {
    Table({Data("rate", "30"), Data("iosonly", "5", DEVICE_TYPE::IOS)});
    EXPECT_EQ(ActData::GetInt("rate", 7), 30);
    EXPECT_EQ(ActData::GetInt("missing", 7), 7);
    EXPECT_EQ(ActData::GetString("missing", "d"), "d");
    // The key exists (for the other system), so the default does not apply.
    EXPECT_TRUE(ActData::HasKey("iosonly"));
    // No row for this system gives a value, so the result is the zero of int, not the 7 passed in.
    EXPECT_EQ(ActData::GetInt("iosonly", 7), 0);
}

TEST_F(AdConfigTableTest, RateAndJapanSwitches) {
    // With "on" the device's language decides, so the three languages below give different
    // answers.
    Table({Data("actadrate", "30"), Data("worldisad", "on")});
    EXPECT_EQ(AdUtility::ActAdRate(), 30);
    platform::Config::App().Set("device.language", "en_US.UTF-8");
    EXPECT_FALSE(AdUtility::IsJapan());
    platform::Config::App().Set("device.language", "ja_JP.UTF-8");
    EXPECT_TRUE(AdUtility::IsJapan());
    platform::Config::App().Set("device.language", "jv_ID");  // Javanese is not Japanese
    EXPECT_FALSE(AdUtility::IsJapan());
    // The language is still jv_ID from the step before, so a true result can only come from "off".
    Table({Data("worldisad", "off")});
    EXPECT_TRUE(AdUtility::IsJapan()) << "\"off\" counts every device as Japanese";
}

TEST_F(AdConfigTableTest, RowsChangedInPlaceAreWhatTheSwitchesRead) {
    Table({Data("adenable", "adoff")});
    // Asset() hands out the live table and GetData() points into it, so the change is seen by the
    // next IsAd() without a reload.
    ActData::Asset().GetData("adenable")->SetValue("adon");
    EXPECT_TRUE(AdUtility::IsAd());
}

TEST_F(AdConfigTableTest, PackedAssetHasTheKeysTheGameReads) {
    platform::Paths::SetAssetsDir(std::filesystem::path(ESCAPE_SOURCE_DIR) / "assets");
    // Forgets any loaded table, so that the IsAd() at the end reads the packed file through the
    // normal path. ReadPackedAsset() only fills the local asset.
    ActDataUtility::Unload();
    ActDataAsset asset;
    std::string error;
    ASSERT_TRUE(ActDataUtility::ReadPackedAsset(asset, error)) << error;
    for (const char* key : {"adenable", "actadrate", "worldisad"})
        EXPECT_NE(asset.GetData(key), nullptr) << key;
    EXPECT_TRUE(AdUtility::IsAd());
}

TEST_F(AdConfigTableTest, AssetParseRefusesWhatIsNotATable) {
    // A row needs a key and a value that is a string. The device type may be given by name or by
    // number, but an unknown name or the number 7 refuses the whole text.
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {R"({"datas": []})", true},
        {R"({"datas": [{"key": "a", "value": "1", "devicetype": "IOS", "loadtype": "OFF",
                        "datatype": "GAME", "isdelete": true}]})",
         true},
        {R"({"datas": [{"key": "a", "value": "1", "devicetype": 2}]})", true},
        {R"({"datas": [{"key": "a", "value": 1}]})", false},
        {R"({"datas": [{"key": "a"}]})", false},
        {R"({"datas": [{"key": "a", "value": "1", "devicetype": "PHONE"}]})", false},
        {R"({"datas": [{"key": "a", "value": "1", "devicetype": 7}]})", false},
        {R"({"datas": {}})", false},
        {R"({"isconect": "yes", "datas": []})", false},
        {R"([])", false},
        {R"({"datas": [)", false},
    };
    for (const auto& c : cases) {
        ActDataAsset asset;
        std::string error;
        EXPECT_EQ(ActDataAsset::Parse(c.text, asset, error), c.ok) << c.text << "\n" << error;
        if (!c.ok) {
            // A refusal has to say why; the loop prints that text when a case goes wrong.
            EXPECT_FALSE(error.empty());
        }
    }
    ActDataAsset asset;
    std::string error;
    // Uses the second case again, the one with every field filled in, so its place in the list
    // matters.
    ASSERT_TRUE(ActDataAsset::Parse(cases[1].text, asset, error));
    ASSERT_EQ(asset.Count(), 1);
    const Data& row = asset.datas[0];
    EXPECT_EQ(row.DeviceType(), DEVICE_TYPE::IOS);
    EXPECT_EQ(row.LoadType(), ads::LOAD_TYPE::OFF);
    EXPECT_EQ(row.DataType(), ads::DATA_TYPE::GAME);
    EXPECT_TRUE(row.IsDelete());
}

TEST_F(AdConfigTableTest, MissingAssetGivesAnEmptyTableWithEverySwitchOff) {
    testing_support::TempDir dir;
    platform::Paths::SetAssetsDir(dir.Path());
    // Needed after the change of directory, or a table that is already loaded would go on
    // answering.
    ActDataUtility::Unload();
    // A missing file is no error to the reader of the table: it sees no rows, and a switch without
    // a row is off.
    EXPECT_EQ(ActData::Asset().Count(), 0);
    EXPECT_FALSE(AdUtility::IsAd());
    // TearDown restores the table and the configuration but not this path, so it is put back here.
    platform::Paths::SetAssetsDir(std::filesystem::path(ESCAPE_SOURCE_DIR) / "assets");
}

}  // namespace
