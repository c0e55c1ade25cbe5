// The game binary as players, testers and CI run it: the headless runner's exit codes and
// messages, and the asset checker on a broken assets folder.
#include <gtest/gtest.h>

#include "support/BinaryRun.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

namespace {

// What one run gives a test to check: the exit code, and both output streams joined in one text,
// so a message is found whichever stream carried it.
struct Result {
    int code = -1;
    std::string output;
};

// Takes the whole command line as one string. Standard error is appended after standard output, so
// the order in which the two streams were written is lost, and tests search for texts rather than
// compare the whole.
Result RunGame(const std::string& args) {
    auto run = testing_support::RunBinaryLine("escape", args);
    return {run.exit_code, run.out + run.err};
}

// Gives each test a scratch folder and removes it afterwards. The process id in the name keeps
// test processes that run at the same time apart; tests within one process use the same path one
// after the other.
class GameBinary : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("escape-binary-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The file name is fixed, so a second call in the same test overwrites the first script. The
    // failure messages of the runner begin with this name.
    std::string Script(const std::string& text) {
        auto path = dir_ / "script.play";
        std::ofstream(path) << text;
        return path.string();
    }
    // Writes the script as a side effect while it builds the arguments. Two runs in one test share
    // the data folder.
    std::string Headless(const std::string& script_text) {
        return "--headless --data-dir " + (dir_ / "data").string() +
               " --set assets.dir=" + ESCAPE_SOURCE_DIR + "/tests/fixtures/assets --script " +
               Script(script_text);
    }
    std::filesystem::path dir_;
};

}  // namespace

TEST_F(GameBinary, AScriptThatPassesExitsZeroAndAFailureExitsOneWithItsLine) {
    auto ok = RunGame(Headless(
        "scene Plain\nexpect active Title true\nexpect active Hidden false\ntap Door\nrun 0.2\n"));
    EXPECT_EQ(ok.code, 0) << ok.output;
    auto bad = RunGame(Headless("scene Plain\n\nexpect active Hidden true\n"));
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.output.find("script.play:3: expect active Hidden true"), std::string::npos)
        << bad.output;
}

TEST_F(GameBinary, StoredSettingsOfARunStayInItsDataFolder) {
    auto r = RunGame(Headless("scene Plain\n"));
    ASSERT_EQ(r.code, 0) << r.output;
    // The log under the folder given with --data-dir shows that the run used that folder.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "data" / "escape.log"));
}

TEST_F(GameBinary, CheckAssetsNamesEveryProblemAndFails) {
    auto broken = RunGame("--data-dir " + (dir_ / "data").string() + " --set assets.dir=" +
                          ESCAPE_SOURCE_DIR + "/tests/fixtures/broken --check-assets");
    EXPECT_EQ(broken.code, 1);
    // All three texts must come from a single run, so the checker has to go on after the first
    // problem it meets.
    for (const char* part :
         {"Bad.scene:2: node 'Root' field 'UILabel.text': expected a quoted text, got 12",
          "Bad.scene:3: node 'Root': unknown component type 'NoSuchThing'",
          "Bad.scene:4: included file 'fragments/missing.frag' does not exist"})
        EXPECT_NE(broken.output.find(part), std::string::npos) << part << "\n" << broken.output;
    // A scene without problems must not be mentioned, so a failing report names only what needs
    // repair.
    EXPECT_EQ(broken.output.find("Fine.scene"), std::string::npos) << broken.output;

    auto fixtures = RunGame("--data-dir " + (dir_ / "data").string() + " --set assets.dir=" +
                            ESCAPE_SOURCE_DIR + "/tests/fixtures/assets --check-assets");
    // The runner fixture uses a component that only the unit tests register.
    EXPECT_NE(fixtures.output.find("unknown component type 'ClickProbe'"), std::string::npos)
        << fixtures.output;
}

// A check of the shipped files, run as a tester would (no --data-dir), creates no player's data
// folder and leaves no scratch folder behind.
TEST_F(GameBinary, CheckAssetsWritesNoDataFolder) {
    // Sets an environment variable for the length of a scope. The optional tells a variable that
    // was unset from one that was empty, so the destructor can remove the first and restore the
    // second.
    struct ScopedEnv {
        std::string name;
        std::optional<std::string> old;
        ScopedEnv(const char* n, const std::filesystem::path& value) : name(n) {
            // The text is copied before setenv, which may invalidate the pointer that getenv
            // returned.
            if (const char* v = std::getenv(n)) old = v;
            ::setenv(n, value.c_str(), 1);
        }
        ~ScopedEnv() { old ? ::setenv(name.c_str(), old->c_str(), 1) : ::unsetenv(name.c_str()); }
    };
    // Only tmp is created, because is_empty below throws on a missing path. The other two folders
    // stay absent, so finding one after the run means the game made it.
    std::filesystem::create_directories(dir_ / "tmp");
    ScopedEnv home("HOME", dir_ / "home"), xdg("XDG_DATA_HOME", dir_ / "xdg");
    ScopedEnv tmp("TMPDIR", dir_ / "tmp");
    auto run = testing_support::RunBinaryLine(
        "escape", std::string("--set assets.dir=") + ESCAPE_SOURCE_DIR + "/assets --check-assets",
        dir_ / "run");
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("assets ok"), std::string::npos) << run.out << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "xdg"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "home"));
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "tmp"));
}

// Code 2 separates a refused command line from the 1 of a failed script or asset check.
TEST_F(GameBinary, BadOptionsAreRefusedWithUsage) {
    auto r = RunGame("--window big");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find("--window takes WIDTHxHEIGHT"), std::string::npos) << r.output;
}

TEST_F(GameBinary, QuitAfterTakesSecondsAboveZeroAndIsForTheWindow) {
    // Every row must exit with 2. The last one has a valid value, so it tests the combination with
    // --headless and not the number.
    const std::pair<const char*, const char*> cases[] = {
        {"--quit-after 0", "--quit-after takes a number of seconds above 0, got '0'"},
        {"--quit-after -2", "--quit-after takes a number of seconds above 0, got '-2'"},
        {"--quit-after soon", "--quit-after takes a number of seconds above 0, got 'soon'"},
        {"--quit-after", "--quit-after needs a value"},
        {"--headless --quit-after 2 --script x.play", "--quit-after is for the window"},
    };
    for (auto& [args, message] : cases) {
        auto r = RunGame(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.output.find(message), std::string::npos) << args << "\n" << r.output;
    }
}
