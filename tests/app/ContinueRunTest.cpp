// Continuing a stage after the game was killed, through the game binary: every play-through
// (and the story's stages one after the other) killed after its taps, then continued from the
// title and its taps played to the end, keeps what the whole run keeps and says what it says (a
// kill outside a stage leaves nothing to continue); a kill inside a timed sequence
// continues as after it; a kept stage that is damaged, of another version or that comes out
// otherwise is dropped and the stage starts afresh; the title, the select and Retry ask before
// the kept stage is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Settings.h"
#include "support/PlayRun.h"

namespace {

namespace fs = std::filesystem;
using testing_support::JoinLines;
using testing_support::PlayResult;
using testing_support::PlayText;
using testing_support::ScriptLines;
using testing_support::StoreDifference;
using testing_support::StoreOf;
using testing_support::TapLines;
using testing_support::TempDir;

// From the title, through its Continue button, into the kept stage.
constexpr const char* CONTINUE =
    "scene Title\nrun 5\nexpect active BtnContinue true\ntap BtnContinue\nrun 4\n";

// The keys the two runs may differ in: what the title writes of its own (a run that goes through
// it has it, one that starts in the stage has not), and the kept stage itself, which a continued
// run keeps with the frames it ran on after the last action.
std::map<std::string, std::string> TheGamesKeys(std::map<std::string, std::string> store) {
    store.erase("title_events");
    std::erase_if(store,
                  [](const auto& entry) { return entry.first.rfind("stage_progress", 0) == 0; });
    return store;
}

// Every run of one test draws the same random numbers.
PlayResult Play(const fs::path& data, const std::string& script) {
    return PlayText(data, script, {"--set", "random.seed=1234"});
}

std::string Lines(const std::vector<std::string>& lines, size_t from = 0) {
    std::string out;
    for (size_t i = from; i < lines.size(); ++i) out += "  " + lines[i] + "\n";
    return out;
}

// The lines from `from` on without their expectations: a continued stage has run on past what
// its last action started, so a look at the middle of a sequence is no longer there to be seen;
// what it keeps and says is compared whole instead.
std::string RestWithoutExpectations(const std::vector<std::string>& lines, size_t from) {
    std::string out;
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind("expect ", 0) != 0) out += lines[i] + "\n";
    return out;
}

// A play-through, and those played before it in the same data folder (a stage that starts with
// what the story so far carried in).
struct KillPlay {
    std::string name;
    fs::path play;
    std::vector<fs::path> before;
    friend void PrintTo(const KillPlay& c, std::ostream* os) { *os << c.name; }
};

// Every play-through on a fresh data folder, and the story's stages as the story reaches them.
std::vector<KillPlay> KillPlays() {
    std::vector<KillPlay> out;
    for (const fs::path& p : testing_support::PlayScripts())
        out.push_back({p.stem().string(), p, {}});
    const fs::path play = fs::path(ESCAPE_SOURCE_DIR) / "tests/play";
    const std::vector<fs::path> story = {play / "opening.play", play / "stage01.play",
                                         play / "story/stage02.play", play / "stage03.play"};
    for (size_t i = 1; i < story.size(); ++i)
        out.push_back({"story_" + story[i].stem().string(), story[i],
                       std::vector<fs::path>(story.begin(), story.begin() + static_cast<long>(i))});
    return out;
}

// A copy of the data folder `from` (nothing when it is empty).
void CopyData(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    if (!from.empty() && fs::exists(from / "settings.db"))
        fs::copy_file(from / "settings.db", to / "settings.db");
}

// The taps to kill after: every one with ESCAPE_KILL_TAPS=all, else the first, the last and a
// sample of the others drawn with a fixed seed (ESCAPE_KILL_SEED), ESCAPE_KILL_TAPS in all
// (default 8): a kill after every tap of every play-through takes the game binary twice a tap,
// too long for every test run.
std::vector<size_t> TapsToKillAfter(const std::vector<size_t>& taps, unsigned& seed) {
    const char* count = std::getenv("ESCAPE_KILL_TAPS");
    const char* seed_text = std::getenv("ESCAPE_KILL_SEED");
    seed = seed_text ? static_cast<unsigned>(std::strtoul(seed_text, nullptr, 10)) : 20817u;
    if (count && std::string(count) == "all") return taps;
    const size_t n = count ? std::strtoul(count, nullptr, 10) : 8;
    if (taps.size() <= n || n < 2) return taps;
    std::vector<size_t> out = {taps.front()};
    std::mt19937 rng(seed);
    std::sample(taps.begin() + 1, taps.end() - 1, std::back_inserter(out), n - 2, rng);
    out.push_back(taps.back());
    return out;
}

class KillAfterTaps : public ::testing::TestWithParam<KillPlay> {};

TEST_P(KillAfterTaps, ContinuingKeepsTheSameKeysAndDialogueAsTheWholeRun) {
    const std::vector<std::string> lines = ScriptLines(GetParam().play);
    const std::vector<size_t> taps = TapLines(lines);
    const std::string first = testing_support::FirstScene(lines);
    const bool stage = first.rfind("Stage", 0) == 0;
    const std::string cleared =
        stage ? "ClearStage" + std::to_string(std::stoi(first.substr(5))) : std::string();
    ASSERT_FALSE(taps.empty());
    TempDir dir("escape-kill");
    fs::path base;  // what the play-throughs before left, which every run of this one starts from
    if (!GetParam().before.empty()) {
        base = dir.Path() / "before";
        for (const fs::path& p : GetParam().before) {
            const auto before = ScriptLines(p);
            const PlayResult run = Play(base, JoinLines(before, 0, before.size()));
            ASSERT_EQ(run.exit_code, 0) << p << ":\n" << run.out;
        }
    }
    CopyData(base, dir.Path() / "whole");
    const PlayResult whole = Play(dir.Path() / "whole", JoinLines(lines, 0, lines.size()));
    ASSERT_EQ(whole.exit_code, 0) << whole.out;
    const auto whole_store = TheGamesKeys(StoreOf(dir.Path() / "whole"));
    unsigned seed = 0;
    const std::vector<size_t> kills = TapsToKillAfter(taps, seed);
    SCOPED_TRACE("kills after " + std::to_string(kills.size()) + " of " +
                 std::to_string(taps.size()) + " taps, ESCAPE_KILL_SEED=" + std::to_string(seed));
    int continued = 0;
    for (size_t k = 0; k < kills.size(); ++k) {
        const std::string where =
            "killed after line " + std::to_string(kills[k] + 1) + " (" + lines[kills[k]] + ")";
        const fs::path data = dir.Path() / ("kill" + std::to_string(k));
        CopyData(base, data);
        const PlayResult cut = Play(data, JoinLines(lines, 0, kills[k] + 1) + "kill\n");
        ASSERT_NE(cut.exit_code, 0) << where << ": the kill did not end the run";
        const auto kept = StoreOf(data);
        // A stage kept with no action yet (one left for another scene at once) is none to continue.
        const bool continuable = kept.count("stage_progress") &&
                                 kept.at("stage_progress").find("parts 0\n") == std::string::npos;
        if (!continuable) {
            if (stage) {
                // Only a stage that is over has nothing to continue.
                EXPECT_TRUE(kept.count(cleared)) << where << ": nothing kept, and no clear stored";
            } else {
                // Killed outside a stage: the title has nothing to continue.
                const PlayResult title =
                    Play(data, "scene Title\nrun 5\nexpect active BtnContinue false\n");
                EXPECT_EQ(title.exit_code, 0) << where << ":\n" << title.out;
            }
            fs::remove_all(data);
            continue;
        }
        ++continued;
        const PlayResult rest = Play(data, CONTINUE + RestWithoutExpectations(lines, kills[k] + 1));
        EXPECT_EQ(rest.exit_code, 0) << where << ":\n" << rest.out;
        EXPECT_EQ(StoreDifference(whole_store, TheGamesKeys(StoreOf(data))), "")
            << where << ": the keys differ (whole run | continued)";
        // The continued run says what the whole run says from the kill on: the line shown when
        // it was killed once more, or the next one.
        const size_t said = cut.dialogue.size();
        ASSERT_LE(rest.dialogue.size(), whole.dialogue.size()) << where << Lines(rest.dialogue);
        const size_t from = whole.dialogue.size() - rest.dialogue.size();
        EXPECT_TRUE(std::equal(rest.dialogue.begin(), rest.dialogue.end(),
                               whole.dialogue.begin() + static_cast<long>(from)) &&
                    from + 1 >= said && from <= said)
            << where << ": " << said << " lines before the kill; the continued run said\n"
            << Lines(rest.dialogue) << "the whole run said\n"
            << Lines(whole.dialogue);
        fs::remove_all(data);
    }
    // A stage's play-through is in its stage after its first tap.
    if (stage) {
        EXPECT_GT(continued, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Plays, KillAfterTaps, ::testing::ValuesIn(KillPlays()),
                         [](const ::testing::TestParamInfo<KillPlay>& info) {
                             return info.param.name;
                         });

// Stage 1 up to the `nth` line that is `line` (that line included).
std::string Stage1Until(const std::string& line, int nth = 1) {
    const auto lines = ScriptLines(fs::path(ESCAPE_SOURCE_DIR) / "tests/play/stage01.play");
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == line && --nth == 0) return JoinLines(lines, 0, i + 1);
    ADD_FAILURE() << "stage01.play has no such line: " << line;
    return {};
}

class ContinueRun : public ::testing::Test {
protected:
    fs::path Data() const { return dir_.Path() / "data"; }
    // Stage 1 played up to the line with `text`, then killed.
    void KillAt(const std::string& line, int nth = 1, const std::string& then = "") {
        const PlayResult cut = PlayText(Data(), Stage1Until(line, nth) + then + "kill\n");
        ASSERT_NE(cut.exit_code, 0) << cut.out;
        ASSERT_TRUE(StoreOf(Data()).count("stage_progress"));
    }
    std::string Kept(const std::string& key) {
        platform::Settings store(Data() / "settings.db");
        return store.GetString(key);
    }
    void SetKept(const std::string& key, const std::string& value) {
        platform::Settings store(Data() / "settings.db");
        ASSERT_TRUE(store.SetString(key, value));
    }
    TempDir dir_{"escape-continue"};
};

TEST_F(ContinueRun, AKillInsideATimedSequenceContinuesAsAfterIt) {
    // Killed a second into the gears' turning (the lever's second pull, with the gear set),
    // which takes several seconds to show the code.
    KillAt("tap St01_Lever", 2, "run 1\n");
    const PlayResult rest =
        PlayText(Data(), std::string(CONTINUE) +
                             "expect dialogue \"The gears clatter round and stop.\"\n"
                             "expect log \"continued Stage01 from its last action\"\n");
    EXPECT_EQ(rest.exit_code, 0) << rest.out;
}

TEST_F(ContinueRun, AStageKilledTwiceContinuesTwice) {
    const auto lines = ScriptLines(fs::path(ESCAPE_SOURCE_DIR) / "tests/play/stage01.play");
    auto line_of = [&](const std::string& text, int nth) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == text && --nth == 0) return i;
        return lines.size();
    };
    const size_t lever = line_of("tap St01_Lever", 2), sharpener = line_of("tap St01_Sharpener", 1);
    ASSERT_LT(sharpener, lines.size());
    // Killed inside the gears' turning, continued, and the next tap at once: what the first
    // continue ran on after the lever is what the second one must play again before that tap
    // (without it the tap would land while the gears still turn).
    KillAt("tap St01_Lever", 2, "run 1\n");
    ASSERT_EQ(lines[lever + 1], "run 8");
    PlayResult run =
        PlayText(Data(), CONTINUE + JoinLines(lines, lever + 2, sharpener + 1) + "kill\n");
    ASSERT_NE(run.exit_code, 0) << run.out;
    run = PlayText(Data(), CONTINUE + JoinLines(lines, sharpener + 1, lines.size()));
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(StoreOf(Data())["ClearStage1"], "text Clear");
}

TEST_F(ContinueRun, TheSelectAsksWhetherToContinueOrStartTheKeptStageAnew) {
    KillAt("tap St01_Knife");
    PlayResult asked = PlayText(Data(),
                                "scene Select\nrun 3\ntap BtnStage01\nrun 0.5\n"
                                "expect active Confirm true\n"
                                "tap BtnConfirmFirst\nrun 4\n"
                                "expect scene Stage01\n"
                                "expect dialogue \"You got a knife.\"\n");
    EXPECT_EQ(asked.exit_code, 0) << asked.out;
    // Asked again, starting anew: the opening's first line, and nothing done kept.
    asked = PlayText(Data(),
                     "scene Select\nrun 3\ntap BtnStage01\nrun 0.5\ntap BtnConfirmSecond\nrun 8\n"
                     "expect dialogue \"Where am I?\"\n");
    EXPECT_EQ(asked.exit_code, 0) << asked.out;
    EXPECT_NE(Kept("stage_progress").find("parts 0"), std::string::npos) << Kept("stage_progress");
}

TEST_F(ContinueRun, RetryAsksAndCancellingKeepsTheStageAsItIs) {
    const PlayResult run =
        PlayText(Data(), Stage1Until("tap St01_Knife") +
                             "run 2\ntap BtnTap\nrun 0.5\ntap BtnBack\nrun 1\n"
                             "tap BtnMenuShow\nrun 0.5\n"
                             "tap BtnRetry\nrun 0.5\nexpect active Confirm true\n"
                             "tap BtnConfirmSecond\nrun 3\n"
                             "expect active Menu true\nexpect scene Stage01\n"
                             "expect setting item_knife get\n"
                             "tap BtnRetry\nrun 0.5\ntap BtnConfirmFirst\nrun 8\n"
                             "expect dialogue \"Where am I?\"\n");
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_NE(Kept("stage_progress").find("parts 0"), std::string::npos);
}

TEST_F(ContinueRun, TheStorysStartAsksBeforeTheKeptStageIsLost) {
    KillAt("tap St01_Knife");
    PlayResult run = PlayText(Data(),
                              "scene Title\nrun 5\ntap BtnStart\nrun 0.5\n"
                              "expect active Confirm true\ntap BtnConfirmSecond\nrun 3\n"
                              "expect scene Title\nexpect active BtnContinue true\n");
    EXPECT_EQ(run.exit_code, 0) << run.out;
    run = PlayText(Data(),
                   "scene Title\nrun 5\ntap BtnStart\nrun 0.5\ntap BtnConfirmFirst\nrun 4\n"
                   "expect scene Opening\n");
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_FALSE(StoreOf(Data()).count("stage_progress"));
}

TEST_F(ContinueRun, AStageThatIsOverLeavesNothingToContinueAndRetryAtItsJointAsksNothing) {
    const PlayResult run =
        PlayText(Data(), Stage1Until("tap BtnClear") +
                             "run 3\nexpect active Joint true\nexpect no-setting stage_progress\n"
                             "tap BtnRetry\nrun 8\nexpect dialogue \"Where am I?\"\n");
    EXPECT_EQ(run.exit_code, 0) << run.out;
}

// What is done to the kept stage, and what the player then meets.
struct DamageCase {
    const char* name;
    const char* key;                     // the key changed
    std::string (*change)(std::string);  // its new value, from the old one
    bool offered;                        // the title still offers Continue
    const char* logged;
};

// The first object a kept tap reached, renamed: the tap reaches another one when played again,
// as when the stage or the game changed under it.
std::string Renamed(std::string part) {
    auto at = part.find("\"Btn");
    if (at != std::string::npos) part.replace(at + 1, 3, "Nothing");
    return part;
}

// The header naming more parts than there are.
std::string MoreParts(std::string header) {
    auto at = header.find("parts ");
    if (at != std::string::npos) header.replace(at, std::string::npos, "parts 64\n");
    return header;
}

class KeptStageDamage : public ContinueRun, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(KeptStageDamage, IsDroppedWithALogLineAndTheStageStartsAfresh) {
    const DamageCase& c = GetParam();
    KillAt("tap St01_Knife");
    const std::string before = Kept(c.key);
    const std::string after = c.change(before);
    ASSERT_NE(before, after);
    SetKept(c.key, after);
    const std::string script =
        c.offered ? std::string(CONTINUE) + "run 6\nexpect dialogue \"Where am I?\"\n"
                  : "scene Title\nrun 5\nexpect active BtnContinue false\n";
    const PlayResult run = PlayText(Data(), script + "expect log \"" + c.logged + "\"\n");
    EXPECT_EQ(run.exit_code, 0) << run.out;
    if (c.offered) {
        // The fresh start is what is kept now.
        EXPECT_NE(Kept("stage_progress").find("parts 0"), std::string::npos)
            << Kept("stage_progress");
    } else {
        EXPECT_FALSE(StoreOf(Data()).count("stage_progress"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptStageDamage,
    ::testing::Values(DamageCase{"UnreadableHeader", "stage_progress",
                                 [](std::string) { return std::string("garbage\n"); }, false,
                                 "no longer kept: it cannot be read"},
                      DamageCase{"OtherVersion", "stage_progress",
                                 [](std::string h) {
                                     auto at = h.find("game \"");
                                     return h.replace(at, h.find('\n', at) - at, "game \"0.9\"");
                                 },
                                 false, "made by version 0.9 of the game"},
                      DamageCase{"UnreadablePart", "stage_progress.1",
                                 [](std::string) { return std::string("d 1 2\n"); }, true,
                                 "its part 1 cannot be read"},
                      DamageCase{"MissingPart", "stage_progress", MoreParts, true, "is missing"},
                      DamageCase{"FramesComeOutOtherwise", "stage_progress.1", Renamed, true,
                                 "its frames come out otherwise"}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

}  // namespace
