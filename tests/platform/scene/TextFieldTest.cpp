// The text-entry field: what typed text, input-method compositions and editing keys do to its
// text and caret, where it draws the caret and the composition, and how it takes and loses the
// focus (by taps, by being hidden), also through a script's `type`.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/ScriptRunner.h"
#include "platform/scene/DrawList.h"
#include "platform/scene/TextInput.h"
#include "platform/scene/TextMetrics.h"
#include "platform/scene/UIInput.h"
#include "platform/scene/UILabel.h"
#include "platform/scene/UIWidget.h"
#include "support/EngineFixture.h"

namespace {

using platform::EditKey;
using platform::TextEditEvent;
using platform::UIInput;

// The numbers matter to the caret test: the label is 600 wide about x = 0, so its text starts at
// -300, and the field stands 200 above the middle of the screen. Caret and Under are children of
// Text, so their positions are relative to the label. Both start inactive. Elsewhere has a
// collider of its own, so that a tap can land outside the field.
constexpr const char* FIELD_SCENE = R"(
node "UI Camera" layer=ui { Camera kind=ui }
node UI layer=ui {
    node Field pos=(0, 200, 0) {
        UIWidget width=600 height=100
        BoxCollider2D
        UIInput label=@UI/Field/Text placeholder=@UI/Field/Hint caret=@UI/Field/Text/Caret
                composition_line=@UI/Field/Text/Under max_length=12
        node Text {
            UILabel width=600 height=100 font_size=40
            node Caret active=false { UISprite width=4 height=40 depth=1 }
            node Under active=false { UISprite width=1 height=3 depth=1 }
        }
        node Hint { UILabel text="Type here" width=600 height=100 font_size=40 }
    }
    node Elsewhere pos=(0, -400, 0) {
        UISprite width=200 height=100
        BoxCollider2D
    }
}
)";

// The cursor and key are fillers here: Type() hands on only the text of a commit.
TextEditEvent Commit(std::string t) {
    return {TextEditEvent::Kind::Commit, std::move(t), 0, EditKey::Return};
}
// The cursor counts characters within the composition, not bytes: 1 in "かな" is after "か". An empty
// text with cursor 0 cancels the composition.
TextEditEvent Compose(std::string t, int cursor) {
    return {TextEditEvent::Kind::Composition, std::move(t), cursor, EditKey::Return};
}
TextEditEvent Key(EditKey k) {
    return {TextEditEvent::Kind::Key, {}, 0, k};
}
TextEditEvent Paste(std::string t) {
    return {TextEditEvent::Kind::Paste, std::move(t), 0, EditKey::Return};
}

// Loads the field's scene for each test and records every change the field reports, so tests can
// check both the final text and how often on_change fired.
class TextFieldTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Load(FIELD_SCENE);
        field = Obj("Field")->GetComponent<UIInput>();
        ASSERT_NE(field, nullptr);
        // Stores the text as it stands when the event fires, so changes.back() is the last value a
        // listener was given.
        field->on_change.AddListener([this] { changes.push_back(field->text); });
    }
    // Taps the field, then feeds the events in one batch, as the window would between frames.
    void Type(const std::vector<TextEditEvent>& events) {
        // Taps only when the focus is missing, so a second call carries on with the editing under
        // way instead of starting with another tap.
        if (!field->IsFocused()) Tap("Field");
        // A failed ASSERT leaves only this helper, not the calling test, whose own checks still
        // run.
        ASSERT_TRUE(field->IsFocused());
        auto& text = engine->Text();
        for (const TextEditEvent& e : events) {
            switch (e.kind) {
                case TextEditEvent::Kind::Commit:
                    text.PushCommit(e.text);
                    break;
                case TextEditEvent::Kind::Composition:
                    text.PushComposition(e.text, e.cursor);
                    break;
                case TextEditEvent::Kind::Key:
                    text.PushKey(e.key);
                    break;
                case TextEditEvent::Kind::Paste:
                    text.PushPaste(e.text);
                    break;
            }
        }
        // The events pushed above are only queued; the field works through them when a frame runs.
        Frames();
    }
    // What the label displays, which includes a running composition, whereas field->text holds
    // committed text only.
    std::string Shown() const { return Label()->text; }
    platform::UILabel* Label() const {
        // Passing false makes the lookup find inactive objects too, which Caret() needs as the
        // caret is inactive while nothing is edited.
        return engine->Find("Text", false)->GetComponent<platform::UILabel>();
    }
    platform::GameObject* Caret() const { return engine->Find("Caret", false); }

    UIInput* field = nullptr;
    std::vector<std::string> changes;
};

struct EditCase {
    // Also becomes the name of the generated test, so it may hold only letters, digits and
    // underscores and must not repeat.
    const char* name;
    std::vector<TextEditEvent> events;
    std::string text;
    // Counted in UTF-8: "a日本" puts the caret at 1 + 3 + 3 = 7 although it is three characters in.
    size_t caret;  // bytes
    std::string shown;
    // How often on_change fires. Compositions and keys that alter nothing do not count: a commit,
    // a Delete at the start and a Delete at the end make 2.
    size_t changes;
};

class TextFieldEditTest : public TextFieldTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(TextFieldEditTest, EventsLeaveTheTextCaretAndLabelAsTyped) {
    const EditCase& c = GetParam();
    Type(c.events);
    EXPECT_EQ(field->text, c.text);
    EXPECT_EQ(field->CaretOffset(), c.caret);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(changes.size(), c.changes);
}

// ArrowsMoveByCharacters, step by step: "aé", Left, "x" gives "axé" with the caret after x. Three
// Lefts reach the start, the last one having nowhere to go, and "y" gives "yaxé". Of four Rights
// the last again does nothing, and "z" lands at the end: "yaxéz", 6 bytes because é takes two,
// after 4 changes. The length limit counts characters instead: twelve kana fill the field at 36
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Edits, TextFieldEditTest,
    ::testing::Values(
        EditCase{"CommitsAppend", {Commit("ab"), Commit("c")}, "abc", 3, "abc", 2},
        EditCase{"BackspaceTakesAWholeCharacter",
                 {Commit("aé日"), Key(EditKey::Backspace), Key(EditKey::Backspace)},
                 "a",
                 1,
                 "a",
                 3},
        EditCase{"DeleteAfterTheCaretAndNothingAtTheEnd",
                 {Commit("日本"), Key(EditKey::Home), Key(EditKey::Delete), Key(EditKey::End),
                  Key(EditKey::Delete)},
                 "本",
                 3,
                 "本",
                 2},
        EditCase{"ArrowsMoveByCharacters",
                 {Commit("aé"), Key(EditKey::Left), Commit("x"), Key(EditKey::Left),
                  Key(EditKey::Left), Key(EditKey::Left), Commit("y"), Key(EditKey::Right),
                  Key(EditKey::Right), Key(EditKey::Right), Key(EditKey::Right), Commit("z")},
                 "yaxéz",
                 6,
                 "yaxéz",
                 4},
        // The composition shows at the caret and is no part of the text until committed.
        EditCase{"CompositionShowsUntilCommitted",
                 {Commit("ab"), Key(EditKey::Left), Compose("に", 1), Compose("にほ", 2)},
                 "ab",
                 1,
                 "aにほb",
                 1},
        EditCase{"CommitReplacesTheComposition",
                 {Commit("ab"), Key(EditKey::Left), Compose("にほん", 3), Compose("日本", 2),
                  Commit("日本")},
                 "a日本b",
                 7,
                 "a日本b",
                 2},
        EditCase{"CancelledCompositionLeavesNothing",
                 {Commit("a"), Compose("か", 1), Compose("", 0)},
                 "a",
                 1,
                 "a",
                 1},
        // While the input method composes, Backspace is its own (it shortens the composition).
        EditCase{"KeysDuringACompositionAreTheInputMethods",
                 {Commit("a"), Compose("かな", 2), Key(EditKey::Backspace), Key(EditKey::Left)},
                 "a",
                 1,
                 "aかな",
                 1},
        EditCase{"PasteDropsLineBreaksAndControls",
                 {Paste("one\ntwo\tthree\r")},
                 "onetwothree",
                 11,
                 "onetwothree",
                 1},
        EditCase{"MaxLengthCutsAtACharacter",
                 {Commit("あいうえおかきくけこさしすせそ")},
                 "あいうえおかきくけこさし",
                 36,
                 "あいうえおかきくけこさし",
                 1},
        EditCase{"AFullFieldTakesNothingMore",
                 {Commit("123456789012"), Commit("3")},
                 "123456789012",
                 12,
                 "123456789012",
                 1},
        EditCase{
            "TextThatIsNotUtf8IsDropped", {Commit("ok"), Commit("\xff\xfe")}, "ok", 2, "ok", 1},
        // The label shows what was typed, markup and all.
        EditCase{"MarkupIsShownAsTyped",
                 {Commit("[ff0000]x[-]")},
                 "[ff0000]x[-]",
                 12,
                 "[ff0000]x[-]",
                 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextFieldTest, TypedTextReachesOnlyAFocusedField) {
    // Pushed before anything has the focus. It must be dropped, not kept for later, or the field
    // would read "lostkept" below.
    engine->Text().PushCommit("lost");
    Frames();
    EXPECT_EQ(field->text, "");
    EXPECT_FALSE(engine->Text().Active());

    Type({Commit("kept")});
    EXPECT_EQ(field->text, "kept");
    EXPECT_TRUE(engine->Text().Active());

    // A press anywhere else ends the editing; what comes after is dropped.
    Tap("Elsewhere");
    EXPECT_FALSE(field->IsFocused());
    engine->Text().PushCommit("x");
    Frames();
    EXPECT_EQ(field->text, "kept");
}

TEST_F(TextFieldTest, ReturnAndEscapeEndTheEditingAndReturnSubmits) {
    int submitted = 0;
    field->on_submit.AddListener([&] { ++submitted; });
    // Return ends the editing in the middle of the batch, so the "b" queued behind it no longer
    // reaches the field.
    Type({Commit("a"), Key(EditKey::Return), Commit("b")});
    EXPECT_EQ(field->text, "a");
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(submitted, 1);
    // The focus is gone, so Type() taps the field again first; Escape then ends the editing
    // without a second submit.
    Type({Key(EditKey::Escape)});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(submitted, 1);
}

TEST_F(TextFieldTest, LosingTheFocusMidCompositionKeepsTheComposedWord) {
    Type({Commit("a"), Compose("にほんご", 4)});
    EXPECT_EQ(field->text, "a");
    // Hiding the field commits what was being composed, so the word is kept and listeners hear of
    // it like any other change.
    Obj("Field")->SetActive(false);  // the page it is on is hidden
    Frames();
    EXPECT_FALSE(engine->Text().Active());
    EXPECT_EQ(field->text, "aにほんご");
    EXPECT_EQ(changes.back(), "aにほんご");
}

TEST_F(TextFieldTest, ADisabledFieldTakesNoFocus) {
    field->is_enabled = false;
    // Tapped directly, as Type() would fail on its own check for the focus.
    Tap("Field");
    EXPECT_FALSE(field->IsFocused());
    EXPECT_FALSE(engine->Text().Active());
}

TEST_F(TextFieldTest, CaretAndUnderlineStandWhereTheTextEnds) {
    // The size must match the label's font_size of 40, or the expected positions drift from the
    // drawn text.
    auto width = [](const char* text) { return platform::TextMetrics::Width(text, 40); };
    Type({Commit("abcd")});
    ASSERT_TRUE(Caret()->ActiveSelf());
    EXPECT_FLOAT_EQ(Caret()->LocalPosition().x, -300 + width("abcd"));
    EXPECT_FALSE(engine->Find("Under", false)->ActiveSelf());

    // Left puts the caret between c and d, and the composition opens there.
    Type({Key(EditKey::Left), Compose("かな", 1)});
    auto* under = engine->Find("Under", false);
    ASSERT_TRUE(under->ActiveSelf());
    // Underlined from where the composition starts (after "abc") over its two wide characters;
    // the caret stands at the input method's cursor, after the first.
    const float start = -300 + width("abc");
    EXPECT_FLOAT_EQ(under->GetComponent<platform::UIWidget>()->width, width("かな"));
    // A widget's position is its centre, so a line that begins at start stands half its width
    // further right.
    EXPECT_FLOAT_EQ(under->LocalPosition().x, start + width("かな") / 2);
    EXPECT_FLOAT_EQ(Caret()->LocalPosition().x, start + width("か"));

    // The input method is told where the caret is on the screen.
    auto rect = engine->Text().CaretRect();
    ASSERT_TRUE(rect.has_value());
    // The rectangle is in screen pixels with y down: x = 0 in the scene is 540 across, and the
    // field's 200 upwards is taken from the middle, 960, giving 760.
    EXPECT_NEAR(rect->x + rect->w / 2, 540 + start + width("か"), 0.01);
    EXPECT_NEAR(rect->y + rect->h / 2, 960 - 200, 0.01);

    // What is drawn: the composition inside the text, no caret once the editing ends.
    auto list = platform::DrawList::Build(*engine);
    const auto* label = list.Find("Text");
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->lines.size(), 1u);
    // The line may be split into several spans, so they are joined before comparing.
    std::string drawn;
    for (auto& span : label->lines[0].spans) drawn += span.text;
    EXPECT_EQ(drawn, "abcかなd");
    Tap("Elsewhere");
    EXPECT_FALSE(Caret()->ActiveSelf());
    EXPECT_EQ(platform::DrawList::Build(*engine).Find("Caret"), nullptr);
}

TEST_F(TextFieldTest, TypedMarkupIsDrawnAsTyped) {
    Type({Commit("[ff0000]x[-]")});
    auto list = platform::DrawList::Build(*engine);
    const auto* label = list.Find("Text");
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->lines.size(), 1u);
    // A single span holding the brackets shows that [ff0000] was drawn as text and not taken as a
    // colour, which would leave just "x".
    ASSERT_EQ(label->lines[0].spans.size(), 1u);
    EXPECT_EQ(label->lines[0].spans[0].text, "[ff0000]x[-]");
}

TEST_F(TextFieldTest, ThePlaceholderShowsOnlyWhileNothingIsTypedOrComposed) {
    EXPECT_TRUE(Obj("Hint")->ActiveSelf());
    // The text itself is still empty here; the composition alone is enough to hide the hint.
    Type({Compose("か", 1)});
    EXPECT_FALSE(Obj("Hint")->ActiveSelf());
    Type({Compose("", 0)});
    EXPECT_TRUE(Obj("Hint")->ActiveSelf());
    // Typed and deleted within one batch, so the hint has to follow the text that is left at the
    // end.
    Type({Commit("x"), Key(EditKey::Backspace)});
    EXPECT_TRUE(Obj("Hint")->ActiveSelf());
}

TEST_F(TextFieldTest, AScriptTypesIntoTheFocusedField) {
    std::ostringstream out;
    platform::ScriptRunner runner(*engine, {}, out);
    // Nothing has been tapped yet, so the script fails with 1 and says why in out.
    EXPECT_EQ(runner.RunText("type early\n", "typing.play"), 1);
    EXPECT_NE(out.str().find("no text field has the focus"), std::string::npos) << out.str();
    // The same runner works on after the failed script. The quotes keep the spaces in one
    // argument, and the ten characters stay within the field's limit of 12.
    EXPECT_EQ(runner.RunText("tap Field\ntype \"日本語 & more\"\n", "typing.play"), 0) << out.str();
    EXPECT_EQ(field->text, "日本語 & more");
}

}  // namespace
