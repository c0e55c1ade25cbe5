// The questionnaire's definition as the parser reads it, line by line: each tag, the lines it
// skips, the "$" line break, the trimming, and the lines it refuses; and how the pages' answers
// are joined for sending.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "share/QuestionnaireBase.h"

namespace {

using share::LineData;
using share::QuestionnaireBase;
using Lines = std::vector<LineData>;
using Answers = std::vector<std::string>;

// One row of the parser table: the definition text and everything Parse should make of it. The
// defaults stand for a text that neither creates nor switches off the questionnaire and has no
// error, so a row spells out only what differs.
struct ParseCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique in the table.
    const char* name;
    std::string text;
    Lines lines;
    bool create = false;
    bool off = false;
    std::optional<std::string> error = std::nullopt;
};

class DefinitionParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DefinitionParseTest, ReadsTheLinesAsTheFormatSays) {
    const ParseCase& c = GetParam();
    QuestionnaireBase::Definition d = QuestionnaireBase::Parse(c.text);
    EXPECT_EQ(d.error, c.error);
    EXPECT_EQ(d.lines, c.lines);
    EXPECT_EQ(d.create, c.create);
    EXPECT_EQ(d.switched_off, c.off);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DefinitionParseTest,
    ::testing::Values(
        ParseCase{"TitleAndClosingTakeASubtitle",
                  "タイトル/Questions/Would you answer?\nラスト/Thanks/See you",
                  {LineData("タイトル", "Questions", std::string("Would you answer?")),
                   LineData("ラスト", "Thanks", std::string("See you"))}},
        ParseCase{"TitleWithoutSubtitle",
                  "タイトル/Questions",
                  {LineData("タイトル", "Questions", std::string())}},
        ParseCase{"SwitchOnSetsCreateAndMakesNoLine", "アンケート/オン", {}, true, false},
        ParseCase{"SwitchWithOffSwitchesOff", "アンケート/今はオフです", {}, false, true},
        ParseCase{"CheckBoxAnswersSplitAtCommas",
                  "チェックボックス/Which?/A,B,C",
                  {LineData("チェックボックス", "Which?", Answers{"A", "B", "C"})}},
        ParseCase{"RadioButtonAnswersSplitAtCommas",
                  "ラジオボタン/How?/Easy,Hard",
                  {LineData("ラジオボタン", "How?", Answers{"Easy", "Hard"})}},
        ParseCase{"FreeTextHasOneEmptyAnswer",
                  "入力スペース/Tell us",
                  {LineData("入力スペース", "Tell us", Answers{""})}},
        ParseCase{"AnyOtherTagIsAQuestionWithAnswers",
                  "好きな色/Colour?/Red,Blue",
                  {LineData("好きな色", "Colour?", Answers{"Red", "Blue"})}},
        ParseCase{"DollarIsALineBreak",
                  "入力スペース/Two$lines",
                  {LineData("入力スペース", "Two\nlines", Answers{""})}},
        // Leading blanks go; trailing blanks, commas and line ends too (CRLF files read alike).
        ParseCase{"TrimmedAtBothEnds",
                  "  \tラジオボタン/How?/Easy,Hard, ,\t\r\n",
                  {LineData("ラジオボタン", "How?", Answers{"Easy", "Hard"})}},
        ParseCase{"SlashesAnywhereMakeAComment",
                  "// a comment\nタイトル/See http://maker.test/\n入力スペース/Kept",
                  {LineData("入力スペース", "Kept", Answers{""})}},
        ParseCase{"ShortLinesAreSkipped",
                  "\nx\nア\n  \n入力スペース/Kept",
                  {LineData("入力スペース", "Kept", Answers{""})}},
        ParseCase{"FieldsPastTheThirdAreDropped",
                  "タイトル/T/Sub/extra",
                  {LineData("タイトル", "T", std::string("Sub"))}},
        ParseCase{"AQuestionWithoutItsAnswersFailsAtItsLine",
                  "タイトル/T\nアンケート/オン\n\nチェックボックス/Which rooms?\nラスト/End",
                  {LineData("タイトル", "T", std::string())},
                  true,
                  false,
                  "line 4 \"チェックボックス/Which rooms?\": the question has no answers "
                  "(TAG/QUESTION/ANSWER,ANSWER,...)"},
        ParseCase{"AnUnknownTagWithoutAnswersFailsToo",
                  "好きな色/Colour?",
                  {},
                  false,
                  false,
                  "line 1 \"好きな色/Colour?\": the question has no answers "
                  "(TAG/QUESTION/ANSWER,ANSWER,...)"},
        ParseCase{"ALineWithoutASlashFails",
                  "タイトル",
                  {},
                  false,
                  false,
                  "line 1 \"タイトル\": a line is TAG/TEXT, and this one has no '/'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DefinitionParse, TheSampleOfTheDevelopmentServerReadsWhole) {
    QuestionnaireBase::Definition d = QuestionnaireBase::Parse(
        "// comment\n"
        "タイトル/A few questions$about Quillon/Thank you for playing!\n"
        "アンケート/オン\n"
        "チェックボックス/Which rooms?/Room 1,Room 2\n"
        "ラジオボタン/How hard?/Easy,Hard\n"
        "入力スペース/Anything else?\n"
        "ラスト/Thank you!/Your answers help us.\n");
    // The message is evaluated only when the check fails, so the optional is dereferenced only
    // when it holds an error.
    ASSERT_FALSE(d.error) << *d.error;
    EXPECT_TRUE(d.create);
    // Seven lines of text give five entries: the comment makes none, and the アンケート switch only
    // sets the create flag.
    ASSERT_EQ(d.lines.size(), 5u);
    EXPECT_EQ(d.lines.front().question, "A few questions\nabout Quillon");
    EXPECT_EQ(d.lines.back().subtitle, "Your answers help us.");
}

// datas has one entry per page in page order, including the pages that ask nothing.
struct JoinCase {
    const char* name;
    Answers datas;
    std::string joined;
};

class JoinAnswersTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinAnswersTest, JoinsThePagesAnswersWithAmpersands) {
    EXPECT_EQ(QuestionnaireBase::JoinAnswers(GetParam().datas), GetParam().joined);
}

// The first page and the last two add neither text nor '&', so six pages with three answers give
// "1,0&0,1&text". An unanswered question in between keeps its empty place, so later answers do not
// move up: "1", "" and "text" give "1&&text". Typed text goes in unescaped and untrimmed: "1" and
// "&a=b%&" are joined by one '&' into "1&&a=b%&", where the second '&' is the player's own.
INSTANTIATE_TEST_SUITE_P(
    Pages, JoinAnswersTest,
    ::testing::Values(
        // intro, questions..., sending page, thank-you page
        JoinCase{"EveryQuestionAnswered", {"", "1,0", "0,1", "text", "", ""}, "1,0&0,1&text"},
        JoinCase{
            "AnUnansweredPageInBetweenLeavesItsPlace", {"", "1", "", "text", "", ""}, "1&&text"},
        JoinCase{"TheAmpersandsThePlayerTypedStay", {"", "1", "&a=b%&", "", ""}, "1&&a=b%&"},
        JoinCase{"NothingAnswered", {"", "", "", ""}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
