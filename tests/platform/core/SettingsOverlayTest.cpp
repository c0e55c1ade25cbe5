// The store's means for playing frames again (platform::Settings): the overlay answers with what
// was written over it, then with the values it was given, then with the file, and touches the
// file only when kept; Apply writes and removes in one transaction; the access listener hears
// each read and write once, and not its own reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Settings.h"
#include "support/TempDir.h"

namespace {

using platform::Settings;
using Value = Settings::Value;

Value Text(std::string s) {
    return Value(std::in_place_index<2>, std::move(s));
}
Value Int(std::int32_t v) {
    return Value(std::in_place_index<0>, v);
}

class SettingsOverlay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.Path().empty());
        ASSERT_TRUE(store_.Open(File()));
        ASSERT_TRUE(store_.SetString("knife", "gone"));
        ASSERT_TRUE(store_.SetInt("ending", 2));
        ASSERT_TRUE(store_.SetString("untouched", "as on disk"));
    }
    std::filesystem::path File() const { return dir_.Path() / "settings.db"; }
    // The file as another reader sees it.
    std::optional<Value> OnDisk(const std::string& key) {
        Settings other(File());
        auto e = other.Find(key);
        return e ? std::optional<Value>(e->value) : std::nullopt;
    }
    testing_support::TempDir dir_{"escape-overlay"};
    Settings store_;
};

TEST_F(SettingsOverlay, ReadsWhatWasWrittenThenTheValuesGivenThenTheFile) {
    store_.BeginOverlay({{"knife", Text("get")}, {"ending", std::nullopt}});
    EXPECT_TRUE(store_.InOverlay());
    EXPECT_EQ(store_.GetString("knife"), "get");
    EXPECT_FALSE(store_.HasKey("ending"));  // absent as given, though the file has it
    EXPECT_EQ(store_.GetInt("ending", -1), -1);
    EXPECT_EQ(store_.GetString("untouched"), "as on disk");
    ASSERT_TRUE(store_.SetString("knife", ""));
    ASSERT_TRUE(store_.SetInt("ending", 3));
    EXPECT_EQ(store_.GetString("knife", "x"), "");
    EXPECT_EQ(store_.GetInt("ending"), 3);
    // The listing is the overlay's view too.
    std::vector<std::string> listed;
    for (const auto& e : store_.List())
        listed.push_back(e.key + "=" + Settings::FormatValue(e.value));
    EXPECT_EQ(listed, (std::vector<std::string>{"ending=3", "knife=", "untouched=as on disk"}));
    // Nothing of it reached the file.
    EXPECT_EQ(OnDisk("knife"), Text("gone"));
    EXPECT_EQ(OnDisk("ending"), Int(2));
}

TEST_F(SettingsOverlay, EndingItKeepsItsWritesInOneGoOrDropsThem) {
    store_.BeginOverlay({{"knife", Text("get")}});
    ASSERT_TRUE(store_.SetString("new", "written"));
    ASSERT_TRUE(store_.EndOverlay(false));
    EXPECT_FALSE(store_.InOverlay());
    EXPECT_EQ(store_.GetString("knife"), "gone");
    EXPECT_FALSE(store_.HasKey("new"));

    store_.BeginOverlay({});
    ASSERT_TRUE(store_.SetString("new", "written"));
    ASSERT_TRUE(store_.SetInt("ending", 1));
    ASSERT_TRUE(store_.EndOverlay(true, {{"also", Text("with it")}}));
    EXPECT_EQ(OnDisk("new"), Text("written"));
    EXPECT_EQ(OnDisk("ending"), Int(1));
    EXPECT_EQ(OnDisk("also"), Text("with it"));
}

TEST_F(SettingsOverlay, ApplyWritesAndRemovesTogetherAndPastAnOverlay) {
    store_.BeginOverlay({{"knife", Text("get")}});
    ASSERT_TRUE(store_.Apply({{"part.1", Text("frames")}, {"part.2", Text("more")}}, {"knife"}));
    EXPECT_EQ(OnDisk("part.1"), Text("frames"));
    EXPECT_EQ(OnDisk("knife"), std::nullopt);
    EXPECT_EQ(store_.GetString("knife"), "get");  // the overlay still answers for it
    ASSERT_TRUE(store_.EndOverlay(false));
    EXPECT_FALSE(store_.HasKey("knife"));
}

TEST_F(SettingsOverlay, AnApplyThatCannotBeDoneChangesNothing) {
    EXPECT_FALSE(
        store_.Apply({{"fine", Text("a")}, {std::string("bad\0key", 7), Text("b")}}, {"knife"}));
    EXPECT_FALSE(store_.HasKey("fine"));
    EXPECT_EQ(store_.GetString("knife"), "gone");
    Settings closed;
    EXPECT_FALSE(closed.Apply({{"fine", Text("a")}}));
}

TEST_F(SettingsOverlay, TheListenerHearsEachReadAndWriteButNotItsOwnReads) {
    std::vector<std::string> heard;
    store_.SetAccessListener([&](std::string_view key, bool write) {
        heard.push_back(std::string(write ? "write " : "read ") + std::string(key));
        store_.GetString("inside the listener");  // not heard again
    });
    store_.GetString("knife");
    store_.HasKey("ending");
    store_.Find("untouched");
    store_.SetInt("ending", 5);
    store_.Apply({{"records", Text("of its own")}});  // not told
    store_.SetAccessListener({});
    store_.GetString("knife");
    EXPECT_EQ(heard, (std::vector<std::string>{"read knife", "read ending", "read untouched",
                                               "write ending"}));
}

}  // namespace
