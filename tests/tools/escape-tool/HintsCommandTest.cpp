// `escape-tool hints` run as a writer runs it: the built binary over the shipped hint files,
// and over a fixture assets folder given with --set assets.dir.
#include <gtest/gtest.h>

#include "support/BinaryRun.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using ToolRun = testing_support::BinaryRun;

class HintsCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = testing_support::BinDir() / "escape-tool";
        if (!fs::exists(tool_)) GTEST_FAIL() << "build the escape-tool target first: " << tool_;
        dir_ = fs::temp_directory_path() /
               ("escape-hints-tool-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The data folder gets its own subfolder because one test also builds an assets folder
        // under dir_.
        fs::create_directories(dir_ / "data");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // No assets folder is set here, so a test reads the tool's default hint files unless it passes
    // --set itself.
    ToolRun Tool(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"--data-dir", (dir_ / "data").string()};
        all.insert(all.end(), args.begin(), args.end());
        return testing_support::RunBinary("escape-tool", all, dir_ / "run");
    }

    fs::path tool_;
    fs::path dir_;
};

TEST_F(HintsCommandTest, TestStageShowsItsThreeTexts) {
    ToolRun run = Tool({"hints", "--stage", "0"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The whole output is compared, so a new wording in the shipped texts for stage 0 has to be
    // made here as well.
    EXPECT_EQ(run.out,
              "[hint 1]\n"
              "Look around the room: something small can be picked up.\n"
              "[hint 2]\n"
              "An item you carry does nothing until you select it.\n"
              "Select it in the item box, then tap where it seems to belong.\n"
              "[answer]\n"
              "Tap the test item to pick it up.\n"
              "Select it in the item box in the bar at the top of the screen.\n"
              "Then tap the spot it belongs to: the item is used up and its close-up opens.\n");
}

TEST_F(HintsCommandTest, StageWithoutEntriesAndWrongSeparatorShowNone) {
    // A stage without texts is not an error: each section keeps its heading, shows None, and the
    // exit code stays 0.
    const std::string none = "[hint 1]\nNone\n[hint 2]\nNone\n[answer]\nNone\n";
    ToolRun unwritten = Tool({"hints", "--stage", "5"});
    EXPECT_EQ(unwritten.exit_code, 0) << unwritten.err;
    EXPECT_EQ(unwritten.out, none);
    // With a separator the files do not use, each file is one comment piece.
    ToolRun wrong_tag = Tool({"hints", "--stage", "0", "--splittag", "%%"});
    // Stage 0 does have texts, as the test above shows, so None here can only come from the
    // separator.
    EXPECT_EQ(wrong_tag.exit_code, 0) << wrong_tag.err;
    EXPECT_EQ(wrong_tag.out, none);
}

TEST_F(HintsCommandTest, SecondHintFileDoesNotChangeTheFirstHint) {
    // An ofstream does not create missing folders, so the path has to exist before the first
    // write.
    fs::create_directories(dir_ / "assets" / "packed" / "hint");
    // The stream is a temporary that closes at the end of its statement, so each file is complete
    // on disk before the tool starts.
    auto write = [&](const char* name, const char* text) {
        std::ofstream(dir_ / "assets" / "packed" / "hint" / name, std::ios::binary) << text;
    };
    // Two entries in one file show that the stage number selects: 12 gives "first", while the text
    // of stage 03 must not appear.
    write("hint01.txt", "##hint_12＝first##hint_03＝other");
    write("answer.txt", "##answer_12＝solved");
    // This file repeats the id hint_12 with another text. If both files went into one table by id,
    // one text would replace the other and the two hint sections would come out the same.
    write("hint02.txt", "##hint_12＝second");
    // The --set pair stands before the sub-command, next to the --data-dir that Tool puts in
    // front.
    ToolRun run = Tool({"--set", "assets.dir=" + (dir_ / "assets").string(), "hints", "--stage",
                        "12", "--splittag", "##"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "[hint 1]\nfirst\n[hint 2]\nsecond\n[answer]\nsolved\n");
}

TEST_F(HintsCommandTest, BadArgumentsExitWithUsage) {
    // The cases are, in order: no option, a stage without its value, a stage that is no number, a
    // separator option without its value, and an unknown option after a valid stage.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"hints"},
                                               {"hints", "--stage"},
                                               {"hints", "--stage", "three"},
                                               {"hints", "--stage", "1", "--splittag"},
                                               {"hints", "--stage", "1", "--level", "2"}}) {
        ToolRun run = Tool(args);
        // Wrong usage exits with 2, and the usage text goes to stderr alone, so a script that
        // reads stdout gets no text it could take for hints.
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("usage: escape-tool hints --stage N"), std::string::npos) << run.err;
    }
}

}  // namespace
