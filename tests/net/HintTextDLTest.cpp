// The hint-text loader: the parse rules over one file's text (a table of cases), the lookups,
// and the three-file load of a stage's hint screen from a fixture packed folder through the
// engine's routines and the web client.
#include "net/HintTextDL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/headless/AssetCheck.h"
#include "platform/scene/Engine.h"
#include "platform/services/WebClient.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using net::HintTextDL;
using Entries = std::map<std::string, std::string>;

// Checks hint texts at three depths: parsing one text into a key-to-text map, looking entries up
// by prefix and stage, and loading packed files through routines. The parse and lookup tests use a
// bare HintTextDL and set its public fields directly. The load tests write files under a temporary
// assets folder, start a routine on a component in a scene and run frames until it ends. The
// assets folder is process-wide state, so tests that change it put the saved path back. The last
// two tests go through AssetCheck and compare only its messages about packed/hint/.
const std::vector<std::string> TAGS = HintTextDL::STAGE_SPLITTAGS;  // "@@", as the packed files

// One row of the table. The name becomes part of the test's name, so it must be unique and made of
// characters GoogleTest accepts there.
struct ParseCase {
    const char* name;
    std::vector<std::string> tags;
    int stageid;
    std::string text;
    Entries expected;  // the whole map afterwards
};

// clang-format off
const ParseCase PARSE_CASES[] = {
    {"StageThreeHintAndAnswer", TAGS, 3,
     "// header\n@@hint_03＝Look up.\n@@answer_03＝The key.\n",
     {{"hint_03", "Look up."}, {"answer_03", "The key."}}},
    {"HexLineBreakGivesTwoLines", TAGS, 1, "@@hint_01＝Open0x0Athe door\n",
     {{"hint_01", "Open\nthe door"}}},
    {"TrailingLineFeedsDroppedInnerKept", TAGS, 1, "@@hint_01＝one\ntwo\n\n\n",
     {{"hint_01", "one\ntwo"}}},
    // Line feeds are trimmed before "0x0A" becomes one, so a written break at the end stays.
    {"WrittenBreakAtTheEndStays", TAGS, 1, "@@hint_01＝end0x0A\n", {{"hint_01", "end\n"}}},
    {"KeyLosesCarriageReturnsAndLineFeeds", TAGS, 2, "@@\r\nhint_\n02\r\n＝x",
     {{"hint_02", "x"}}},
    {"CommentPieceSkipped", TAGS, 1, "@@// hint_01＝not this\n@@hint_01＝this",
     {{"hint_01", "this"}}},
    {"SecondFullWidthEqualsCuts", TAGS, 1, "@@hint_01＝kept＝lost＝lost", {{"hint_01", "kept"}}},
    {"PieceWithoutSignBlanksTheStageHint", TAGS, 4, "@@hint_04＝real\n@@stray words\n",
     {{"hint_04", "None"}}},
    {"PieceWithoutSignUsesTwoDigitStage", TAGS, 12, "@@oops", {{"hint_12", "None"}}},
    {"LaterEntryReplacesEarlier", TAGS, 1, "@@hint_01＝a@@hint_01＝b", {{"hint_01", "b"}}},
    // Adjacent tags, a tag at the end and one-character pieces are skipped; what follows is read.
    {"EmptyPieceBetweenAdjacentTagsSkipped", TAGS, 1, "@@hint_01＝a@@@@hint_02＝b@@",
     {{"hint_01", "a"}, {"hint_02", "b"}}},
    {"OneCharacterPiecesSkipped", TAGS, 1, "@@x@@あ@@＝@@hint_02＝b", {{"hint_02", "b"}}},
    // At one position the first tag in list order wins.
    {"FirstTagInListOrderWins", {"ab", "abc"}, 0, "x＝1abcy＝2", {{"x", "1"}, {"cy", "2"}}},
    {"LongerTagFirstInList", {"abc", "ab"}, 0, "x＝1abcy＝2", {{"x", "1"}, {"y", "2"}}},
    {"AnyOfSeveralTags", {"@@", "##"}, 0, "a_00＝1##b_00＝2@@c_00＝3",
     {{"a_00", "1"}, {"b_00", "2"}, {"c_00", "3"}}},
    // No tag: white space (ideographic space included) separates the pieces.
    {"NoTagsSplitAtWhiteSpace", {}, 0, "hint_00＝a hint_01＝b\nhint_02＝c\u3000hint_03＝d",
     {{"hint_00", "a"}, {"hint_01", "b"}, {"hint_02", "c"}, {"hint_03", "d"}}},
    {"OnlyEmptyTagsSplitAtWhiteSpace", {""}, 0, "a_00＝1\tb_00＝2",
     {{"a_00", "1"}, {"b_00", "2"}}},
    {"WrongTagLeavesOneCommentPiece", {"%%"}, 0, "// header\n@@hint_00＝text\n", {}},
};
// clang-format on

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class HintParse : public ::testing::TestWithParam<ParseCase> {};

// Both fields are set before the parse because it reads them: the stage id decides which key a
// piece without a sign blanks. With stageid 12, "@@oops" has no "＝" and gives hint_12 = "None".
TEST_P(HintParse, GivesTheEntries) {
    const ParseCase& c = GetParam();
    HintTextDL dl;
    dl.splittags = c.tags;
    dl.stageid = c.stageid;
    dl.DataDeserialize(c.text);
    EXPECT_EQ(dl.datas, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HintParse, ::testing::ValuesIn(PARSE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HintLookup, KeysHaveAtLeastTwoDigitsAndMissingIsNone) {
    EXPECT_EQ(HintTextDL::Key("hint", 0), "hint_00");
    EXPECT_EQ(HintTextDL::Key("hint", 7), "hint_07");
    EXPECT_EQ(HintTextDL::Key("hint", 12), "hint_12");
    EXPECT_EQ(HintTextDL::Key("answer", 123), "answer_123");
    // The sign does not count towards the two digits: -3 gives "-03", where printf's %02d would
    // give "-3".
    EXPECT_EQ(HintTextDL::Key("hint", -3), "hint_-03");

    HintTextDL dl;
    // The map is filled by hand, so this test depends on the lookup alone and not on the parser.
    dl.datas = {{"hint_03", "three"}, {"hint_12", "twelve"}, {"answer_03", "solved"}};
    dl.stageid = 3;
    // Without a stage argument the lookup uses stageid, here 3, and so reads hint_03. An explicit
    // argument, as with 12 below, takes its place.
    EXPECT_EQ(dl.GetData("hint"), "three");
    EXPECT_EQ(dl.GetData("answer"), "solved");
    EXPECT_EQ(dl.GetData("hint", 12), "twelve");
    // Stage 12 has a hint but no answer. The lookup falls back neither to the other prefix nor to
    // the current stage's answer_03.
    EXPECT_EQ(dl.GetData("answer", 12), "None");
    EXPECT_EQ(dl.GetData("hint", 4), "None");
}

// --- Loading through the engine ------------------------------------------------------------

using StageTexts = HintTextDL::StageTexts;

// Gives each load test its own assets folder, engine and HintTextDL component, and collects the
// log lines written meanwhile.
class HintLoad : public ::testing::Test {
protected:
    void SetUp() override {
        saved_assets_ = platform::Paths::AssetsDir();
        root_ = temp_.Path();
        fs::create_directories(root_ / "packed" / "hint");
        platform::Paths::SetAssetsDir(root_);
        engine_ = std::make_unique<platform::Engine>();
        // This hook is the only place in the fixture that polls the web client, so file reads made
        // through it progress only while frames run.
        engine_->AddFrameHook([](double) { platform::WebClient::App().Poll(); });
        // The listener captures the fixture, so it must be removed before the fixture is
        // destroyed.
        log_id_ = platform::Log::AddListener(
            [this](platform::LogLevel, std::string_view line) { log_.emplace_back(line); });
        // The component as a stage scene declares it.
        std::vector<platform::SceneError> errors;
        // A failed assertion here skips the test body, but GoogleTest still calls TearDown, which
        // therefore has to cope with a half-finished setup.
        ASSERT_TRUE(engine_->LoadSceneFromText("Hints", R"SCN(
node HintHolder { HintTextDL splittags=["@@"] }
)SCN",
                                               false, &errors));
        dl_ = engine_->Find("HintHolder")->GetComponent<HintTextDL>();
        ASSERT_NE(dl_, nullptr);
    }
    // The engine goes before the assets path is restored, so it never runs against the old folder.
    // After the reset dl_ no longer points to a live component.
    void TearDown() override {
        platform::Log::RemoveListener(log_id_);
        engine_.reset();
        platform::Paths::SetAssetsDir(saved_assets_);
    }
    // Takes the name without ".txt". Binary mode keeps the line feeds and byte order mark exactly
    // as given, and the temporary stream closes at the end of the statement, so the file is
    // complete before a load starts.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(root_ / "packed" / "hint" / (name + ".txt"), std::ios::binary) << text;
    }
    // The routine writes its results into the local texts while frames run, so the loop has to
    // bring it to its end before the function returns.
    StageTexts Run(int stage) {
        StageTexts texts;
        auto handle = dl_->StartRoutine(dl_->LoadStage(stage, texts));
        // The cap of 100 frames, about 1.67 s of game time, makes a load that never ends fail the
        // test instead of hanging it.
        for (int i = 0; i < 100 && handle.IsRunning(); ++i) engine_->Frame(1.0 / 60.0);
        EXPECT_FALSE(handle.IsRunning());
        return texts;
    }
    // Counts lines equal to the whole text; a line that merely contains it does not count.
    int LogCount(const std::string& line) const {
        return static_cast<int>(std::count(log_.begin(), log_.end(), line));
    }

    testing_support::TempDir temp_{"escape-hints"};
    fs::path saved_assets_, root_;
    std::unique_ptr<platform::Engine> engine_;
    // Not owned: the component belongs to the scene's object and lives no longer than the engine.
    HintTextDL* dl_ = nullptr;
    std::vector<std::string> log_;
    int log_id_ = 0;
};

TEST_F(HintLoad, ThreeFilesInTheHintScreenOrder) {
    Write("hint01", "// first hints\n@@hint_02＝two-a\n@@hint_03＝Look up.\n");
    Write("answer", "// answers\n@@answer_03＝Turn the key0x0Athree times.\n");
    // The bytes EF BB BF are a UTF-8 byte order mark ahead of the comment; the entry after them
    // must still be found.
    Write("hint02", "\xEF\xBB\xBF// second hints\n@@hint_03＝Count the lamps.\n");
    StageTexts texts = Run(3);
    // The first hint is taken before hint02 is read. Picked from the map at the end, it would be
    // "Count the lamps.", since both files define hint_03.
    EXPECT_EQ(texts.hint, "Look up.");
    EXPECT_EQ(texts.answer, "Turn the key\nthree times.");
    EXPECT_EQ(texts.hint2, "Count the lamps.");
    EXPECT_EQ(dl_->stageid, 3);
    // The map is shared: the second file replaced hint_03, hint_02 of the first stays.
    EXPECT_EQ(dl_->GetData("hint"), "Count the lamps.");
    EXPECT_EQ(dl_->GetData("hint", 2), "two-a");
    // One such line is logged for each of the three files.
    EXPECT_EQ(LogCount("ヒントDL === Android"), 3);
}

TEST_F(HintLoad, MissingFileAndMissingStageAnswerNone) {
    Write("hint01", "// first hints\n@@hint_03＝Look up.\n");
    Write("hint02", "// second hints\n@@hint_03＝Count the lamps.\n");
    // The absent second file must not stop the load: the third is still read and fills hint2.
    StageTexts three = Run(3);  // no answer.txt at all
    EXPECT_EQ(three.hint, "Look up.");
    EXPECT_EQ(three.answer, "None");
    EXPECT_EQ(three.hint2, "Count the lamps.");
    // The same component loads again, and its files hold entries for stage 3 alone, so nothing of
    // stage 3 may show up under stage 5.
    StageTexts five = Run(5);
    EXPECT_EQ(five.hint, "None");
    EXPECT_EQ(five.answer, "None");
    EXPECT_EQ(five.hint2, "None");
}

TEST_F(HintLoad, TextDLKeepsTheStageAndLoadsInArrayOrder) {
    Write("hint01", "@@hint_01＝first");
    Write("hint02", "@@hint_01＝second");
    // Set by hand because TextDL takes only file names and leaves the stage as it is.
    dl_->stageid = 1;
    // Both files define hint_01, so the last one loaded wins. Passing hint02 first makes "first"
    // the right result and tells array order apart from name order.
    auto handle = dl_->StartRoutine(dl_->TextDL({"hint02", "hint01"}));
    for (int i = 0; i < 100 && handle.IsRunning(); ++i) engine_->Frame(1.0 / 60.0);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(dl_->stageid, 1);
    EXPECT_EQ(dl_->GetData("hint"), "first");
}

// The asset check reads the packed files with the stage separator and names what would go
// wrong for a player.
TEST_F(HintLoad, AssetCheckNamesWriterSlips) {
    Write("hint01",
          "// notes\n@@hint_01＝fine\n@@\n@@hint_02＝a＝b\n@@hint_3＝short number\n@@stray\n");
    // A well-formed file that must add no message. hint02 is left unwritten on purpose, which
    // gives the one message without a line number.
    Write("answer", "// notes\n@@answer_01＝fine\n");
    std::vector<std::string> hint_problems;
    for (const auto& p : platform::AssetCheck::RunAll(*engine_))
        if (p.rfind("packed/hint/", 0) == 0) hint_problems.push_back(p);
    const std::vector<std::string> expected = {
        "packed/hint/hint01.txt:3: empty entry (a separator too many)",
        "packed/hint/hint01.txt:4: second full-width equals sign: the text after it is dropped",
        "packed/hint/hint01.txt:5: key 'hint_3' is not a word, '_' and a two-digit stage number",
        "packed/hint/hint01.txt:6: entry without the full-width equals sign (it would blank the "
        "stage's hint)",
        "packed/hint/hint02.txt: missing or unreadable",
    };
    // Comparing whole vectors also fixes the order of the messages and rejects extra ones.
    EXPECT_EQ(hint_problems, expected);
}

// Runs without the fixture, so it saves and restores the assets path itself. ESCAPE_SOURCE_DIR has
// to be defined by the build.
TEST(HintFiles, ShippedFilesPassTheAssetCheck) {
    const fs::path saved = platform::Paths::AssetsDir();
    platform::Paths::SetAssetsDir(fs::path(ESCAPE_SOURCE_DIR) / "assets");
    platform::Engine engine;
    std::vector<std::string> hint_problems;
    for (const auto& p : platform::AssetCheck::RunAll(engine))
        if (p.rfind("packed/hint/", 0) == 0) hint_problems.push_back(p);
    // Restored before the expectation, so a failing result leaves the path right for later tests.
    platform::Paths::SetAssetsDir(saved);
    EXPECT_TRUE(hint_problems.empty()) << ::testing::PrintToString(hint_problems);
}

}  // namespace
