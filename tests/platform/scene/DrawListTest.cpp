/*
 * Loads small scenes from text, builds a DrawList from the engine and checks its commands: their
 * order, their place and size in screen pixels, their colours, and which objects are left out. A
 * list is a snapshot, so a test that changes the scene has to build again to see the change. The
 * expected pixels rest on a screen centre of (540, 960), with y growing downwards on the screen
 * but upwards in the scene. ColourLines is also tested directly, without an engine, and
 * SamePainting by comparing lists built before and after a change.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/DrawList.h"
#include "platform/scene/SpriteRenderer.h"
#include "platform/scene/UILabel.h"
#include "platform/scene/UISprite.h"
#include "support/EngineFixture.h"

using namespace platform;
using testing_support::EngineFixture;

namespace {

// Reduces a list to the names of its sources in drawing order, so that one expectation covers a
// whole frame. A command with a null source gives "?" and so still shows up as an entry.
std::vector<std::string> Names(const DrawList& list) {
    std::vector<std::string> out;
    for (auto& c : list.Commands()) out.push_back(c.source ? c.source->Name() : "?");
    return out;
}

// A world, a close-up and a UI layer written in the reverse of their drawing order, with depth
// and `order` ties that only the sort can put right.
const char* kLayers = R"SCN(
node UI layer=ui {
    node Top { UIPanel depth=5
        node TopSprite { UISprite sprite="top" }
    }
    node Bottom { UIPanel depth=1
        node BottomHigh { UISprite sprite="b" depth=3 }
        node BottomLow { UISprite sprite="b" depth=1 }
    }
}
node Closeup layer=closeup pos=(0, 0, -2) {
    node Lid { SpriteRenderer sprite="lid" }
}
node "Main Camera" pos=(0, 0, -10) { Camera kind=main }
node Location {
    node Near pos=(0, 0, -1) { SpriteRenderer sprite="near" }
    node FarHigh pos=(0, 0, 5) { SpriteRenderer sprite="far" order=2 }
    node FarLow pos=(0, 0, 5) { SpriteRenderer sprite="far" order=1 }
    node Middle pos=(0, 0, 0) { SpriteRenderer sprite="mid" }
}
)SCN";

}  // namespace

class DrawListTest : public EngineFixture {};

// The camera stands at z=-10, so a larger z is farther away and is painted earlier: 5, then 0,
// then -1. FarLow and FarHigh tie at z=5 and are split by `order`, 1 before 2. In the UI the
// panel's depth decides before the widget's own: BottomHigh has depth 3 but sits in the panel of
// depth 1, so it still comes before TopSprite, whose panel has depth 5.
TEST_F(DrawListTest, PaintsWorldFarToNearThenCloseUpThenUIByPanelAndDepth) {
    Load(kLayers);
    DrawList list = DrawList::Build(*engine);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"FarLow", "FarHigh", "Middle", "Near", "Lid",
                                                     "BottomLow", "BottomHigh", "TopSprite"}));
    EXPECT_EQ(list.Find("Lid")->layer, Layer::CloseUp);
    EXPECT_EQ(list.Find("TopSprite")->layer, Layer::UI);
}

TEST_F(DrawListTest, PlacesWorldSpritesThroughTheMainCamera) {
    // 100 screen pixels per world unit; the camera at x=2 puts x=2 in the middle of the screen.
    Load(R"SCN(
node Cam pos=(2, 0, -10) { Camera kind=main }
node Plain pos=(3, 2, 0) { SpriteRenderer sprite="a" size=(2, 1) }
node Parent pos=(2, -3, 0) scale=(2, 2, 1) {
    node Child pos=(1, 0, 0) rot=(0, 0, 90) { SpriteRenderer sprite="b" size=(1, 0.5) }
}
node Mirrored pos=(2, 0, 0) scale=(-1, 1, 1) { SpriteRenderer sprite="c" }
)SCN");
    DrawList list = DrawList::Build(*engine);
    const DrawCommand* plain = list.Find("Plain");
    ASSERT_NE(plain, nullptr);
    // x is 540 + (3 - 2) * 100 = 640, and y is 960 - 2 * 100 = 760, subtracted because the
    // screen's y runs downwards.
    EXPECT_FLOAT_EQ(plain->center.x, 640);
    EXPECT_FLOAT_EQ(plain->center.y, 760);
    EXPECT_FLOAT_EQ(plain->size.x, 200);
    EXPECT_FLOAT_EQ(plain->size.y, 100);
    EXPECT_EQ(plain->rotation, 0);
    EXPECT_FALSE(plain->flip_x);

    // The parent's scale doubles the child and its offset; a turn of +90 (counter-clockwise,
    // y up) is 90 degrees anticlockwise on the screen too.
    const DrawCommand* child = list.Find("Child");
    ASSERT_NE(child, nullptr);
    // The child lands at world x = 2 + 2 * 1 = 4, two units right of the camera, and keeps the
    // parent's y of -3, 300 pixels below the centre. Its size of 1 by 0.5 doubles to 2 by 1 units.
    // The size is that of the unturned sprite, so the quarter turn does not swap width and height.
    EXPECT_NEAR(child->center.x, 540 + 200, 1e-3);
    EXPECT_NEAR(child->center.y, 960 + 300, 1e-3);
    EXPECT_NEAR(child->size.x, 200, 1e-3);
    EXPECT_NEAR(child->size.y, 100, 1e-3);
    EXPECT_NEAR(child->rotation, -90, 1e-3);

    const DrawCommand* mirrored = list.Find("Mirrored");
    ASSERT_NE(mirrored, nullptr);
    // The scale of -1 has to come out as flip_x alone: the size stays positive and the rotation
    // stays 0 instead of becoming a half turn.
    EXPECT_TRUE(mirrored->flip_x);
    EXPECT_NEAR(mirrored->rotation, 0, 1e-3);
    EXPECT_NEAR(mirrored->size.x, 100, 1e-3);
}

// Apart from Shown, each sprite or label has one reason to stay out. Behind, at z=-11, is one unit
// behind the camera. OffScreen lies at x = 540 + 20 * 100 = 2540, far past the right edge at 1080.
// Transparent has 00 as the alpha of its colour, while InFaded sets no alpha itself and vanishes
// through its panel's.
TEST_F(DrawListTest, LeavesOutWhatIsNotShown) {
    Load(R"SCN(
node "Main Camera" pos=(0, 0, -10) { Camera kind=main }
node Shown { SpriteRenderer sprite="a" }
node Hidden active=false { SpriteRenderer sprite="a" }
node HiddenParent active=false {
    node Inner { SpriteRenderer sprite="a" }
}
node Disabled { SpriteRenderer sprite="a" enabled=false }
node Behind pos=(0, 0, -11) { SpriteRenderer sprite="a" }
node OffScreen pos=(20, 0, 0) { SpriteRenderer sprite="a" }
node Transparent { SpriteRenderer sprite="a" color=#ffffff00 }
node UI layer=ui {
    node UiHiddenParent active=false {
        node UiInner { UISprite sprite="a" }
    }
    node UiDisabled { UISprite sprite="a" enabled=false }
    node EmptyLabel { UILabel text="" }
    node FadedPanel { UIPanel alpha=0
        node InFaded { UISprite sprite="a" }
    }
}
)SCN");
    EXPECT_EQ(Names(DrawList::Build(*engine)), std::vector<std::string>{"Shown"});
    // Showing a hidden parent brings its child back.
    Obj("HiddenParent")->SetActive(true);
    // Only the parent was switched on, so Inner had been hidden by its ancestor's state and not by
    // its own.
    EXPECT_EQ(Names(DrawList::Build(*engine)), (std::vector<std::string>{"Shown", "Inner"}));
}

TEST_F(DrawListTest, UIWidgetsTakeTheirRectanglePanelAlphaAndTweenedValues) {
    Load(R"SCN(
node UI layer=ui {
    node Panel { UIPanel alpha=0.5
        node Box pos=(100, 200, 0) scale=(2, 1, 1) { UISprite sprite="box" width=50 height=40 color=#ff000080 }
    }
    node Grower pos=(-100, 0, 0) { UISprite width=10 height=10
        TweenScale from=(1, 1, 1) to=(3, 3, 1) duration=1 play_on_start=true }
}
)SCN");
    // The tween lasts 1 second, so 1.1 seconds puts it past its end, where the scale rests at 3.
    Seconds(1.1);
    DrawList list = DrawList::Build(*engine);
    const DrawCommand* box = list.Find("Box");
    ASSERT_NE(box, nullptr);
    // UI positions count from the screen centre with y up, and the scene needs no camera for them:
    // (100, 200) becomes (640, 760). The node's scale multiplies the widget's size, 50 * 2 = 100
    // wide and 40 * 1 = 40 high.
    EXPECT_FLOAT_EQ(box->center.x, 540 + 100);
    EXPECT_FLOAT_EQ(box->center.y, 960 - 200);
    EXPECT_FLOAT_EQ(box->size.x, 100);
    EXPECT_FLOAT_EQ(box->size.y, 40);
    EXPECT_FLOAT_EQ(box->color.r, 1);
    // The colour's own alpha, 0x80 or 128 of 255, is multiplied by the panel's 0.5, giving about
    // 0.251.
    EXPECT_NEAR(box->color.a, (128 / 255.f) * 0.5f, 1e-4);
    EXPECT_EQ(box->sprite, "box");

    const DrawCommand* grower = list.Find("Grower");
    ASSERT_NE(grower, nullptr);
    EXPECT_NEAR(grower->size.x, 30, 1e-3);
    EXPECT_TRUE(grower->sprite.empty());  // no name: a plain rectangle
}

TEST_F(DrawListTest, BuildingTwiceGivesTheSameFrameAndMovesNothing) {
    Load(kLayers);
    Vec3 before = Obj("Near")->LocalPosition();
    DrawList a = DrawList::Build(*engine);
    DrawList b = DrawList::Build(*engine);
    // The counts must agree first, because the loop indexes both lists by the length of one. The
    // source is compared as well as the centre because FarLow and FarHigh share a centre, so a
    // swap of the two would show only in the source.
    ASSERT_EQ(a.Commands().size(), b.Commands().size());
    for (size_t i = 0; i < a.Commands().size(); ++i) {
        EXPECT_EQ(a.Commands()[i].source, b.Commands()[i].source);
        EXPECT_EQ(a.Commands()[i].center, b.Commands()[i].center);
    }
    EXPECT_EQ(Obj("Near")->LocalPosition(), before);
}

TEST_F(DrawListTest, LabelRunsTakeTheLabelTintUnlessUntinted) {
    Load(R"SCN(
node UI layer=ui {
    node Label pos=(0, 100, 0) { UILabel text="[ff0000]Red[-] plain [c][00ff00]G[-][/c]" color=#808080cc
        width=1000 font_size=50 line_spacing=1.5 alignment=center }
}
)SCN");
    DrawList list = DrawList::Build(*engine);
    const DrawCommand* label = list.Find("Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->kind, DrawCommand::Kind::Text);
    EXPECT_EQ(label->align, TextAlign::Center);
    EXPECT_FLOAT_EQ(label->font_size, 50);
    // The line height is in pixels, font size times spacing: 50 * 1.5 = 75.
    EXPECT_FLOAT_EQ(label->line_height, 75);
    ASSERT_EQ(label->lines.size(), 1u);
    const auto& spans = label->lines[0].spans;
    // The tags leave no empty spans behind, and the spaces around "plain" stay with the middle
    // span.
    ASSERT_EQ(spans.size(), 3u);
    // The tint #808080cc multiplies channel by channel: 0x80 is 128 and 0xcc is 204. Pure red
    // therefore keeps 0 in green and drops to 128/255 in red, while text without a colour tag
    // takes the grey itself.
    float grey = 128 / 255.f, alpha = 204 / 255.f;
    EXPECT_EQ(spans[0].text, "Red");
    EXPECT_NEAR(spans[0].color.r, grey, 1e-4);
    EXPECT_NEAR(spans[0].color.g, 0, 1e-4);
    EXPECT_NEAR(spans[0].color.a, alpha, 1e-4);
    EXPECT_EQ(spans[1].text, " plain ");
    EXPECT_NEAR(spans[1].color.r, grey, 1e-4);
    EXPECT_NEAR(spans[1].color.g, grey, 1e-4);
    EXPECT_EQ(spans[2].text, "G");
    EXPECT_NEAR(spans[2].color.r, 0, 1e-4);
    EXPECT_NEAR(spans[2].color.g, 1, 1e-4);      // its own colour, not tinted ...
    EXPECT_NEAR(spans[2].color.a, alpha, 1e-4);  // ... but faded with the label
}

// The runs join to "one two three\nfour", but the lines arrive with the space or newline at a
// break already gone. ColourLines has to step over those characters to keep its place in the runs.
// In the first case "three" starts at index 8 of the joined text, although the line before it
// holds only 7 characters; without the step, later colours would shift.
TEST(DrawListColourLines, GivesEveryWrappedPieceTheColourOfItsRun) {
    Color white{1, 1, 1, 1};
    Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    std::vector<TextRun> runs = {
        {"one ", white, true}, {"two three", red, true}, {"\nfour", blue, true}};
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::vector<std::pair<std::string, Color>>> expected;
    };
    const Case cases[] = {
        {"break inside a run, trimmed space dropped",
         {"one two", "three", "four"},
         {{{"one ", white}, {"two", red}}, {{"three", red}}, {{"four", blue}}}},
        {"no wrapping",
         {"one two three", "four"},
         {{{"one ", white}, {"two three", red}}, {{"four", blue}}}},
        {"a word cut between characters",
         {"one", "two", "thr", "ee", "four"},
         {{{"one", white}}, {{"two", red}}, {{"thr", red}}, {{"ee", red}}, {{"four", blue}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto lines = DrawList::ColourLines(c.lines, runs, white);
        // Sizes are asserted before the loops because the actual sizes index the expected vectors.
        ASSERT_EQ(lines.size(), c.expected.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i].spans.size(), c.expected[i].size()) << "line " << i;
            for (size_t k = 0; k < lines[i].spans.size(); ++k) {
                EXPECT_EQ(lines[i].spans[k].text, c.expected[i][k].first);
                EXPECT_EQ(lines[i].spans[k].color, c.expected[i][k].second);
            }
        }
    }
}

TEST_F(DrawListTest, WrappedLabelKeepsItsColoursAcrossLines) {
    // At 30 pixels one six-letter word fits in 150 pixels and two do not, with the estimated
    // metrics and with the real fonts alike.
    Load(R"SCN(
node UI layer=ui {
    node Label { UILabel text="aaaaaa [0000ff]bbbbbb cccccc[-] dddddd" width=150 font_size=30 }
}
)SCN");
    DrawList list = DrawList::Build(*engine);
    const DrawCommand* label = list.Find("Label");
    ASSERT_NE(label, nullptr);
    auto* ui = Obj("Label")->GetComponent<UILabel>();
    // The list must break the text just where the label does, so the label's own WrapLines
    // supplies the expected count, here one line for each of the four words.
    auto wrapped = ui->WrapLines();
    ASSERT_EQ(wrapped.size(), 4u);
    ASSERT_EQ(label->lines.size(), wrapped.size());
    std::string blue_text;
    for (auto& line : label->lines)
        for (auto& span : line.spans)
            if (span.color == Color{0, 0, 1, 1}) blue_text += span.text;
    EXPECT_EQ(blue_text, "bbbbbbcccccc");  // both blue words, minus the space at the break
}

// The desktop presents a frame only when its list paints differently from the one on screen.
TEST_F(DrawListTest, SamePaintingTellsEveryVisibleChangeAndOnlyThose) {
    const char* scene = R"SCN(
node "Main Camera" pos=(0, 0, -10) { Camera kind=main }
node Location {
    node Box pos=(0, 0, 0) { SpriteRenderer sprite="box" size=(2, 2) }
}
node UI layer=ui {
    node Caption pos=(0, 300, 0) { UILabel text="Hello" width=600 height=80 font_size=40 }
    node Panel pos=(0, -300, 0) { UISprite sprite="panel" width=400 height=200 }
}
)SCN";
    struct Case {
        const char* name;
        std::function<void(Engine&)> change;
        bool same;
    };
    const Case cases[] = {
        {"nothing", [](Engine&) {}, true},
        {"set where it already is",
         [](Engine& e) {
             // The setter runs but the picture stays the same, so the comparison has to go by
             // painted values and not by whether something was set.
             e.Find("Box")->SetLocalPosition({0, 0, 0});
         },
         true},
        {"a move",
         [](Engine& e) {
             e.Find("Box")->SetLocalPosition({0.5f, 0, 0});
         },
         false},
        {"a turn",
         [](Engine& e) {
             e.Find("Box")->SetLocalRotation({0, 0, 10});
         },
         false},
        {"a tint",
         [](Engine& e) {
             // The field is written directly, with no setter that could announce it, and the
             // change must still be found.
             e.Find("Panel")->GetComponent<UISprite>()->color = {1, 0, 0, 1};
         },
         false},
        {"another picture",
         [](Engine& e) { e.Find("Box")->GetComponent<SpriteRenderer>()->sprite = "lid"; }, false},
        {"a new text",
         [](Engine& e) { e.Find("Caption")->GetComponent<UILabel>()->SetText("Hello!"); }, false},
        {"something hidden", [](Engine& e) { e.Find("Panel")->SetActive(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh scene, so that one change does not carry over into the
        // next comparison.
        Load(scene);
        DrawList before = DrawList::Build(*engine);
        c.change(*engine);
        DrawList after = DrawList::Build(*engine);
        // Asked both ways round, because the answer must not depend on which list is the older.
        EXPECT_EQ(after.SamePainting(before), c.same);
        EXPECT_EQ(before.SamePainting(after), c.same);
    }
    // The same painting from another object is the same frame.
    Load(scene);
    DrawList first = DrawList::Build(*engine);
    std::string renamed = scene;
    // The 8 characters replaced are exactly "node Box"; position, size and picture stay as they
    // were.
    renamed.replace(renamed.find("node Box"), 8, "node Crate");
    Load(renamed);
    DrawList second = DrawList::Build(*engine);
    // Makes sure the rename took effect, since otherwise the lists would match without proving
    // that names are ignored.
    ASSERT_NE(second.Find("Crate"), nullptr);
    EXPECT_TRUE(second.SamePainting(first));
}
