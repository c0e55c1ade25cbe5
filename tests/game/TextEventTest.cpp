/*
 * Checks how written dialogue becomes what a player sees: tagged text is parsed into coloured and
 * paced runs, a routine reveals them on a label, speaker pictures are placed and hidden, and event
 * files are read, refused and cached. The writing tests build their events in memory with EventOf,
 * while the file tests go through TextEventLoader and then look at the same prepared runs. Tests
 * on EngineFixture load a small scene and advance the engine by hand, so their timings are in
 * engine time and do not depend on the speed of the machine. The asset tests change the shared
 * assets folder and have to put it back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "game/framework/TextEvent.h"
#include "game/framework/TextEventLoader.h"
#include "game/framework/TextLine.h"
#include "game/framework/UI_Character.h"
#include "game/framework/UI_Text.h"
#include "platform/headless/AssetCheck.h"
#include "platform/scene/UILabel.h"
#include "support/EngineFixture.h"

using namespace platform;
using game::SelectCharacter;
using game::SelectSituation;
using game::TextEvent;
using game::TextEventError;
using game::TextEventLoader;
using game::TextParameter;
using game::TextTag;
using game::UI_Character;
using game::UI_Text;
using testing_support::EngineFixture;

namespace fs = std::filesystem;

namespace {

// A scene controller stand-in that lists text events the way stage scenes do.
class TextEventHolder : public Component {
    ESCAPE_COMPONENT(TextEventHolder)
public:
    // Borrowed pointers: a loaded scene gets the very event that TextEventLoader::Find returns, so
    // the holder must not delete them.
    std::vector<const TextEvent*> stage_text;
};
ESCAPE_REGISTER_COMPONENT(TextEventHolder, Component) {
    // The string is the key used in scene text. It also appears in load errors, as in
    // 'TextEventHolder.stage_text[1]', so renaming it breaks the scenes and the expected messages
    // below.
    type.Field("stage_text", &TextEventHolder::stage_text);
}

// Anchored at the source tree, so the tests find the fixtures from whatever folder they are
// started in. The event files lie in its "text" subfolder, which the direct Find call adds itself.
const fs::path FIXTURE_ASSETS = fs::path(ESCAPE_SOURCE_DIR) / "tests/fixtures/textevents";

// Leaves runs and gimmic unset: a line made here is not ready to show until PrepareLine or
// PrepareEvent has built them. The speaker has to be set, because a default TextParameter counts
// as an End line.
TextParameter Line(std::string text, std::vector<TextTag> tags = {}) {
    TextParameter p;
    p.character = SelectCharacter::Man;
    p.text = std::move(text);
    p.tags = std::move(tags);
    return p;
}

// An event of these lines and an End line, prepared as the loader prepares its events.
TextEvent EventOf(std::vector<TextParameter> lines) {
    lines.push_back(TextParameter{});  // End
    TextEvent event{"Test", std::move(lines)};
    // Has to come after the End line is added and before the event is handed out, since the
    // writers under test expect lines whose runs are already built.
    game::PrepareEvent(event);
    return event;
}

// Writes files under a fresh temporary folder and removes it afterwards.
class TempFolder {
public:
    TempFolder() {
        // The process id keeps test programs running side by side apart, and the test name keeps
        // tests of one program apart. Two TempFolders in the same test would share one path, and
        // the second would wipe the first. There is no current test info outside a running test,
        // so build one only inside a test.
        root_ = fs::temp_directory_path() /
                ("escape-text-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids get reused, so an earlier run that died before its destructor may have left
        // files here.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~TempFolder() { fs::remove_all(root_); }
    const fs::path& Root() const { return root_; }
    // Creates the missing parent folders and replaces an existing file. Binary mode keeps line
    // ends and odd bytes as given, and the temporary stream closes at the end of the statement, so
    // the file is complete when the call returns.
    void Write(const std::string& relative, const std::string& text) const {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative, std::ios::binary) << text;
    }

private:
    fs::path root_;
};

}  // namespace

// --- The runs of a line: inline markup and tags, parsed once ----------------------------------

namespace {

const Color WHITE{1, 1, 1, 1}, RED{1, 0, 0, 1}, GREEN{0, 1, 0, 1}, BLUE{0, 0, 1, 1};

// A run as the cases write it: tinted white at the writer's own pace unless said otherwise.
TextRun Plain(std::string text, Color color = WHITE) {
    // A wait of -1 means no wait code applies, so the writer uses its own pace. It is not the same
    // as 0, which a wait code without a number produces.
    return {std::move(text), color, true, -1};
}
// Not tinted: a colour tag, or an inline colour inside [c], gives the final colour instead of one
// that the label's tint changes.
TextRun Own(std::string text, Color color) {
    return {std::move(text), color, false, -1};
}
// The wait is in seconds per character.
TextRun Paced(std::string text, float wait, Color color = WHITE) {
    return {std::move(text), color, true, wait};
}

// Spells the runs out for failure messages. std::to_string prints six decimals, so two colours
// that differ by less than that look the same here although the comparison failed.
std::string Show(const std::vector<TextRun>& runs) {
    std::string s;
    for (const TextRun& r : runs)
        s += "{'" + r.text + "' " + std::to_string(r.color.r) + "," + std::to_string(r.color.g) +
             "," + std::to_string(r.color.b) + "," + std::to_string(r.color.a) +
             (r.tinted ? " tinted" : " own") + " wait " + std::to_string(r.wait) + "} ";
    return s;
}

}  // namespace

// A tag's target is either a fragment, which matches wherever it occurs, or fragment/context,
// which matches only inside the context. In "a red box and the red key" the target "red/the red
// key" first finds the context at byte 14 and then "red" at 18, so the "red" at byte 2 stays
// plain.
TEST(TextLineRuns, InlineMarkupAndTagsBecomeRunsOfTheirLook) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<TextTag> tags;
        std::vector<TextRun> runs;
        std::string gimmic = "";
        std::vector<std::string> problems = {};  // parts of the problems' messages, in order
    };
    // Colour and pace are kept apart per character, and neighbours of equal look are joined. With
    // "slowly" at [w0.2] and then "slow" in red, the first four letters get red and 0.2, and "ly"
    // keeps only 0.2. In "aabaaab" the pattern "aab" matches at 0 and 4, which leaves the single
    // "a" at 3 plain. The alpha byte 80 is 128, hence 128/255.
    const Case cases[] = {
        // Colour tags: the fragment in its own colour, without the label's tint.
        {"fragment colours every occurrence",
         "the key and the key",
         {{"key", "[ff0000]"}},
         {Plain("the "), Own("key", RED), Plain(" and the "), Own("key", RED)}},
        {"context picks one occurrence",
         "a red box and the red key",
         {{"red/the red key", "[ff0000]"}},
         {Plain("a red box and the "), Own("red", RED), Plain(" key")}},
        {"only the first slash separates",
         "x a/b y",
         {{"a/a/b", "[00ff00]"}},
         {Plain("x "), Own("a", GREEN), Plain("/b y")}},
        {"Japanese fragment",
         "赤い鍵と青い鍵",
         {{"鍵/青い鍵", "[0000ff]"}},
         {Plain("赤い鍵と青い"), Own("鍵", BLUE)}},
        {"colour with alpha",
         "dim",
         {{"dim", "[ff000080]"}},
         {Own("dim", Color{1, 0, 0, 128 / 255.f})}},
        {"repeated pattern: occurrences do not overlap and none is missed",
         "aabaaab aaaa",
         {{"aab", "[ff0000]"}, {"aa/aaaa", "[0000ff]"}},
         {Own("aab", RED), Plain("a"), Own("aab", RED), Plain(" "), Own("aaaa", BLUE)}},
        // Overlaps: the later tag wins on the characters both cover.
        {"a later tag inside an earlier one",
         "the red key",
         {{"red key", "[ff0000]"}, {"key", "[0000ff]"}},
         {Plain("the "), Own("red ", RED), Own("key", BLUE)}},
        {"an earlier tag inside a later one",
         "the red key",
         {{"key", "[0000ff]"}, {"red key", "[ff0000]"}},
         {Plain("the "), Own("red key", RED)}},
        // Wait tags: the fragment's pace; colour and pace are independent.
        {"wait code paces the fragment",
         "go slowly now",
         {{"slowly", "[w0.2]"}},
         {Plain("go "), Paced("slowly", 0.2f), Plain(" now")}},
        {"wait and colour on the same word",
         "go slowly",
         {{"slowly", "[w0.2]"}, {"slow", "[ff0000]"}},
         {Plain("go "), {"slow", RED, false, 0.2f}, Paced("ly", 0.2f)}},
        {"a wait without seconds is no pause, and said",
         "go slowly",
         {{"slowly", "[wslow]"}},
         {Plain("go "), Paced("slowly", 0)},
         "",
         {"the wait code gives no seconds"}},
        // Gimmick codes leave the text alone; the last one is the line's.
        {"gimmick code", "hello", {{"", "ff_1N0N"}}, {Plain("hello")}, "ff_1N0N"},
        {"later gimmick overrides",
         "hello",
         {{"", "intro_01"}, {"hello", "[ff0000]"}, {"", "intro_02"}},
         {Own("hello", RED)},
         "intro_02"},
        // Inline markup of the label, and the writer's waits.
        {"inline colours nest",
         "a[ff0000]red[00ff00]green[-]back[-]plain",
         {},
         {Plain("a"), Plain("red", RED), Plain("green", GREEN), Plain("back", RED),
          Plain("plain")}},
        {"inline own colour",
         "[c][0000ff]own[-][/c] tinted",
         {},
         {Own("own", BLUE), Plain(" tinted")}},
        {"inline wait up to its end",
         "[w0.5]slow[/w] fast",
         {},
         {Paced("slow", 0.5f), Plain(" fast")}},
        {"inline wait that does not read", "[wfast]x[/w]y", {}, {Paced("x", 0), Plain("y")}},
        {"a tag finds its words across inline markup",
         "the [ff0000]red[-] key",
         {{"red key", "[00ff00]"}},
         {Plain("the "), Own("red key", GREEN)}},
        // Unknown and broken markup.
        {"unknown tags are text",
         "a [zz] b [12345] [w",
         {},
         {Plain("a [zz] b [12345] [w")},
         "",
         {"a '[' in the text has no ']' after it"}},
        {"closing what never opened", "[-]a[/c]b[/w]c", {}, {Plain("abc")}},
        {"a '[' with no ']' after it",
         "a ] then [",
         {},
         {Plain("a ] then [")},
         "",
         {"a '[' in the text has no ']' after it"}},
        {"empty text", "", {}, {}},
        // Faulty tags are left out, with a problem each.
        {"faulty tags",
         "the key",
         {{"key", "[bold]"},
          {"key", "[ff0000"},
          {"", "[ff0000]"},
          {"blue/the key", "[ff0000]"},
          {"key/a key", "[ff0000]"}},
         {Plain("the key")},
         "",
         {"neither a colour [rrggbb], a wait [w0.2] nor a gimmick code",
          "a '[' in the code has no ']' after it", "the target is empty",
          "'blue' does not occur in its context 'the key'", "'a key' does not occur in the text"}},
    };
    // A faulty tag does not stop BuildLine: the runs are still built from the rest, so runs and
    // problems are checked together in each case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game::BuiltLine built = game::BuildLine(c.text, c.tags);
        EXPECT_EQ(built.runs, c.runs) << "got " << Show(built.runs) << "\nwanted " << Show(c.runs);
        EXPECT_EQ(built.gimmic, c.gimmic);
        // Has to be an ASSERT, as the loop below indexes built.problems by the size of the
        // expected list.
        ASSERT_EQ(built.problems.size(), c.problems.size());
        for (size_t i = 0; i < c.problems.size(); ++i)
            EXPECT_NE(built.problems[i].message.find(c.problems[i]), std::string::npos)
                << built.problems[i].message;
    }
}

// A line break is an ordinary character of its run, so "A\nB " stays one run and only the change
// of look at "key" starts another. PrepareLine stores its result in the line it is given.
TEST(TextLineRuns, SubLinesStayInTheRunsAndPrepareFillsTheLine) {
    TextParameter line = Line("A\nB key", {{"key", "[ff0000]"}, {"", "ff_0N0N"}});
    game::PrepareLine(line);
    EXPECT_EQ(line.runs, (std::vector<TextRun>{Plain("A\nB "), Own("key", RED)}));
    EXPECT_EQ(line.gimmic, "ff_0N0N");
}

TEST(TextLineRuns, AnyBytesGiveWellFormedRuns) {
    // Arbitrary bytes, biased to the markup's own characters: building never fails, every run
    // holds text, neighbours differ in look, and the runs never hold more than the text did.
    std::mt19937 random(20240611);
    // Holds the three UTF-8 bytes of one Japanese character as separate choices, plus 0xFF, which
    // occurs nowhere in UTF-8. Bytes are picked one at a time, so broken sequences come up often.
    const std::string alphabet = "[]-/cw0123456789abcdefABCDEF.\n xy\xE3\x81\x82\xFF";
    for (int round = 0; round < 3000; ++round) {
        // Gives 0 to most - 1 bytes, so the empty string is among the inputs; most must not be 0.
        // The generator has a fixed seed, so a failing round comes back on the next run.
        auto some = [&](size_t most) {
            std::string s;
            for (size_t n = random() % most; n > 0; --n) s += alphabet[random() % alphabet.size()];
            return s;
        };
        const std::string text = some(60);
        std::vector<TextTag> tags;
        // Braces evaluate their items from left to right, so target and code draw their random
        // numbers in the same order with any compiler.
        for (size_t n = random() % 4; n > 0; --n) tags.push_back({some(8), some(10)});
        game::BuiltLine built = game::BuildLine(text, tags);
        size_t bytes = 0;
        for (size_t i = 0; i < built.runs.size(); ++i) {
            const TextRun& r = built.runs[i];
            ASSERT_FALSE(r.text.empty()) << text;
            // Two neighbours equal in colour, tint and wait should have been joined into one run.
            if (i > 0) {
                const TextRun& before = built.runs[i - 1];
                ASSERT_FALSE(before.color == r.color && before.tinted == r.tinted &&
                             before.wait == r.wait)
                    << text;
            }
            bytes += r.text.size();
        }
        // Building may take markup out of the text but must not add or repeat any. A character
        // covered by two tags would show up here if it were put out twice.
        ASSERT_LE(bytes, text.size()) << text;
    }
}

// Spaces around the number are accepted, but the whole code has to read as one number: "[w1.2.3]"
// gives nothing rather than 1.2. BuildLine turns that nothing into a wait of 0 for the fragment.
TEST(TextWaitCode, ReadsTheNumberOrNothing) {
    const std::pair<const char*, std::optional<float>> cases[] = {
        {"[w0.2]", 0.2f},          {"[w1]", 1.f},
        {"[w 0.05 ]", 0.05f},      {"[w]", std::nullopt},
        {"[wslow]", std::nullopt}, {"[w1.2.3]", std::nullopt},
    };
    for (auto& [code, seconds] : cases) {
        SCOPED_TRACE(code);
        std::optional<float> got = game::WaitCodeSeconds(code);
        // Both sides must agree on having a value before either is dereferenced below.
        ASSERT_EQ(got.has_value(), seconds.has_value());
        if (got) {
            EXPECT_FLOAT_EQ(*got, *seconds);
        }
    }
}

// A difference of about 0.000001 passes and one of 0.001 does not. One step of an 8-bit channel is
// 1/255, about 0.0039, so neighbouring byte colours stay distinct. Alpha counts like the other
// channels.
TEST(TextColor, SameColorAllowsOnlyRoundingNoise) {
    EXPECT_TRUE(game::SameColor({1, 1, 1, 1}, {1, 1, 1, 1.000001f}));
    EXPECT_FALSE(game::SameColor({1, 1, 1, 1}, {1, 1, 0.999f, 1}));
    EXPECT_FALSE(game::SameColor({1, 1, 1, 1}, {1, 1, 1, 0}));
}

// --- Writing on the headless engine -----------------------------------------------------------

class TextWriting : public EngineFixture {
protected:
    // The engine time, in seconds, of the frame after which the label was first seen showing this
    // text.
    struct Shot {
        double t;
        std::string text;
    };

    void SetUp() override {
        // Must come first: Load and Obj work on the engine of the base fixture.
        EngineFixture::SetUp();
        Load(R"SCN(
node UI layer=ui { node Dialogue { UILabel  UI_Text text_labels=@. } }
)SCN");
        ui = Obj("Dialogue")->GetComponent<UI_Text>();
        label = Obj("Dialogue")->GetComponent<UILabel>();
    }

    // Starts writing line `num` and records every change of what the label shows in frames of
    // 1 ms until the line is complete.
    std::vector<Shot> Write(const TextEvent& event, int num) {
        std::vector<Shot> shots;
        // The routine keeps pointers to the label and the event, so the event has to outlive the
        // writing. That is why the tests hold it in a local variable instead of passing a
        // temporary.
        ui->StartRoutine(ui->TextScrollShow(label, &event, num));
        // Starting the routine already shows the first character, before a frame has run, so the
        // first shot is taken here and not in the loop.
        shots.push_back({engine->Time().time, label->PlainText()});
        // Stops after 5000 frames, five seconds of engine time, so a writer that never finishes
        // fails the test instead of hanging it. The loop relies on the new writer having cleared
        // text_completed before its first wait; otherwise a second call would stop at once.
        for (int i = 0; i < 5000 && !ui->text_completed; ++i) Step(shots);
        return shots;
    }
    void Step(std::vector<Shot>& shots) {
        engine->Frame(0.001);
        // Frames that change nothing are not recorded, so a shot's time is that of the frame that
        // brought the change, up to 1 ms after it fell due. It needs one shot in the list already,
        // which Write puts there.
        if (label->PlainText() != shots.back().text)
            shots.push_back({engine->Time().time, label->PlainText()});
    }
    // Drops the times, for tests that care about the order of what was shown and not about the
    // pace.
    static std::vector<std::string> Texts(const std::vector<Shot>& shots) {
        std::vector<std::string> texts;
        for (auto& s : shots) texts.push_back(s.text);
        return texts;
    }
    void Run(double seconds) {
        // The cast cuts off any part of a millisecond; 0.025 seconds is 25 frames.
        for (int i = 0; i < static_cast<int>(seconds * 1000); ++i) engine->Frame(0.001);
    }

    UI_Text* ui = nullptr;
    UILabel* label = nullptr;
};

TEST_F(TextWriting, WritesAHundredthOfASecondPerCharacterAndAFifthInsideAWaitCode) {
    TextEvent event = EventOf({Line("abcdef", {{"cd", "[w0.2]"}})});
    std::vector<Shot> shots = Write(event, 0);
    ASSERT_TRUE(ui->text_completed);
    // Guards the indexing of texts and gaps below. Six shots for six characters also shows that no
    // two appeared in the same frame.
    ASSERT_EQ(shots.size(), 6u);
    const std::vector<std::string> texts = {"a", "ab", "abc", "abcd", "abcde", "abcdef"};
    const double gaps[] = {0.01, 0.01, 0.2, 0.2,
                           0.01};  // the wait after a character is the one it was written with
    for (size_t i = 0; i < shots.size(); ++i) {
        EXPECT_EQ(shots[i].text, texts[i]);
        if (i > 0) {
            // Allows one frame of 1 ms and some rounding, which is still far from confusing a wait
            // of 0.01 with one of 0.2.
            EXPECT_NEAR(shots[i].t - shots[i - 1].t, gaps[i - 1], 0.0015) << i;
        }
    }
}

TEST_F(TextWriting, WritesJapaneseByCharacterInTheColoursOfItsRuns) {
    TextEvent event = EventOf({Line("赤い鍵", {{"鍵", "[ff0000]"}})});
    // Each of these characters is three bytes long, so three shots and not nine show that the
    // writer counts characters and never cuts one apart.
    EXPECT_EQ(Texts(Write(event, 0)), (std::vector<std::string>{"赤", "赤い", "赤い鍵"}));
    EXPECT_EQ(label->VisibleRuns(), (std::vector<TextRun>{Plain("赤い"), Own("鍵", RED)}));
}

TEST_F(TextWriting, HandsTheLineToTheLabelOnceAndRaisesOnlyTheVisibleCount) {
    TextEvent event = EventOf({Line("first\nsecond [ff0000]part[-]", {{"second", "[w0.05]"}})});
    ui->StartRoutine(ui->TextScrollShow(label, &event, 0));
    // Read after the start, when the label already holds the whole line. From here on the writer
    // should change the visible count alone, and the comparison at the end would catch a further
    // handover of the text.
    const uint64_t revision = label->Revision();
    EXPECT_EQ(label->VisibleCount(), 1u);
    // Five letters, the line break, six letters, a space and four letters make 17. The line break
    // counts as a character; the inline colour codes do not.
    EXPECT_EQ(label->CharCount(), 17u);
    Run(0.035);
    // At 0.01 seconds each, "f" shows at the start and "i", "r" and "s" after 10, 20 and 30 ms, so
    // 35 ms gives four characters.
    EXPECT_EQ(label->VisibleRuns(), (std::vector<TextRun>{Plain("firs")}));
    for (int i = 0; i < 2000 && !ui->text_completed; ++i) engine->Frame(0.001);
    EXPECT_TRUE(ui->text_completed);
    EXPECT_EQ(label->Revision(), revision) << "the label was given the text more than once";
    EXPECT_EQ(label->PlainText(), "first\nsecond part");
}

TEST_F(TextWriting, SubLinesAreWrittenOneAfterAnother) {
    TextEvent event = EventOf({Line("AB\nCD")});
    // No shot ends in the line break: it appears together with the "C" after it and costs no step
    // of its own.
    EXPECT_EQ(Texts(Write(event, 0)), (std::vector<std::string>{"A", "AB", "AB\nC", "AB\nCD"}));
    EXPECT_TRUE(ui->text_completed);
}

TEST_F(TextWriting, SkipShowsTheWholeLineAndNothingIsAddedAfterIt) {
    TextEvent event =
        EventOf({Line("first\nsecond slowly", {{"slowly", "[w0.2]"}, {"", "ff_0N0N"}})});
    ui->StartRoutine(ui->TextScrollShow(label, &event, 0));
    // Stops in the middle of the first sub-line: characters appear at 0, 10 and 20 ms, so three
    // are showing.
    Run(0.025);
    EXPECT_EQ(label->PlainText(), "fir");
    EXPECT_FALSE(ui->text_completed);

    // The routine started above is not stopped by the test. The skip has to complete the line, set
    // the gimmick code and also keep that routine from writing on.
    ui->TextSkipShow(label, &event, 0);
    EXPECT_EQ(label->PlainText(), "first\nsecond slowly");
    EXPECT_TRUE(ui->text_completed);
    EXPECT_EQ(ui->text_gimmic, "ff_0N0N");
    // Gives the skipped routine another second in which it could shorten the label or clear the
    // flag.
    Run(1);
    EXPECT_EQ(label->PlainText(), "first\nsecond slowly");
    EXPECT_TRUE(ui->text_completed);
}

TEST_F(TextWriting, ANewerLineTakesOverTheLabel) {
    TextEvent event = EventOf({Line("aaaaaaaaaa\nzzz"), Line("bbbbbbbbbb")});
    ui->StartRoutine(ui->TextScrollShow(label, &event, 0));
    Run(0.03);
    // Both routines now aim at the same label, and the first one still has most of its line left.
    ui->StartRoutine(ui->TextScrollShow(label, &event, 1));
    Run(0.02);
    // The overtaken writer must neither finish the new line's flag nor write its own rest.
    EXPECT_FALSE(ui->text_completed);
    // Counted from the start of the new line: characters at 0, 10 and 20 ms. More or other letters
    // would mean the old routine was still taking part.
    EXPECT_EQ(label->PlainText(), "bbb");
    // Long enough for either line to finish at 0.01 seconds a character, so leftovers of the old
    // one would show by now.
    Run(0.5);
    EXPECT_EQ(label->PlainText(), "bbbbbbbbbb");
    EXPECT_TRUE(ui->text_completed);
}

TEST_F(TextWriting, ALabelGivenAnotherTextIsLeftAlone) {
    TextEvent event = EventOf({Line("a line being written")});
    ui->StartRoutine(ui->TextScrollShow(label, &event, 0));
    Run(0.03);
    label->SetText("A gear.");  // an item's description over a line still being written
    // SetText does not go through UI_Text, so the writer has to find out for itself that the label
    // no longer holds its line. The 20 characters would have been done after about 0.2 seconds.
    Run(0.5);
    EXPECT_EQ(label->PlainText(), "A gear.");
}

TEST_F(TextWriting, GimmickCodeBelongsToTheLineNowShown) {
    TextEvent event = EventOf({Line("one", {{"", "intro_01"}}), Line("two")});
    Write(event, 0);
    EXPECT_EQ(ui->text_gimmic, "intro_01");
    Write(event, 1);
    // The second line has no gimmick code, so the code of the first must be cleared and not
    // carried over.
    EXPECT_EQ(ui->text_gimmic, "");
}

TEST_F(TextWriting, ALineOutsideTheEventWritesNothing) {
    TextEvent event = EventOf({Line("one")});
    label->SetText("kept");
    // The event holds two lines, "one" and the End line, so index 7 is past its end. The skip
    // below gets no event at all; both must leave the label as it was.
    ui->StartRoutine(ui->TextScrollShow(label, &event, 7));
    ui->TextSkipShow(label, nullptr, 0);
    Run(0.1);
    EXPECT_EQ(label->PlainText(), "kept");
}

// --- Speaker pictures -------------------------------------------------------------------------

class SpeakerPictures : public EngineFixture {
protected:
    // Left, Right and Center serve as anchors that lend their x. The pictures have a y and z of
    // their own, start inactive and have grey faces, so placing, showing and recolouring can each
    // be told from the starting state. Only the girl is given a chara_color, which leaves the man
    // on the default.
    void SetUp() override {
        EngineFixture::SetUp();
        Load(R"SCN(
node UI layer=ui {
    node Left pos=(-300, -400, 0) { UISprite }
    node Right pos=(300, -400, 0) { UISprite }
    node Center pos=(0, -400, 0) { UISprite }
    node ManPic pos=(50, 100, 5) active=false { node Face { UISprite sprite="man_0" color=#808080 } }
    node GirlPic pos=(60, 120, 6) active=false { node Face { UISprite sprite="girl_0" color=#808080 } }
    node Cast {
        UI_Character {
            chara_left = @UI/Left
            chara_right = @UI/Right
            chara_center = @UI/Center
            setting = [{name = "Ken" tag = Man chara_obj = @UI/ManPic chara_face = @UI/ManPic/Face},
                       {name = "Mia" tag = Girl chara_obj = @UI/GirlPic chara_face = @UI/GirlPic/Face
                        chara_color = #ffc0c0}]
        }
    }
}
)SCN");
        chara = Obj("Cast")->GetComponent<UI_Character>();
        chara->Init();
    }
    // Also finds pictures that are switched off, which the tests need for checking that somebody
    // is hidden.
    GameObject* Pic(const char* name) { return Obj(std::string("UI/") + name); }

    UI_Character* chara = nullptr;
};

// Hiding "left" must go by where each speaker stands now. The man was placed at the right, so he
// stays while the girl comes in at the left.
TEST_F(SpeakerPictures, MultiLeftAfterSingleRightKeepsTheRightSpeaker) {
    // Single_Right: everyone hidden, then shown at the right.
    chara->CharacterHide("all");
    chara->CharacterShow(SelectCharacter::Man, "Right");
    // Multi_Left: whoever stands left hidden, then shown at the left.
    chara->CharacterHide("left");
    chara->CharacterShow(SelectCharacter::Girl, "Left");

    EXPECT_TRUE(Pic("ManPic")->ActiveSelf());
    EXPECT_TRUE(Pic("GirlPic")->ActiveSelf());
    EXPECT_EQ(Pic("ManPic")->LocalPosition(), (Vec3{300, 100, 5}));  // only x moves
    // The x of -300 is the left anchor's; y and z stay the picture's own 120 and 6 instead of the
    // anchor's -400 and 0.
    EXPECT_EQ(Pic("GirlPic")->LocalPosition(), (Vec3{-300, 120, 6}));
    // Stored in lower case although the call said "Right". CharacterHide is given the lower-case
    // form.
    EXPECT_EQ(chara->setting[0].now_position, "right");
    EXPECT_EQ(chara->setting[1].now_position, "left");
    // The scene made this face #808080, so white shows that its colour was set since then.
    EXPECT_EQ(Pic("ManPic/Face")->GetComponent<UISprite>()->color, (Color{1, 1, 1, 1}));

    // Multi_Right for the girl: the man, standing right, gives way.
    chara->CharacterHide("right");
    // The girl is still shown at the left, so this moves her picture across; a speaker has one
    // picture and stands in one place.
    chara->CharacterShow(SelectCharacter::Girl, "Right");
    EXPECT_FALSE(Pic("ManPic")->ActiveSelf());
    EXPECT_EQ(Pic("GirlPic")->LocalPosition().x, 300);

    chara->CharacterHide("all");
    EXPECT_FALSE(Pic("GirlPic")->ActiveSelf());
    EXPECT_EQ(chara->setting[1].now_position, "right");  // kept after hiding
}

TEST_F(SpeakerPictures, NoneTextOnlyAndUnknownSpeakersShowNobody) {
    // "Sideways" is no situation at all and is treated like the two that show nobody. The picture
    // starts hidden, so the check is that the call does not switch it on.
    for (const char* situation : {"None", "TextOnly", "Sideways"}) {
        chara->CharacterShow(SelectCharacter::Man, situation);
        EXPECT_FALSE(Pic("ManPic")->ActiveSelf()) << situation;
    }
    // System has no entry in the cast, so even a valid place shows nobody, and its name and colour
    // fall back to empty and white.
    chara->CharacterShow(SelectCharacter::System, "Center");
    EXPECT_FALSE(Pic("ManPic")->ActiveSelf());
    EXPECT_FALSE(Pic("GirlPic")->ActiveSelf());
    EXPECT_EQ(chara->CharacterName(SelectCharacter::System), "");
    EXPECT_EQ(chara->GetCharacterColor(SelectCharacter::System), (Color{1, 1, 1, 1}));
}

TEST_F(SpeakerPictures, NamesColoursAndFacesComeFromTheCast) {
    EXPECT_EQ(chara->CharacterName(SelectCharacter::Girl), "Mia");
    EXPECT_EQ(chara->GetCharacterColor(SelectCharacter::Man), (Color{1, 1, 1, 1}));
    EXPECT_FALSE(
        game::SameColor(chara->GetCharacterColor(SelectCharacter::Girl), Color{1, 1, 1, 1}));
    // Changes the sprite of this speaker's face alone; the man's face is checked to have kept the
    // one from the scene.
    chara->CharacterFace(SelectCharacter::Girl, "girl_smile");
    EXPECT_EQ(Pic("GirlPic/Face")->GetComponent<UISprite>()->sprite, "girl_smile");
    EXPECT_EQ(Pic("ManPic/Face")->GetComponent<UISprite>()->sprite, "man_0");
}

// --- Text event files -------------------------------------------------------------------------

TEST(TextEventFile, ReadsEveryPartOfARecord) {
    std::string error;
    // This form of Find takes the folder that holds the group folders. The event belongs to the
    // loader's cache, so nothing is freed here.
    const TextEvent* event = TextEventLoader::Find(FIXTURE_ASSETS / "text", "Sample/Talk", error);
    ASSERT_NE(event, nullptr) << error;
    EXPECT_EQ(event->event_name, "Talk");
    // Two passages in one list: two spoken lines and their End, then one spoken line and its End.
    // ASSERT, because the fixed indexes below need all five.
    ASSERT_EQ(event->parameters.size(), 5u);
    const TextParameter& girl = event->parameters[0];
    EXPECT_EQ(girl.character, SelectCharacter::Girl);
    EXPECT_EQ(girl.situation, SelectSituation::Single_Left);
    EXPECT_EQ(girl.face, "girl_smile");
    EXPECT_EQ(girl.text_position, 0);
    EXPECT_EQ(girl.text_color, (Color{1, 1, 1, 1}));
    EXPECT_EQ(girl.text, "Look, the red key.\nIt was under the red box.");
    ASSERT_EQ(girl.tags.size(), 2u);
    EXPECT_EQ(girl.tags[0].target, "red/the red key");
    EXPECT_EQ(girl.tags[0].tag_code, "[ff0000]");
    // An empty target marks a gimmick code: it belongs to the whole line and colours no text.
    EXPECT_EQ(girl.tags[1].target, "");
    EXPECT_EQ(girl.tags[1].tag_code, "ff_1N0N");
    // Loading made the line ready to show.
    EXPECT_EQ(girl.runs, (std::vector<TextRun>{Plain("Look, the "), Own("red", RED),
                                               Plain(" key.\nIt was under the red box.")}));
    EXPECT_EQ(girl.gimmic, "ff_1N0N");

    const TextParameter& man = event->parameters[1];
    EXPECT_EQ(man.situation, SelectSituation::Multi_Right);
    EXPECT_EQ(man.face, "");
    EXPECT_EQ(man.text_position, 1);
    EXPECT_NEAR(man.text_color.r, 128 / 255.0, 1e-6);
    EXPECT_NEAR(man.text_color.b, 1, 1e-6);
    EXPECT_EQ(man.text, "It moves slowly...\n引き出しの中に鍵がある。");
    EXPECT_EQ(event->parameters[2].character, SelectCharacter::End);

    const TextParameter& system = event->parameters[3];
    EXPECT_EQ(system.situation, SelectSituation::TextOnly);
    EXPECT_EQ(system.text_position, -1);
    EXPECT_EQ(system.text, "\"A\" quoted target");
    // The target contains the quote marks themselves, as they stand at the start of the text.
    EXPECT_EQ(system.tags[0].target, "\"A\"");
    EXPECT_EQ(event->parameters[4].character, SelectCharacter::End);
}

TEST(TextEventFile, ErrorsNameTheFileEventAndLine) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"Man: hello\nEnd\nGirl: bye\n", 3, "the last passage has no End line after it"},
        {"", 0, "the event holds no lines"},
        {"# only a comment\n", 0, "the event holds no lines"},
        {"Bob: hi\nEnd\n", 1, "unknown speaker 'Bob' (expected one of System, Unknown, Man, Girl"},
        {"Man Sideways: hi\nEnd\n", 1, "unknown situation 'Sideways'"},
        {"Man Single_Left Multi_Left: hi\nEnd\n", 1, "a second situation 'Multi_Left'"},
        {"Man color=#12345: hi\nEnd\n", 1, "bad colour '#12345'"},
        {"Man color=#gg0000: hi\nEnd\n", 1, "bad colour '#gg0000'"},
        {"Man pos=top: hi\nEnd\n", 1, "bad pos 'top'"},
        {"Man mood=sad: hi\nEnd\n", 1, "unknown option 'mood'"},
        {"Man face=a face=b: hi\nEnd\n", 1, "option 'face' given twice"},
        {"Man hello\nEnd\n", 1, "expected 'Speaker [Situation]"},
        {"End: over\n", 1, "an End line holds nothing else"},
        {"End\n  | more\n", 2, "an indented line must follow a speaker's line"},
        {"Man: a [b\nEnd\n", 1, "a '[' in the text has no ']' after it"},
        {"Man: a ] then [\nEnd\n", 1, "a '[' in the text has no ']' after it"},
        {"Man: the red key\n  blue/the red key -> [ff0000]\nEnd\n", 2,
         "'blue' does not occur in its context 'the red key'"},
        {"Man: the red key\n\n  red/a red box -> [ff0000]\nEnd\n", 3,
         "'a red box' does not occur in the text"},
        {"Man: hi\n  hi -> [bold]\nEnd\n", 2,
         "neither a colour [rrggbb], a wait [w0.2] nor a gimmick code"},
        {"Man: hi\n  hi -> [ff0000\nEnd\n", 2, "a '[' in the code has no ']' after it"},
        {"Man: hi\n  hi -> [wfast]\nEnd\n", 2, "the wait code gives no seconds"},
        {"Man: hi\n  [ff0000]\nEnd\n", 2, "decorates text and needs a target"},
        {"Man: hi\n  two words\nEnd\n", 2, "a gimmick code of one word"},
        {"Man: hi\n  hi ->\nEnd\n", 2, "the tag has no code after '->'"},
        {"Man: hi\n  \"hi -> [ff0000]\nEnd\n", 2, "the quoted target has no closing"},
        {"@0\nMan: hi\nMan: there\nEnd\n@2\nMan: bye\nEnd\n", 5,
         "the passage before '@2' runs past it, to line 2"},
        {"@0\nMan: hi\nEnd\n@2\nMan: there\n@4\nMan: bye\nEnd\n", 6,
         "the passage before '@4' has no End line"},
        {"Man: hi\nEnd\n@x\n", 3, "expected '@' and a line index"},
        {"Man: hi\nEnd\n@-2\n", 3, "expected '@' and a line index"},
        {"@10001\nMan: hi\nEnd\n", 1, "the event would have more than 10000 lines"},
        {"Man: fine\nEnd\nMan: caf\xC3\nEnd\n", 3, "the line is not UTF-8 text"},
        {"Man: \xED\xA0\x80 a surrogate\nEnd\n", 1, "the line is not UTF-8 text"},
        {"B\x1B[31mob: hi\nEnd\n", 1, "unknown speaker 'B?[31mob'"},
        {"Man: hi\n  x -> [ff0000]\nEnd\n", 2,
         "tag 'x -> [ff0000]': 'x' does not occur in the text"},
    };
    for (const Case& c : cases) {
        TextEvent event;
        std::vector<TextEventError> errors;
        EXPECT_FALSE(TextEventLoader::Parse(c.text, "text/G/Ev.txt", "Ev", event, errors))
            << c.text;
        // Must hold before errors[0] is read. Just the first problem is compared, so a case may
        // raise further ones without failing.
        ASSERT_FALSE(errors.empty()) << c.text;
        EXPECT_EQ(errors[0].line, c.line) << c.text;
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << c.text << "\n"
                                                                        << errors[0].Format();
        // Both names are passed through from the arguments; Parse works on text in memory and does
        // not need such a file to exist.
        EXPECT_EQ(errors[0].file, "text/G/Ev.txt");
        EXPECT_EQ(errors[0].event, "Ev");
    }
}

TEST(TextEventFile, FormatsOneReadableMessageAndAcceptsWindowsLineEnds) {
    TextEvent event;
    std::vector<TextEventError> errors;
    TextEventLoader::Parse("Man: hi\r\nGirl: there\r\n", "text/G/Ev.txt", "Ev", event, errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Format(),
              "text/G/Ev.txt:2: event 'Ev': the last passage has no End line after it");
    // The event has been filled as far as the text could be read although parsing failed, so a
    // caller has to go by the result and not by whether there are lines. The carriage return is
    // not part of the text.
    EXPECT_EQ(event.parameters[0].text, "hi");

    errors.clear();
    // A leading byte order mark is skipped. In the file the text reads a\\b\n c, where the double
    // backslash becomes one and \n a line break; the "|" line is then joined on with another
    // break.
    EXPECT_TRUE(TextEventLoader::Parse("\xEF\xBB\xBFMan: a\\\\b\\n c\n  | d\nEnd\nEnd\n", "f", "Ev",
                                       event, errors));
    EXPECT_EQ(event.parameters[0].text, "a\\b\n c\nd");
    // The spoken line and two End lines. The same event object held the lines of the failed parse
    // before, so Parse replaces the contents and does not add to them.
    EXPECT_EQ(event.parameters.size(), 3u);  // an empty passage between two End lines is harmless
}

TEST(TextEventFile, AnchorsPadAPassageToItsLineWithEndLines) {
    TextEvent event;
    std::vector<TextEventError> errors;
    // "@2" fills 0 and 1 with End lines, so "two" lands at 2 and its End at 3. "@4" follows
    // without a gap and takes 4 and 5. "@7" needs one more End at 6, then "seven" is 7 and its End
    // 8. Words after the index are ignored.
    ASSERT_TRUE(TextEventLoader::Parse(
        "@2 after two spare lines\nMan: two\nEnd\n@4\nMan: four\nEnd\n@7\nGirl: seven\nEnd\n", "f",
        "Ev", event, errors))
        << errors[0].Format();
    std::vector<std::string> lines;
    for (const TextParameter& p : event.parameters)
        lines.push_back(p.character == SelectCharacter::End ? "End" : p.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"End", "End", "two", "End", "four", "End", "End",
                                               "seven", "End"}));
    // Padding must not upset the preparing of lines: the one after the padded End still gets its
    // runs.
    EXPECT_EQ(event.parameters[7].runs, (std::vector<TextRun>{Plain("seven")}));
}

TEST(TextEventFile, HostileFilesAreRefusedWithinTheirBounds) {
    auto parse = [](const std::string& text) {
        TextEvent event;
        std::vector<TextEventError> errors;
        TextEventLoader::Parse(text, "f", "Ev", event, errors);
        return errors;
    };
    // One byte over the limit, so a bound that is off by one would let it through.
    const std::string long_text(TextEventLoader::MAX_TEXT_BYTES + 1, 'a');
    std::string many_tags = "Man: a\n";
    // The <= makes one tag more than allowed. Each is a one-word gimmick code and fine by itself,
    // so it is their number that is refused.
    for (size_t i = 0; i <= TextEventLoader::MAX_TAGS; ++i)
        many_tags += "  code" + std::to_string(i) + "\n";
    // The text limit is tried twice, on the speaker's own line and on a continuation, because the
    // bound is on the joined text.
    const std::pair<std::string, std::string> refused[] = {
        {std::string(TextEventLoader::MAX_FILE_BYTES + 1, '#'), "the file is larger than"},
        {"Man: " + long_text + "\nEnd\n", "the line's text is longer than 4096 bytes"},
        {"Man: a\n  | " + long_text + "\nEnd\n", "the line's text is longer than 4096 bytes"},
        {many_tags + "End\n", "the line has more than 64 tags"},
    };
    for (auto& [text, message] : refused) {
        std::vector<TextEventError> errors = parse(text);
        ASSERT_FALSE(errors.empty()) << message;
        EXPECT_NE(errors[0].message.find(message), std::string::npos) << errors[0].Format();
    }

    // A file of garbage: a bounded number of problems, the last one saying so.
    std::string garbage;
    for (int i = 0; i < 1000; ++i) garbage += "Nobody: " + std::string(200, 'x') + "\n";
    std::vector<TextEventError> errors = parse(garbage);
    // The extra entry is the closing notice, which comes on top of the allowed number of problems.
    ASSERT_EQ(errors.size(), TextEventLoader::MAX_ERRORS + 1);
    EXPECT_EQ(errors.back().message, "too many problems; the rest of the file is not read");
    // Each garbage line is 208 bytes long, so quoting one in full would already break this bound.
    EXPECT_LT(errors[0].message.size(), 200u) << "the quoted line is cut short";
}

TEST(TextEventFile, AnyBytesParseOrFailWithProblemsOnTheirLines) {
    // Random files of the format's own lines, some with stray bytes written over them: the
    // parser answers every one, names only lines the file has, and a file it accepts ends with
    // an End line and has its lines ready to show.
    std::mt19937 random(7);
    // "End" is listed twice to double its chance; with fewer End lines, far more files would be
    // refused and the accepted ones would hardly be tested.
    const char* const pool[] = {"Man TextOnly: the red key",
                                "Girl Multi_Left face=f: [ff0000]red[-] [w0.1]slow[/w] [c]x[/c]",
                                "System pos=keep color=#ff000080: 引き出し\\nの中",
                                "  red -> [ff0000]",
                                "  key/the red key -> [00ff00]",
                                "  \"red \" -> \"[w0.3]\"",
                                "  ff_1N0N",
                                "  | more",
                                "End",
                                "End",
                                "@4",
                                "@12 a passage",
                                "# a comment",
                                ""};
    int accepted = 0, refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (size_t n = random() % 12; n > 0; --n) {
            std::string line = pool[random() % std::size(pool)];
            // About one line in eight gets a random byte written over it. The check for an empty
            // line has to come first, since the remainder below would otherwise divide by zero.
            if (!line.empty() && random() % 8 == 0)
                line[random() % line.size()] = static_cast<char>(random() % 256);
            text += line + (random() % 8 == 0 ? "\r\n" : "\n");
        }
        // Closes about half of the files properly, which keeps enough of them acceptable.
        if (random() % 2 == 0) text += "End\n";
        TextEvent event;
        std::vector<TextEventError> errors;
        const bool ok = TextEventLoader::Parse(text, "f", "Ev", event, errors);
        // One more than the number of line breaks, to allow for a problem placed after the last
        // one.
        const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
        // The result and the list must agree: true exactly when there are no problems.
        ASSERT_EQ(ok, errors.empty()) << text;
        ASSERT_LE(errors.size(), TextEventLoader::MAX_ERRORS + 1);
        for (const TextEventError& e : errors) ASSERT_LE(e.line, lines) << e.Format();
        ++(ok ? accepted : refused);
        if (!ok) continue;
        ASSERT_FALSE(event.parameters.empty());
        EXPECT_EQ(event.parameters.back().character, SelectCharacter::End) << text;
        for (const TextParameter& p : event.parameters) {
            size_t plain = 0;
            for (const TextRun& r : p.runs) plain += r.text.size();
            EXPECT_LE(plain, p.text.size()) << text;
            // A line may be empty or consist of nothing but markup. It then has no runs at all,
            // not a run without text.
            EXPECT_EQ(p.runs.empty(), plain == 0) << text;
        }
    }
    // Both kinds of file came up often enough for the checks above to mean something.
    EXPECT_GT(accepted, 300);
    EXPECT_GT(refused, 300);
}

TEST(TextEventFile, FindParsesEachFileOncePerRunAndRefusesBadNames) {
    TempFolder folder;
    folder.Write("G/Ev.txt", "Man: first\nEnd\n");
    folder.Write("G/Bad.txt", "Man: no end\n");
    std::string error;
    const TextEvent* first = TextEventLoader::Find(folder.Root(), "G/Ev", error);
    ASSERT_NE(first, nullptr) << error;
    // The new content must not be seen. Callers keep plain pointers to events, so a second Find
    // has to return the first event unchanged.
    folder.Write("G/Ev.txt", "Man: changed\nEnd\n");
    EXPECT_EQ(TextEventLoader::Find(folder.Root(), "G/Ev", error), first);
    EXPECT_EQ(first->parameters[0].text, "first");

    // A file that exists but does not parse gives null as well, with its first problem as the
    // message. A name must have exactly one group and one event, and must not lead out of the
    // folder.
    const std::pair<const char*, const char*> refused[] = {
        {"G/Missing", "text event 'G/Missing': no file "},
        {"G/Bad", "G/Bad.txt:1: event 'Bad': the last passage has no End line"},
        {"../Ev", "names a file outside the text folder"},
        {"Ev", "is not named \"Group/Event\""},
        {"G/Sub/Ev", "is not named \"Group/Event\""},
    };
    for (auto& [ref, message] : refused) {
        // Otherwise a message left by the previous name could satisfy the check.
        error.clear();
        EXPECT_EQ(TextEventLoader::Find(folder.Root(), ref, error), nullptr) << ref;
        EXPECT_NE(error.find(message), std::string::npos) << ref << ": " << error;
    }
}

class TextEventAssets : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Paths::SetAssetsDir(FIXTURE_ASSETS);
    }
    void TearDown() override {
        // The assets folder is shared by the whole test program. Without this, tests that run
        // later would look for their assets in the fixtures or in a deleted temporary folder.
        Paths::SetAssetsDir(fs::path(ESCAPE_SOURCE_DIR) / "assets");
        EngineFixture::TearDown();
    }
};

TEST_F(TextEventAssets, AssetCheckNamesEveryBrokenFile) {
    TempFolder folder;
    // A good file in a proper group, there to show that it adds nothing to the list.
    folder.Write("text/Common/Common_01.txt", "System: fine\nEnd\n");
    folder.Write("text/Stage01/Intro_01.txt",
                 "Girl: hi\nEnd\nMan: the key\n  key/a key -> [ff0000]\n");
    folder.Write("text/Loose.txt", "Man: hi\nEnd\n");
    // Replaces the folder set in SetUp; TearDown puts the usual one back in either case.
    Paths::SetAssetsDir(folder.Root());
    std::vector<std::string> problems;
    for (auto& p : AssetCheck::RunAll(*engine))
        if (p.rfind("text/", 0) == 0) problems.push_back(p);
    // The order is part of the check: by path, and by line within a file. One file can give
    // several problems, as Intro_01 does with its missing End and its faulty tag.
    EXPECT_EQ(
        problems,
        (std::vector<std::string>{
            "text/Loose.txt: a text event file must lie in a group folder (Common, Stage01, ...)",
            "text/Stage01/Intro_01.txt:3: event 'Intro_01': the last passage has no End line after "
            "it",
            "text/Stage01/Intro_01.txt:4: event 'Intro_01': tag 'key/a key -> [ff0000]': 'a key' "
            "does "
            "not occur in the text",
        }));
}

TEST_F(TextEventAssets, SceneListsEventsByGroupAndName) {
    // The scene names an event as "Group/Event", and loading the scene turns that string into a
    // pointer to the event.
    Load(R"SCN(
node Controller { TextEventHolder stage_text = ["Sample/Talk"] }
)SCN");
    auto* holder = Obj("Controller")->GetComponent<TextEventHolder>();
    ASSERT_EQ(holder->stage_text.size(), 1u);
    ASSERT_NE(holder->stage_text[0], nullptr);
    EXPECT_EQ(holder->stage_text[0]->event_name, "Talk");
    std::string error;
    EXPECT_EQ(holder->stage_text[0],
              TextEventLoader::Find("Sample/Talk", error));  // the same cached event
}

TEST_F(TextEventAssets, AMissingEventIsALoadErrorNamingTheNodeAndField) {
    auto errors = LoadErrors(R"SCN(
node Controller {
    TextEventHolder stage_text = ["Sample/Talk", "Sample/Nowhere", 3]
}
)SCN");
    std::vector<std::string> lines;
    for (auto& e : errors) lines.push_back(e.Format());
    // Loading goes on after a bad entry: the good one at index 0 is silent, and the two after it
    // are both reported.
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    // Compares the beginning only, because the rest of the message names a path that differs
    // between machines.
    EXPECT_EQ(lines[0].rfind(
                  "Broken:3: node 'Controller' field 'TextEventHolder.stage_text[1]': text event "
                  "'Sample/Nowhere': no file ",
                  0),
              0u)
        << lines[0];
    EXPECT_EQ(lines[1],
              "Broken:3: node 'Controller' field 'TextEventHolder.stage_text[2]': expected a text "
              "event name "
              "\"Group/Event\", got 3");
}
