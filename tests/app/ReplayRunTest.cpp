// The recordings of runs through the game binary: each play-through's recording played back
// headless ends with the same stored keys and the same dialogue (read at every text speed, with
// fast-forward held, and the story's scripts one after the other); a recording keeps none of the
// run's secrets; the newest five are kept; a recording that comes out otherwise or is damaged
// says so; the problem report names the newest one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Config.h"
#include "platform/core/Paths.h"
#include "platform/core/ReplayLog.h"
#include "platform/core/Settings.h"
#include "platform/scene/ReplayFiles.h"
#include "share/Review.h"
#include "support/DevServer.h"
#include "support/PlayRun.h"
#include "support/VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;
using testing_support::JoinLines;
using testing_support::PlayResult;
using testing_support::PlayText;
using testing_support::ReadWholeFile;
using testing_support::RunGame;
using testing_support::ScriptLines;
using testing_support::StoreDifference;
using testing_support::StoreOf;
using testing_support::TempDir;
using testing_support::WriteFile;

// The order matters to callers: they read the newest recording with back(), so the list has to
// come oldest first.
std::vector<fs::path> Recordings(const fs::path& data) {
    return platform::ReplayFileWriter::List(data / platform::ReplayFileWriter::FOLDER);
}

// Callers tell the outcomes apart by the exit code: 0 when the playback matches the recording, 1
// when it differs from it, 2 when the recording or the data folder is refused. The dialogue is
// printed so that it can be compared with the recorded run's.
PlayResult Replay(const fs::path& recording, const fs::path& data) {
    return RunGame({"--headless", "--data-dir", data.string(), "--print-dialogue", "--replay",
                    recording.string()});
}

// A play-through's runs to record: its scripts, played one after the other on one data folder,
// the way a player reads.
struct PlayBackCase {
    // Becomes part of the test's name, so it must be unique among the cases and hold just letters,
    // digits and underscores; that binds the file names of the play scripts too.
    std::string name;
    // In playing order: each script starts from the keys the one before it left in the store.
    std::vector<fs::path> scripts;
    // The two named ways are set up differently: instant_text through a stored setting,
    // fast_forward through a command-line setting and a changed script.
    std::string reading;  // "", "instant_text" or "fast_forward"
    // GoogleTest finds this by argument lookup and prints the case's name in failures, where it
    // would otherwise dump the struct's bytes.
    friend void PrintTo(const PlayBackCase& c, std::ostream* os) { *os << c.name; }
};

// Crosses each play script with the three ways of reading, then adds the story. A script
// opening.play gives the cases opening, opening_instant_text and opening_fast_forward; the
// underscore is put in only when the reading isn't empty.
std::vector<PlayBackCase> PlayBackCases() {
    std::vector<PlayBackCase> out;
    for (const fs::path& p : testing_support::PlayScripts())
        for (const char* reading : {"", "instant_text", "fast_forward"})
            out.push_back({p.stem().string() + (*reading ? "_" : "") + reading, {p}, reading});
    // The story is a single case because its four scripts share one data folder, which shows that
    // a recording also plays back when its run began with keys already stored.
    const fs::path play = fs::path(ESCAPE_SOURCE_DIR) / "tests/play";
    out.push_back({"story",
                   {play / "opening.play", play / "stage01.play", play / "story/stage02.play",
                    play / "stage03.play"},
                   ""});
    return out;
}

// The script as fast-forward held plays it: without the taps that read on, the dialogue
// expectations and what the script expects of the state between those taps.
std::string WithFastForwardHeld(const std::vector<std::string>& lines) {
    // Works line by line with one flag, between, which is true from a dropped line until the
    // script does something else. For example "tap BtnTap", "run 1", "expect active A", "tap
    // BtnMenuShow", "expect active B" becomes "run 1", "tap BtnMenuShow", "expect active B".
    std::string out;
    bool between = false;
    for (const std::string& l : lines) {
        // A search with rfind from position 0 tests only the start of the line, so this drops
        // dialogue expectations whatever text they name.
        if (l == "tap BtnTap" || l.rfind("expect dialogue ", 0) == 0) {
            between = true;
            continue;
        }
        // Dropped only inside such a stretch, where held fast-forward may have read past the state
        // the script expects. The continue leaves the flag set, so several of these in a row all
        // go.
        if (l.rfind("expect active ", 0) == 0 && between) continue;
        // Waiting, script comments and blank lines do not end the stretch; any other kept line
        // does, and expectations after it count again.
        if (!(l.rfind("run ", 0) == 0 || l.rfind("#", 0) == 0 || l.empty())) between = false;
        out += l + "\n";
    }
    return out;
}

class PlayBack : public ::testing::TestWithParam<PlayBackCase> {};

// Each turn of the loop records one script on the shared data folder, then plays that recording on
// an empty folder and compares exit code, dialogue and stored keys. From the story's second script
// on, the run starts with stored keys and the playback's folder has none, so the stores can agree
// only if the recording carries the starting keys.
TEST_P(PlayBack, TheRecordingOfAPlayThroughEndsWithItsKeysAndDialogue) {
    const PlayBackCase& c = GetParam();
    TempDir dir("escape-replay");
    const fs::path data = dir.Path() / "run";
    std::vector<std::string> settings;
    {
        // The inner block closes the test's own hold on settings.db before the game binary opens
        // the same file.
        platform::Settings store(data / "settings.db");
        if (c.reading == "instant_text") {
            ASSERT_TRUE(store.SetInt("player.text_speed", 3));
        }
    }
    for (size_t i = 0; i < c.scripts.size(); ++i) {
        SCOPED_TRACE(c.scripts[i].string());
        const auto lines = ScriptLines(c.scripts[i]);
        std::string script = JoinLines(lines, 0, lines.size());
        if (c.reading == "fast_forward") {
            // Read once to know its lines, then played anew on a store that knows only that.
            const fs::path first = dir.Path() / "read";
            // The "read" folder has one name for every turn of the loop. It starts empty because
            // the fast_forward cases hold a single script.
            ASSERT_EQ(PlayText(first, script).exit_code, 0);
            // Both stores live until the end of this if block, so they are closed before the
            // recorded run starts below.
            platform::Settings read(first / "settings.db"), store(data / "settings.db");
            // Only the keys of lines already read are copied. Copying the rest would carry the
            // first run's progress over, and the script would no longer begin as a new game.
            for (const auto& e : read.List())
                if (e.key.rfind("player.read.", 0) == 0) {
                    // Checked first because std::get<2> throws when the variant holds another
                    // alternative.
                    ASSERT_EQ(e.value.index(), 2u) << e.key;  // a list of line ranges
                    ASSERT_TRUE(store.SetString(e.key, std::get<2>(e.value)));
                }
            script = WithFastForwardHeld(lines);
            // Given to the recorded run only. The playback is started without it, so the recording
            // itself has to say that fast-forward was held.
            settings = {"--set", "text.fast_forward=held"};
        }
        const PlayResult run = PlayText(data, script, settings);
        ASSERT_EQ(run.exit_code, 0) << run.out;
        const auto files = Recordings(data);
        // One more file for each run. The longest case has four scripts, which stays under the
        // five recordings that are kept; with a sixth script the count would stop at five.
        ASSERT_EQ(files.size(), i + 1);
        // Played on a data folder of its own, with nothing but the recording.
        const fs::path played_data = dir.Path() / ("played" + std::to_string(i));
        // The newest file belongs to the run just made; the earlier ones were played in earlier
        // turns.
        const PlayResult played = Replay(files.back(), played_data);
        ASSERT_EQ(played.exit_code, 0) << played.out << played.err;
        // Shows that the playback went through frames, which an exit code of 0 alone would not
        // tell.
        EXPECT_NE(played.out.find(" frames played\n"), std::string::npos) << played.out;
        EXPECT_EQ(played.dialogue, run.dialogue);
        // An empty answer means that the two stores agree; otherwise the text shows what differs,
        // the run's side first.
        EXPECT_EQ(StoreDifference(StoreOf(data), StoreOf(played_data)), "") << "(run | replay)";
        // A playback records nothing of its own.
        EXPECT_TRUE(Recordings(played_data).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Plays, PlayBack, ::testing::ValuesIn(PlayBackCases()),
                         [](const ::testing::TestParamInfo<PlayBackCase>& info) {
                             return info.param.name;
                         });

// Each test gets its own temporary folder, with the runs to record in "data" and playbacks in a
// sibling folder, since a playback refuses a folder that already holds a store.
class ReplayRun : public ::testing::Test {
protected:
    fs::path Data() const { return dir_.Path() / "data"; }
    // Plays stage 1 for a while and answers its recording.
    fs::path RecordStage1(const std::vector<std::string>& extra = {}) {
        const auto lines = ScriptLines(fs::path(ESCAPE_SOURCE_DIR) / "tests/play/stage01.play");
        // Sixty lines keep the run short. The cut must leave in a tap on BtnTap, because two of
        // the tests look for one in the recording.
        const PlayResult run = PlayText(Data(), JoinLines(lines, 0, 60), extra);
        // EXPECT and not ASSERT, here and below: an ASSERT returns without a value, which a
        // function that answers a path cannot do.
        EXPECT_EQ(run.exit_code, 0) << run.out;
        auto files = Recordings(Data());
        // Holds for the first recording in the folder only, so a test calls this once and before
        // any other run of its own on Data().
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? fs::path() : files.back();
    }
    TempDir dir_{"escape-replay"};
};

// Puts a known value in the store before the run, then searches the recording's whole text for it,
// for its key and for the configured keys.
TEST_F(ReplayRun, ARecordingKeepsNoneOfTheRunsSecrets) {
    const std::string cookie = "cookie-3f9a2b7c";
    {
        platform::Settings store(Data() / "settings.db");
        ASSERT_TRUE(store.SetString("クッキー", cookie));
    }
    platform::Config defaults;
    // Read from the source tree's own default.ini, so the values searched for follow that file
    // when it changes.
    ASSERT_TRUE(defaults.LoadFile(std::string(ESCAPE_SOURCE_DIR) + "/config/default.ini"));
    const std::string text = ReadWholeFile(RecordStage1());
    ASSERT_FALSE(text.empty());
    for (const std::string& secret : {cookie, defaults.Get("crypt.key"), defaults.Get("crypt.iv"),
                                      defaults.Get("MEDIATION_SDK_KEY")}) {
        // An empty string is found at position 0 of any text, so a missing key would look like a
        // leak below. This stops with the real cause instead.
        ASSERT_FALSE(secret.empty());
        EXPECT_EQ(text.find(secret), std::string::npos) << "the recording holds " << secret;
    }
    EXPECT_EQ(text.find("クッキー"), std::string::npos);
    // What it does keep: the settings that change play, the stored settings, the taps.
    EXPECT_NE(text.find("config \"ads.fill_rate\""), std::string::npos);
    // A press is kept with its position and the name of the object it reached, which is what lets
    // a playback notice that it reached something else.
    EXPECT_NE(text.find("d 960 1652 \"BtnTap\""), std::string::npos);
}

// Records a run against the development server, clears the server's list of requests, then plays
// the recording with the same server still within reach and expects no request.
TEST_F(ReplayRun, ARunThatTalkedToTheServerPlaysBackFromItsRecordingAlone) {
    testing_support::DevServer server(true);
    ASSERT_TRUE(server.Ok()) << server.Error();
    // The same settings for both, so that the playback could reach the server if it asked.
    const std::vector<std::string> settings = {
        "--set", "server.primary_root=" + server.HttpRoot(),
        "--set", "DOMAIN=127.0.0.1:" + std::to_string(server.HttpsPort()),
        "--set", "tls.ca_file=" + server.CaFile().string()};
    const auto lines = ScriptLines(fs::path(ESCAPE_SOURCE_DIR) / "tests/play/opening.play");
    const PlayResult run = PlayText(Data(), JoinLines(lines, 0, lines.size()), settings);
    ASSERT_EQ(run.exit_code, 0) << run.out;
    // Without this the last check would prove little: a run that never asked the server would
    // leave the playback nothing to ask either.
    ASSERT_FALSE(server.Requests("init").empty());
    // Has to come between the two runs, so that the requests counted at the end are the playback's
    // alone.
    ASSERT_TRUE(server.Reset());
    // Built by hand because Replay() has no room for the server settings.
    std::vector<std::string> args = {
        "--headless",       "--data-dir", (dir_.Path() / "played").string(),
        "--print-dialogue", "--replay",   Recordings(Data()).at(0).string()};
    args.insert(args.end(), settings.begin(), settings.end());
    const PlayResult played = RunGame(args);
    ASSERT_EQ(played.exit_code, 0) << played.out << played.err;
    EXPECT_EQ(played.dialogue, run.dialogue);
    EXPECT_EQ(StoreDifference(StoreOf(Data()), StoreOf(dir_.Path() / "played")), "");
    EXPECT_TRUE(server.Requests("init").empty()) << "the playback asked the server";
}

// Records eight seconds headless, then plays them in a real window on a virtual display. It checks
// three things: the pace, that the recorded tap takes effect, and that the game carries on
// afterwards and ends with 0.
TEST_F(ReplayRun, InAWindowTheRecordingPlaysAtItsOwnPaceAndThenTheGameGoesOn) {
    using testing_support::VirtualDisplay;
    if (testing_support::FindProgram("Xvfb").empty()) GTEST_SKIP() << "Xvfb is not installed";
    // The title's show and a tap on its stage-select button.
    const PlayResult run =
        PlayText(Data(), "scene Title\nrun 5\ntap BtnStageSelect\nrun 3\nexpect scene Select\n");
    ASSERT_EQ(run.exit_code, 0) << run.out;
    const fs::path recording = Recordings(Data()).at(0);
    platform::ReplayRecording recorded;
    std::string why;
    ASSERT_TRUE(platform::ReplayLog::Parse(ReadWholeFile(recording), recorded, why)) << why;
    // Worked out here from the file, to be compared with the number the game prints at the end.
    const std::uint64_t frames = platform::ReplayLog::FrameCount(recorded.frames);
    VirtualDisplay x;
    std::string error;
    const fs::path xlog = dir_.Path() / "xvfb.log", output = dir_.Path() / "game.out";
    ASSERT_TRUE(x.Start(xlog, error)) << error;
    // Xvfb can be installed and start and still take no clients in some environments; that is
    // skipped, not failed.
    if (!x.AcceptsClients()) GTEST_SKIP() << "the virtual display takes no X clients here";
    // The 12 given to --quit-after must stay above the eight seconds recorded, or the game would
    // end before it could go on from the recording.
    std::vector<std::string> args = {(testing_support::BinDir() / "escape").string(),
                                     "--data-dir",
                                     (dir_.Path() / "played").string(),
                                     "--set",
                                     "audio.device=none",
                                     "--set",
                                     "log.stderr_level=debug",
                                     "--window",
                                     "540x960",
                                     "--quit-after",
                                     "12",
                                     "--replay",
                                     recording.string()};
    // Taken before the child starts, so the game's start-up counts in the measured time. That can
    // only lengthen it, which is why just a lower bound is checked.
    const auto started = std::chrono::steady_clock::now();
    x.RunChild([&]() -> int {
        int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Both streams go to one file, so the test can search what is printed and what is logged
        // together.
        if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) return 126;
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        // execv needs the list to end with a null pointer. The other pointers lead into args,
        // which must not change after they are taken.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        // Reached only when execv fails, since on success it does not return. 127 differs from the
        // 126 above, so the exit code tells which step failed.
        return 127;
    });
    // Reads the file anew at each call, because the game is still writing to it while the test
    // waits.
    auto said = [&] { return ReadWholeFile(output); };
    ASSERT_TRUE(testing_support::WaitFor(
        x, [&] { return said().find("recorded frames; the game goes on") != std::string::npos; },
        30))
        << said();
    // At the recording's pace: its eight seconds of frames took about as long to play.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The script runs 5 and 3 seconds. Seven leaves a second of slack, yet frames played as fast
    // as possible would end well before it.
    EXPECT_GT(seconds, 7.0) << said();
    EXPECT_NE(said().find("replay: played " + std::to_string(frames) + " recorded frames"),
              std::string::npos)
        << said();
    // The tap was played: the select is where the game goes on.
    EXPECT_NE(said().find("scene loaded: Select"), std::string::npos) << said();
    EXPECT_EQ(x.StopChild(), 0) << said();
}

// Seven short runs on one folder: the sixth and the seventh each have to push one recording out.
TEST_F(ReplayRun, TheNewestFiveRecordingsAreKept) {
    for (int i = 0; i < 7; ++i) {
        const PlayResult run = PlayText(Data(), "scene Title\nrun 0.1\n");
        ASSERT_EQ(run.exit_code, 0) << run.out;
    }
    const auto files = Recordings(Data());
    EXPECT_EQ(files.size(), 5u);
    // The closing "end" line shows that each kept recording was written to its finish.
    for (const fs::path& f : files) EXPECT_NE(ReadWholeFile(f).find("\nend\n"), std::string::npos);
}

// Changes only the name noted with the first press, not its position. The playback therefore still
// taps the same spot and reaches BtnTap, while the recording now claims BtnMenuShow.
TEST_F(ReplayRun, ARecordingThatComesOutOtherwiseSaysWhere) {
    std::string text = ReadWholeFile(RecordStage1());
    const auto at = text.find("\"BtnTap\"");
    ASSERT_NE(at, std::string::npos);
    // The 8 is the length of the search text with both quotes: six letters and two marks.
    text.replace(at, 8, "\"BtnMenuShow\"");
    WriteFile(dir_.Path() / "changed.replay", text);
    const PlayResult played = Replay(dir_.Path() / "changed.replay", dir_.Path() / "played");
    // 1 and not 2: the file is well formed and is played, and only the comparison fails.
    EXPECT_EQ(played.exit_code, 1);
    EXPECT_NE(played.out.find("they differ from the recording: frame "), std::string::npos)
        << played.out;
    EXPECT_NE(played.out.find("'BtnTap' where the recording had a press reaching 'BtnMenuShow'"),
              std::string::npos)
        << played.out;
}

struct DamagedCase {
    const char* name;
    // The whole content of the recording file, line breaks included.
    const char* text;
    // A part of the message expected on the error stream; where it names a line, counting starts
    // at 1.
    const char* said;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// beside the one ReplayRun already has.
class DamagedRecording : public ReplayRun, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedRecording, IsRefusedNamingTheLine) {
    WriteFile(dir_.Path() / "bad.replay", GetParam().text);
    const PlayResult played = Replay(dir_.Path() / "bad.replay", dir_.Path() / "played");
    EXPECT_EQ(played.exit_code, 2);
    EXPECT_NE(played.err.find(GetParam().said), std::string::npos) << played.err;
    // The refusal comes before a store is made, so the same folder can still be used to play a
    // sound recording.
    EXPECT_FALSE(fs::exists(dir_.Path() / "played" / "settings.db"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedRecording,
    ::testing::Values(
        DamagedCase{"NotARecording", "hello\n", "line 1: not a replay"},
        DamagedCase{"AnotherFormat", "escape-replay 9\nplay\n", "replay format 9 is not supported"},
        DamagedCase{"NoFrames", "escape-replay 1\ngame \"1.0.0\"\n", "the play line is missing"},
        DamagedCase{"ABadTap", "escape-replay 1\nplay\nd 1 \"x\"\nf 1 0.01\n",
                    "line 3: usage: d X Y"},
        DamagedCase{"AnEventWithoutItsFrame", "escape-replay 1\nplay\nf 1 0.01\nk \"Space\"\n",
                    "line 4: events after the last frame"},
        DamagedCase{"AnEndlessFrame", "escape-replay 1\nplay\nf 1 7200\n",
                    "line 3: frame seconds from 0 to 3600"}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// Plays a recording back onto the folder it came from. The store is read before and after, so a
// refusal that had already changed something would show.
TEST_F(ReplayRun, APlaybackNeverTakesAFolderThatHoldsAStore) {
    const fs::path recording = RecordStage1();
    const auto before = StoreOf(Data());
    const PlayResult played = Replay(recording, Data());
    EXPECT_EQ(played.exit_code, 2);
    EXPECT_NE(played.err.find("already holds stored settings"), std::string::npos) << played.err;
    EXPECT_EQ(StoreDifference(before, StoreOf(Data())), "");
}

// Calls the report code inside the test process, so the process-wide data folder is pointed at the
// recordings for a while and then put back.
TEST_F(ReplayRun, TheProblemReportNamesTheNewestRecording) {
    const fs::path saved = platform::Paths::DataDir();
    platform::Paths::SetDataDir(Data());
    // No recording exists yet, so the address must have no body part at all.
    EXPECT_EQ(share::Review::ReportMailto("help@maker.test").find("&body="), std::string::npos);
    RecordStage1();
    const fs::path newest = Recordings(Data()).back();
    const std::string mailto = share::Review::ReportMailto("help@maker.test");
    // Put back before the ASSERT below, which would leave the test early and let later tests run
    // on this folder.
    platform::Paths::SetDataDir(saved);
    const auto at = mailto.find("&body=");
    ASSERT_NE(at, std::string::npos) << mailto;
    // Searched from the body onwards, so the same text in the address or subject would not count.
    // The path is compared in its escaped form.
    EXPECT_NE(mailto.find(platform::WebClient::Escape(newest.string()), at), std::string::npos)
        << mailto;
}

}  // namespace
