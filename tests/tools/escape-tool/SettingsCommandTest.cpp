// `escape-tool settings` run as a player or tester runs it: the built binary on a scratch data
// folder, checked against the store the game reads.
#include <gtest/gtest.h>

#include <unistd.h>
#include "support/BinaryRun.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Settings.h"

namespace {

namespace fs = std::filesystem;

using ToolRun = testing_support::BinaryRun;

class SettingsCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = testing_support::BinDir() / "escape-tool";
        if (!fs::exists(tool_)) GTEST_FAIL() << "build the escape-tool target first: " << tool_;
        dir_ = fs::temp_directory_path() /
               ("escape-settings-tool-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are used again over time, so a folder left by an earlier run could have the
        // same name. Its old keys would break the tests that expect an empty store.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    ToolRun Tool(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"--data-dir", data().string()};
        all.insert(all.end(), args.begin(), args.end());
        return testing_support::RunBinary("escape-tool", all, dir_ / "run");
    }

    // Both paths are worked out at each call, because dir_ has no value until SetUp has run.
    fs::path data() const { return dir_ / "data"; }
    // This has to be the file the tool opens under --data-dir. With another name, the tests that
    // use platform::Settings directly would look at a different store from the tool's.
    fs::path db() const { return data() / "settings.db"; }

    fs::path tool_;
    fs::path dir_;
};

TEST_F(SettingsCommandTest, ListOfAFreshFolderIsEmpty) {
    ToolRun run = Tool({"settings", "list"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST_F(SettingsCommandTest, SetWritesWhatTheGameReads) {
    // Each call is a process of its own, so a value can reach the checks below only through the
    // database file.
    EXPECT_EQ(Tool({"settings", "set", "ending", "int", "2"}).exit_code, 0);
    EXPECT_EQ(Tool({"settings", "set", "fade_min", "float", "1.4"}).exit_code, 0);
    EXPECT_EQ(Tool({"settings", "set", "クッキー", "text", "abc def="}).exit_code, 0);
    EXPECT_EQ(Tool({"settings", "set", "ClearStage2", "text", ""}).exit_code, 0);

    // After "--" a text that looks like an option is the value.
    EXPECT_EQ(Tool({"settings", "set", "note", "text", "--", "--data-dir"}).exit_code, 0);

    // The store is opened after the last tool run, so it reads what those processes left on disk.
    platform::Settings store(db());
    EXPECT_EQ(store.GetString("note"), "--data-dir");
    // The fallback 0 differs from the stored 2, so a missing key cannot pass as a match.
    EXPECT_EQ(store.GetInt("ending", 0), 2);
    // Exact equality is meant: 1.4 has no exact binary form, so the tool must store the same
    // nearest 32-bit float that the compiler picks for 1.4f.
    EXPECT_EQ(store.GetFloat("fade_min", 0.0f), 1.4f);
    EXPECT_EQ(store.GetString("クッキー"), "abc def=");
    // HasKey is asked because the value is empty: the test is that setting an empty text still
    // creates the key.
    EXPECT_TRUE(store.HasKey("ClearStage2"));
}

TEST_F(SettingsCommandTest, ListShowsEveryKeyTypeAndValueInKeyOrder) {
    {
        // The inner block ends the life of this store before the tool opens the same file.
        platform::Settings store(db());
        ASSERT_TRUE(store.SetString("クッキー", "c"));
        ASSERT_TRUE(store.SetInt("ending", 3));
        ASSERT_TRUE(store.SetFloat("DpiRatio", 0.5f));
        // The value holds a real newline, a real tab and one backslash. The listing must print
        // them as \n, \t and \\, or one value would spread over several lines and columns.
        ASSERT_TRUE(store.SetString("note", "two\nlines\tand \\"));
    }
    ToolRun run = Tool({"settings", "list"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The keys went in as クッキー, ending, DpiRatio, note and must come out in byte order: D (0x44),
    // e (0x65), n (0x6E), then the Japanese key, whose UTF-8 starts with 0xE3.
    EXPECT_EQ(run.out,
              "DpiRatio\tfloat\t0.5\n"
              "ending\tint\t3\n"
              "note\ttext\ttwo\\nlines\\tand \\\\\n"
              "クッキー\ttext\tc\n");
}

TEST_F(SettingsCommandTest, GetPrintsTheValueAlone) {
    ASSERT_EQ(Tool({"settings", "set", "WebDpiRatio", "float", "2"}).exit_code, 0);
    ASSERT_EQ(Tool({"settings", "set", "アンケート", "int", "1"}).exit_code, 0);
    ToolRun run = Tool({"settings", "get", "WebDpiRatio"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // A whole float prints as 2, not 2.0, and without the key or type that the list command shows.
    EXPECT_EQ(run.out, "2\n");
    run = Tool({"settings", "get", "アンケート"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "1\n");
}

TEST_F(SettingsCommandTest, GetOfAnAbsentKeyFails) {
    ToolRun run = Tool({"settings", "get", "ending"});
    EXPECT_EQ(run.exit_code, 1);
    // Stdout stays empty and the exit code is 1, so a script can tell an absent key from a key
    // that holds an empty text.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("no key \"ending\""), std::string::npos) << run.err;
}

TEST_F(SettingsCommandTest, ResetRemovesEveryKey) {
    ASSERT_EQ(Tool({"settings", "set", "ending", "int", "1"}).exit_code, 0);
    ASSERT_EQ(Tool({"settings", "set", "hash", "text", "x"}).exit_code, 0);
    ToolRun run = Tool({"settings", "reset"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The count covers both keys set above, whatever their type.
    EXPECT_EQ(run.out, "removed 2 keys\n");
    EXPECT_EQ(Tool({"settings", "list"}).out, "");
}

TEST_F(SettingsCommandTest, BadArgumentsGiveUsageAndChangeNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The number cases sit at the edges: 2147483648 is one more than the largest 32-bit integer,
    // 1e39 is above the largest 32-bit float (about 3.4e38), and nan is a float but not a finite
    // one. The bytes 0xFF and 0xFE never occur in UTF-8, so that key must be refused.
    const std::vector<Case> cases = {
        {{"settings"}, "missing sub-command"},
        {{"settings", "show"}, "unknown sub-command"},
        {{"settings", "get"}, "takes 1 argument"},
        {{"settings", "list", "extra"}, "takes 0 arguments"},
        {{"settings", "set", "ending", "int"}, "takes 3 arguments"},
        {{"settings", "set", "ending", "bool", "1"}, "unknown type \"bool\""},
        {{"settings", "set", "ending", "int", "1.5"}, "not a 32-bit integer"},
        {{"settings", "set", "ending", "int", "2147483648"}, "not a 32-bit integer"},
        {{"settings", "set", "ending", "int", ""}, "not a 32-bit integer"},
        {{"settings", "set", "fade_min", "float", "fast"}, "not a finite 32-bit float"},
        {{"settings", "set", "fade_min", "float", "1e39"}, "not a finite 32-bit float"},
        {{"settings", "set", "fade_min", "float", "nan"}, "not a finite 32-bit float"},
        {{"settings", "set", "", "text", "x"}, "a key must be UTF-8 text"},
        {{"settings", "set", "\xff\xfe", "text", "x"}, "a key must be UTF-8 text"},
    };
    for (const auto& c : cases) {
        ToolRun run = Tool(c.args);
        std::string joined;
        // The joined arguments label each failure, since all cases share the same three checks.
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(run.exit_code, 2) << joined;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << joined << "\n" << run.err;
        EXPECT_NE(run.err.find("usage:"), std::string::npos) << joined;
    }
    // One look at the end covers all cases: if any of them had written a key before it was
    // refused, it would show up here.
    EXPECT_EQ(Tool({"settings", "list"}).out, "");
}

TEST_F(SettingsCommandTest, AListingThatFailsPartWayExitsOne) {
    {
        // 200 values of 1000 bytes make at least 200,000 bytes, so the data fills many pages
        // beyond the first.
        platform::Settings store(db());
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(store.SetString("key-" + std::to_string(i), std::string(1000, 'v')));
    }
    // The first page (the schema) whole, the keys' pages overwritten.
    std::string bytes;
    {
        std::ifstream in(db(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        bytes = text.str();
    }
    // Without bytes well past offset 4096 the loop below would damage little or nothing, and the
    // test would prove nothing.
    ASSERT_GT(bytes.size(), 8192u);
    // The first 4096 bytes stay, so the store still opens and the fault appears only while rows
    // are read. The filler changes from byte to byte: offset 4096 gets 0xA5, offset 4097 gets 0xA5
    // ^ 7 = 0xA2. The file keeps its length.
    for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ (i * 7));
    { std::ofstream(db(), std::ios::binary | std::ios::trunc) << bytes; }

    ToolRun run = Tool({"settings", "list"});
    // Rows may already be printed when the read fails, so the exit code and the message are what
    // mark the output as partial.
    EXPECT_EQ(run.exit_code, 1) << run.out;
    EXPECT_NE(run.err.find("the listing is incomplete"), std::string::npos) << run.err;
}

TEST_F(SettingsCommandTest, AStoreThatCannotOpenIsReported) {
    fs::create_directories(db());  // a folder where the database file should be
    ToolRun run = Tool({"settings", "list"});
    // A store that cannot be opened exits with 1, as a failed run does; 2 is kept for wrong
    // arguments.
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("cannot open"), std::string::npos) << run.err;
}

}  // namespace
