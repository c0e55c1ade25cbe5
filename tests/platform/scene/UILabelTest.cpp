// The label's runs: parsed once from marked-up text, or given ready-made, and drawn up to a
// count of visible characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/DrawList.h"
#include "platform/scene/UILabel.h"
#include "support/EngineFixture.h"

using namespace platform;
using testing_support::EngineFixture;

namespace {

const Color WHITE{1, 1, 1, 1}, RED{1, 0, 0, 1}, BLUE{0, 0, 1, 1};

std::vector<TextRun> Runs() {
    return {{"ab", WHITE, true}, {"赤い", RED, false}, {"\ncd", BLUE, true, 0.2f}};
}

TEST(LabelRuns, TheVisibleCountCutsTheRunsAtCharacters) {
    struct Case {
        size_t count;
        std::vector<TextRun> visible;
        std::string plain;
    };
    const Case cases[] = {
        {0, {}, ""},
        {1, {{"a", WHITE, true}}, "a"},
        {2, {{"ab", WHITE, true}}, "ab"},
        {3, {{"ab", WHITE, true}, {"赤", RED, false}}, "ab赤"},
        {5, {{"ab", WHITE, true}, {"赤い", RED, false}, {"\n", BLUE, true, 0.2f}}, "ab赤い\n"},
        {7, Runs(), "ab赤い\ncd"},
        {100, Runs(), "ab赤い\ncd"},
    };
    UILabel label;
    label.SetRuns(Runs());
    EXPECT_EQ(label.CharCount(), 7u);
    EXPECT_EQ(label.text, "ab赤い\ncd");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        label.SetVisibleCount(c.count);
        EXPECT_EQ(label.VisibleCount(), std::min<size_t>(c.count, 7));
        EXPECT_EQ(label.VisibleRuns(), c.visible);
        EXPECT_EQ(label.PlainText(), c.plain);
    }
}

TEST(LabelRuns, MarkupIsParsedWhenTheTextIsSetAndReadyMadeRunsAreNot) {
    UILabel label;
    label.SetText("a [ff0000]red[-] word");
    const uint64_t first = label.Revision();
    EXPECT_EQ(label.Runs().size(), 3u);
    EXPECT_EQ(label.PlainText(), "a red word");

    label.SetVisibleCount(2);
    label.SetText("[0000ff]blue");  // a new text is shown whole, in its own runs
    EXPECT_GT(label.Revision(), first);
    EXPECT_EQ(label.VisibleRuns(), (std::vector<TextRun>{{"blue", BLUE, true}}));

    // Ready-made runs are taken as they are: brackets in them are text.
    label.SetRuns({{"[ff0000]x", WHITE, true}});
    EXPECT_EQ(label.Runs(), (std::vector<TextRun>{{"[ff0000]x", WHITE, true}}));
    EXPECT_EQ(label.PlainText(), "[ff0000]x");

    // A text assigned directly (as the scene loader binds the field) is parsed when next used.
    label.text = "[ff0000]direct";
    EXPECT_EQ(label.Runs(), (std::vector<TextRun>{{"direct", RED, true}}));
    EXPECT_EQ(label.CharCount(), 6u);
}

TEST(LabelRuns, AGrowingLabelTakesTheHeightOfItsVisibleLines) {
    UILabel label;
    label.grow = true;
    label.font_size = 40;
    label.SetRuns({{"one\ntwo\nthree", WHITE, true}});
    EXPECT_FLOAT_EQ(label.height, 3 * 40 * 1.2f);
    label.SetVisibleCount(5);
    EXPECT_FLOAT_EQ(label.height, 2 * 40 * 1.2f);
}

TEST(LabelRuns, WrappedLinesFollowTheTextTheCountAndTheBox) {
    // The lines are kept between frames: each change that moves them must wrap again.
    UILabel label;
    label.font_size = 40;
    label.width = 200;  // ten ASCII characters with the estimated metrics
    label.SetText("one two three four");
    EXPECT_EQ(label.WrapLines(), (std::vector<std::string>{"one two", "three four"}));
    label.SetVisibleCount(11);
    EXPECT_EQ(label.WrapLines(), (std::vector<std::string>{"one two", "thr"}));
    label.width = 400;
    EXPECT_EQ(label.WrapLines(), (std::vector<std::string>{"one two thr"}));
    label.font_size = 80;
    EXPECT_EQ(label.WrapLines(), (std::vector<std::string>{"one two", "thr"}));
    label.text = "abc def ghi jkl";  // assigned directly; the count stays
    EXPECT_EQ(label.WrapLines(), (std::vector<std::string>{"abc def", "ghi"}));
    label.SetRuns({{"x y", WHITE, true}});
    EXPECT_EQ(label.WrapLines(), (std::vector<std::string>{"x y"}));
}

TEST(LabelRuns, AWordBeingWrittenStandsOnTheLineItWillEndOn) {
    struct Case {
        std::string text;
        size_t count;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one two three", 9, {"one two", "t"}},  // "one two t" would fit; "three" will not
        {"one two three", 8, {"one two"}},       // the space at the break is not a line yet
        {"ab\n\ncd", 3, {"ab", ""}},             // a written break opens its line at once
        {"ab\n\ncd", 4, {"ab", "", ""}},
        {"ab\n\ncd", 5, {"ab", "", "c"}},
        {"あいうえおかきく", 6, {"あいうえお", "か"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.count));
        UILabel label;
        label.font_size = 40;
        label.width = 200;
        label.SetText(c.text);
        label.SetVisibleCount(c.count);
        EXPECT_EQ(label.WrapLines(), c.lines);
    }
}

class LabelDrawing : public EngineFixture {};

TEST_F(LabelDrawing, OnlyTheVisibleCharactersAreDrawnInTheColoursOfTheirRuns) {
    Load(R"SCN(
node UI layer=ui { node Label { UILabel width=900 font_size=30 } }
)SCN");
    auto* label = Obj("Label")->GetComponent<UILabel>();
    label->SetRuns(Runs());
    label->SetVisibleCount(0);
    EXPECT_EQ(DrawList::Build(*engine).Find("Label"), nullptr) << "nothing visible, nothing drawn";

    label->SetVisibleCount(3);
    DrawList list = DrawList::Build(*engine);
    const DrawCommand* cmd = list.Find("Label");
    ASSERT_NE(cmd, nullptr);
    ASSERT_EQ(cmd->lines.size(), 1u);
    ASSERT_EQ(cmd->lines[0].spans.size(), 2u);
    EXPECT_EQ(cmd->lines[0].spans[0].text, "ab");
    EXPECT_EQ(cmd->lines[0].spans[1].text, "赤");
    EXPECT_EQ(cmd->lines[0].spans[1].color, RED);  // its own colour: the label's white not applied

    label->SetVisibleCount(7);
    list = DrawList::Build(*engine);
    cmd = list.Find("Label");
    ASSERT_NE(cmd, nullptr);
    ASSERT_EQ(cmd->lines.size(), 2u);
    ASSERT_EQ(cmd->lines[1].spans.size(), 1u);
    EXPECT_EQ(cmd->lines[1].spans[0].text, "cd");
    EXPECT_EQ(cmd->lines[1].spans[0].color, BLUE);
}

}  // namespace
