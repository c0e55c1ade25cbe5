// Every program's command line as a user meets it: --help answers with the usage on standard
// output and exit status 0, and a word it does not know is refused with status 2 and named.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace {

// One row of the table that the help and unknown-option tests walk through; each run starts the
// real binary by this name and looks at its exit status and both output streams.
struct Program {
    std::string name;
    std::vector<std::string> options;  // what its help must list
};

// A program added here is covered by both loops at once. Entries without dashes are subcommands,
// which the top-level help must name as well.
const std::vector<Program> PROGRAMS = {
    {"escape",
     {"--data-dir", "--set", "--headless", "--script", "--scene", "--window", "--fullscreen",
      "--print-dialogue", "--check-assets", "--quit-after"}},
    {"escape-tool", {"--data-dir", "--set", "settings", "hints", "crypt"}},
    {"escape-devserver",
     {"--host", "--allow-remote", "--http-port", "--https-port", "--cert", "--key", "--data",
      "--record", "--port-file", "--quiet"}},
    {"escape-synth", {"--catalogue", "--out", "--stamp"}},
};

// Standard error must stay empty, so that help sent through a pipe arrives whole and alone.
TEST(ProgramsCommandLine, HelpPrintsTheUsageAndExitsZero) {
    for (const auto& p : PROGRAMS) {
        for (const char* flag : {"--help", "-h"}) {
            auto run = testing_support::RunBinaryLine(p.name, flag);
            EXPECT_EQ(run.exit_code, 0) << p.name << " " << flag << "\n" << run.err;
            EXPECT_EQ(run.err, "") << p.name;
            EXPECT_NE(run.out.find("Usage: " + p.name), std::string::npos) << run.out;
            for (const auto& option : p.options)
                EXPECT_NE(run.out.find(option), std::string::npos)
                    << p.name << " --help does not list " << option << "\n"
                    << run.out;
        }
    }
}

// The streams swap roles compared with help: the message goes to standard error and standard
// output stays empty.
TEST(ProgramsCommandLine, AnUnknownOptionIsNamedAndRefused) {
    for (const auto& p : PROGRAMS) {
        auto run = testing_support::RunBinaryLine(p.name, "--no-such-option");
        EXPECT_EQ(run.exit_code, 2) << p.name << "\n" << run.out << run.err;
        EXPECT_NE(run.err.find("--no-such-option"), std::string::npos) << p.name << "\n" << run.err;
        EXPECT_EQ(run.out, "") << p.name;
    }
}

TEST(ProgramsCommandLine, TheGameTakesEverySetAndTheLastDataDir) {
    testing_support::TempDir dir("escape-cli");
    // Both folders are only named here, not made, so whichever exists afterwards was created by
    // the program.
    const auto first = dir.Path() / "first", last = dir.Path() / "last";
    // The first --set points the assets away: the check fails on it, though another follows.
    auto run = testing_support::RunBinaryLine(
        "escape", "--data-dir " + first.string() +
                      " --set assets.dir=" + (dir.Path() / "no-assets").string() +
                      " --set random.seed=1 --data-dir " + last.string() + " --check-assets");
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    EXPECT_NE(run.err.find((dir.Path() / "no-assets").string()), std::string::npos) << run.err;
    // The log in `last` and the absence of `first` together show that a later --data-dir replaces
    // an earlier one, whereas --set options add up.
    EXPECT_TRUE(std::filesystem::exists(last / "escape.log"));
    EXPECT_FALSE(std::filesystem::exists(first));
}

TEST(ProgramsCommandLine, SubCommandsHaveTheirOwnHelp) {
    // Each expected text belongs to the subcommand's own help; "settings set" goes one level
    // deeper and must mention its VALUE argument.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"settings --help", "Usage: escape-tool settings"},
        {"settings set --help", "VALUE"},
        {"hints --help", "--splittag"},
        {"crypt --help", "decrypt"},
    };
    for (const auto& [args, expected] : cases) {
        auto run = testing_support::RunBinaryLine("escape-tool", args);
        EXPECT_EQ(run.exit_code, 0) << args << "\n" << run.err;
        EXPECT_NE(run.out.find(expected), std::string::npos) << args << "\n" << run.out;
    }
}

}  // namespace
