// The game binary's scripted run of the story's opening, as play.sh runs it without a display:
// each dialogue line printed once, in order, and one screenshot per scene reached.
#include <gtest/gtest.h>

#include "support/BinaryRun.h"
#include "support/DevServer.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Result {
    int code = -1;
    std::string output;
};

Result RunGame(const std::string& args) {
    auto run = testing_support::RunBinaryLine("escape", args);
    return {run.exit_code, run.out};
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class ScriptedRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("escape-scripted-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(ScriptedRun, TheOpeningPrintsEachLineOnceAndShootsEverySceneReached) {
    // No server on this port: the start-up gives up after about 4 s and the story goes on.
    auto r =
        RunGame("--headless --data-dir " + (dir_ / "data").string() + " --set DOMAIN=127.0.0.1:1" +
                " --set script.screenshots=" + (dir_ / "shots").string() +
                " --print-dialogue --script " + ESCAPE_SOURCE_DIR + "/tests/play/opening.play");
    ASSERT_EQ(r.code, 0) << r.output;
    const std::vector<std::string> lines = {
        "dialogue: The storm came in off the sea just after dusk.",
        "dialogue: Hello? Is anyone here?", "dialogue: What's happening?!",
        "dialogue: Far away, in a quiet forest, someone is waiting for him."};
    size_t at = 0;
    for (const auto& line : lines) {
        EXPECT_EQ(Count(r.output, line), 1u) << line << "\n" << r.output;
        size_t found = r.output.find(line);
        EXPECT_GE(found, at) << line << " out of order";
        at = found == std::string::npos ? at : found;
    }
    EXPECT_EQ(Count(r.output, "dialogue: "), 11u) << r.output;  // the whole opening text
    for (const char* shot : {"01-ServerCheck.png", "02-Title.png", "03-Opening.png"})
        EXPECT_TRUE(fs::exists(dir_ / "shots" / shot)) << shot << "\n" << r.output;
}

TEST_F(ScriptedRun, WithoutTheOptionsNothingIsPrintedOrShot) {
    auto r = RunGame("--headless --data-dir " + (dir_ / "data").string() +
                     " --set DOMAIN=127.0.0.1:1 --script " + ESCAPE_SOURCE_DIR +
                     "/tests/play/select.play");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("dialogue: "), std::string::npos);
    EXPECT_EQ(r.output.find("screenshot: "), std::string::npos);
}

TEST_F(ScriptedRun, ExpectLogSeesLinesFromBeforeTheScriptStarted) {
    const fs::path script = dir_ / "log.play";
    std::ofstream(script) << "expect log \"audio: backend none\"\n";
    auto r = RunGame("--headless --data-dir " + (dir_ / "data").string() + " --script " +
                     script.string());
    EXPECT_EQ(r.code, 0) << r.output;
}

// Headless frames run far faster than real time, yet the network answers in real time: an
// answer that takes 1.5 s must still beat the start-up's 4 s give-up, and one that takes
// longer than the give-up must still lose to it.
TEST_F(ScriptedRun, TheStartUpGiveUpKeepsToRealTimeWhileTheServerIsAwaited) {
    testing_support::DevServer server(true);
    ASSERT_TRUE(server.Ok()) << server.Error();
    const fs::path script = dir_ / "startup.play";
    std::ofstream(script) << "scene ServerCheck\nrun 7\n";
    struct Case {
        int answer_ms;
        bool gives_up;
    };
    for (const Case c : {Case{1500, false}, Case{5500, true}}) {
        ASSERT_TRUE(server.SetFault("init", "slow", "&value=" + std::to_string(c.answer_ms)));
        const fs::path data = dir_ / ("data-" + std::to_string(c.answer_ms));
        auto run = testing_support::RunBinaryLine(
            "escape", "--headless --data-dir " + data.string() +
                          " --set server.primary_root=" + server.HttpRoot() +
                          " --set DOMAIN=127.0.0.1:" + std::to_string(server.HttpsPort()) +
                          " --set tls.ca_file=" + server.CaFile().string() + " --script " +
                          script.string());
        const std::string all = run.out + run.err;
        ASSERT_EQ(run.exit_code, 0) << all;
        EXPECT_EQ(all.find("no answer from the app server") != std::string::npos, c.gives_up)
            << c.answer_ms << " ms\n"
            << all;
        EXPECT_EQ(server.Requests("init").size(), 1u) << all;
        ASSERT_TRUE(server.Reset());
    }
}

}  // namespace
