// Stage 3 on its real scene: the bird's pieces taken in either order and fitted in the close-up
// of the one taken last, the girl before and after the break, the glue either way round, the
// hand-over, the drawer's keypad, and lines whose code acts as a tap.
#include <gtest/gtest.h>

#include "game/StageFixture.h"
#include "game/framework/ItemManager.h"
#include "game/framework/ScreenManager.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Text.h"
#include "game/framework/UpscreenManager.h"
#include "game/stages/KeyPad.h"
#include "game/stages/Manager03.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/SpriteRenderer.h"
#include "platform/scene/Tween.h"

using framework_test::FrameworkFixture;
using framework_test::StageFixture;
using game::Manager03;
using platform::GameObject;

namespace {

// Both pieces sit inside close-ups, and the tests hit them by these full paths without opening the
// desk or the furnace first, which is what lets either order be tried from the same start.
const char* const BODY = "Upscreen/Common/Sc03_Desk/Sc03_Drawer_Open/St03_Mecha_01";
const char* const WINGS = "Upscreen/Common/Sc03_Furnace_Under/Sc03_Up_Furnace/St03_Mecha_02";

}  // namespace

// Each test starts from free play with no text or close-up left open, so whatever it finds shown
// was caused by its own steps. It drives the stage mostly through single line codes and direct
// calls rather than by reading texts to their end.
class Stage03Test : public StageFixture<Manager03> {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        StartStage(3);
        // Set before the closes, so that the text and close-up of the opening are shut with the
        // intro already counted as done. Left at 0, leaving her close-up would still be part of
        // the intro.
        gm->intro_flg = 2;  // free play
        gm->TextClose();
        gm->UpscreenClose();
        gm->ScreenActive(true);
    }
    // Reads the alpha the sprite is drawn with, which a tween changes while the object itself
    // stays active. The object must have a SpriteRenderer, as the result is used without a null
    // check.
    float Alpha(GameObject* o) { return o->GetComponent<platform::SpriteRenderer>()->color.a; }
    // Both pieces taken and fitted, and the bird wound until it breaks.
    void BreakThePip() {
        Hit(BODY);
        Hit(WINGS);
        // The order matters: the first code fits the piece in the open close-up, the second moves
        // on to the whole bird, the third breaks it. Each gets 2.2 seconds to play out before the
        // next begins.
        for (const char* code : {"set_parts_01", "set_parts_02", "broken"}) {
            Line(code);
            Seconds(2.2);
        }
        // A failed ASSERT leaves only this helper, and the calling test runs on, so later failures
        // in a caller may just follow from this one. On success the broken bird is held, its
        // close-up is open and she has not seen it yet.
        ASSERT_EQ(gm->MechaState(), 1);
    }
    // Leaves one close-up and then runs the stage's own answer to the back button, in that order,
    // without pressing the button on screen. That step is what moves the state from 2 to 3, so
    // UpscreenBack alone would not do here.
    void Back() {
        gm->UpscreenBack();
        gm->BackBtnAction();
    }
};

// --- The pieces -------------------------------------------------------------------------------

struct OrderCase {
    // Becomes the suffix of the generated test's name, so it must be unique within the suite and
    // hold only letters, digits or underscores.
    const char* name;
    const char* first;
    // The text's name alone; the test adds ":0" for its first line, so "Item_01" is expected as
    // "Item_01:0".
    const char* first_text;
    const char* second;
    // Written without the "Upscreen/" prefix, since it is compared with now_up as it stands; the
    // test puts the prefix on to build object paths.
    const char* last_closeup;   // where the two are fitted
    const char* other_closeup;  // left as it was
};

class PartsInEitherOrder : public Stage03Test, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(PartsInEitherOrder, FirstGivesItsOwnTextSecondFitsThemInItsCloseUpAndBreaks) {
    const OrderCase& c = GetParam();
    Hit(c.first);
    EXPECT_EQ(Shown(), std::string(c.first_text) + ":0");
    EXPECT_EQ(gm->PartsTaken(), 1);
    EXPECT_FALSE(Shows(c.first));

    Hit(c.second);
    // The second piece skips its own text: with both taken, the shared text starts in its place.
    EXPECT_EQ(Shown(), "Item_03:0");
    EXPECT_EQ(gm->up_screen->now_up, c.last_closeup);
    const std::string last = std::string("Upscreen/") + c.last_closeup;
    const std::string other = std::string("Upscreen/") + c.other_closeup;
    EXPECT_TRUE(Shows(last + "/Piece"));
    EXPECT_FALSE(Shows(last + "/Fitted"));

    Line("set_parts_01");
    Seconds(2.2);
    EXPECT_EQ(Shown(), "Item_01:10");
    EXPECT_FALSE(Shows(last + "/Piece"));
    EXPECT_TRUE(Shows(last + "/Fitted"));
    // The other close-up is not the open one, so its objects are checked by their own active
    // flags. They must stay as they were, or both close-ups would show the fitted bird.
    EXPECT_TRUE(Obj(other + "/Piece")->ActiveSelf());
    EXPECT_FALSE(Obj(other + "/Fitted")->ActiveSelf());

    Line("set_parts_02");
    Seconds(2.2);
    EXPECT_EQ(gm->up_screen->now_up, "item_mecha_03");
    EXPECT_EQ(Shown(), "Item_03:10");
    EXPECT_TRUE(Shows("Upscreen/item_mecha_03/Whole"));

    Line("broken");
    // Looks in partway through the break: at 0.3 seconds the state has already changed but the
    // pieces are still held. The 1.9 seconds further down bring the wait to the same 2.2 as the
    // other steps.
    Seconds(0.3);
    EXPECT_EQ(gm->MechaState(), 1);
    EXPECT_TRUE(Has("item_mecha_01"));  // taken only once the wing has snapped
    Seconds(1.9);
    EXPECT_FALSE(Shows("Upscreen/item_mecha_03/Whole"));
    EXPECT_FALSE(Shows("Upscreen/item_mecha_03/Winding"));
    EXPECT_TRUE(Shows("Upscreen/item_mecha_03/Broken"));
    EXPECT_TRUE(Shows("Upscreen/item_mecha_03/Snapped"));
    EXPECT_FALSE(Has("item_mecha_01"));
    EXPECT_FALSE(Has("item_mecha_02"));
    EXPECT_TRUE(Has("item_mecha_03"));
    EXPECT_FALSE(gm->Selected("item_mecha_03"));  // given silently
    EXPECT_EQ(Shown(), "Item_03:20");
}

// The close-ups are crossed against the first piece: with the body taken first, the wings come
// last, so fitting happens in "item_mecha_02" and "item_mecha_01" stays untouched.
INSTANTIATE_TEST_SUITE_P(Orders, PartsInEitherOrder,
                         ::testing::Values(OrderCase{"BodyFirst", BODY, "Item_01", WINGS,
                                                     "item_mecha_02", "item_mecha_01"},
                                           OrderCase{"WingsFirst", WINGS, "Item_02", BODY,
                                                     "item_mecha_01", "item_mecha_02"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The girl before and after the break ------------------------------------------------------

TEST_F(Stage03Test, ClearingBeforeTheBreakIsQuietAfterItTheGirlSeesHimOnce) {
    // With the state still 0, arriving at the clearing must start neither a text nor a close-up.
    gm->LocationMove("0");
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(gm->up_screen->now_up.empty());
    // Moves away again, so that finding screen 0 after "event_01" proves the line itself took him
    // there.
    gm->LocationMove("3");

    // The intro left her waiting by the path.
    GameObject* at_tree = gm->chara_00[1];
    GameObject* at_path = gm->chara_00[3];
    // Plays both fades to their ends by hand, leaving her invisible at the tree and visible at the
    // path. The two asserts make sure of that start; otherwise the swapped values after the back
    // press would prove nothing.
    at_tree->GetComponent<platform::TweenAlpha>()->PlayForward();
    at_path->GetComponent<platform::TweenAlpha>()->PlayForward();
    Seconds(2);
    ASSERT_FLOAT_EQ(Alpha(at_tree), 0);
    ASSERT_FLOAT_EQ(Alpha(at_path), 1);

    BreakThePip();
    Line("event_01");  // the last line of the broken bird's text takes the man to her
    Seconds(2.5);
    EXPECT_EQ(gm->screen->now_screen, 0);
    EXPECT_EQ(gm->MechaState(), 2);
    EXPECT_EQ(Shown(), "Event_01:0");
    // Her close-up took the broken bird's place: one back press leaves it.
    EXPECT_EQ(gm->up_screen->up_data, std::vector<std::string>{"Sc00_Chara"});
    EXPECT_FALSE(Taps(Obj(GIRL)));

    Back();
    EXPECT_EQ(gm->MechaState(), 3);
    EXPECT_TRUE(gm->up_screen->now_up.empty());
    EXPECT_FALSE(gm->chara_00[4]->ActiveSelf());  // no longer waiting at the path
    EXPECT_TRUE(Taps(gm->chara_00[5]));           // under her tree, her close-up opens
    EXPECT_FLOAT_EQ(Alpha(at_tree), 1);
    EXPECT_FLOAT_EQ(Alpha(at_path), 0);
    EXPECT_TRUE(Taps(Obj(GIRL)));

    // Arrives at the clearing a second time with the state at 3: the talk must not start again.
    gm->LocationMove("3");
    gm->LocationMove("0");
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(gm->MechaState(), 3);
}

struct RestCase {
    const char* name;
    // The state expected after the last back press, which also picks the setup. For 3, the break
    // gives 1, "event_01" gives 2, and leaving her gives 3; no step sets it directly.
    int use_mecha;
    const char* eye;
    const char* brow;
    bool pouting;      // mouth 1 rather than her resting smile
    bool takes_items;  // her close-up takes what she is given
};

class BackButtonRest : public Stage03Test, public ::testing::WithParamInterface<RestCase> {};

TEST_P(BackButtonRest, RestsHerFaceUntilSheHasSeenTheBrokenBird) {
    const RestCase& c = GetParam();
    gm->UpscreenShow("Sc00_Chara", "upscreen");
    Line("intro_00");  // a face and a pose from her last text
    // Switched on by hand so that there is a pose for the back button to clear away, whatever the
    // line itself has set.
    Obj(std::string(FACE) + "Arm_4")->SetActive(true);
    if (c.use_mecha >= 1) BreakThePip();
    if (c.use_mecha >= 2) {
        Line("event_01");
        Seconds(2.5);
    }
    // Presses back at least once and goes on until nothing is open, because the broken bird's
    // close-up can lie over hers, while after "event_01" hers is the only one left.
    do Back();
    while (!gm->up_screen->now_up.empty());
    EXPECT_EQ(gm->MechaState(), c.use_mecha);
    EXPECT_TRUE(Obj(std::string(FACE) + c.eye)->ActiveSelf());
    EXPECT_TRUE(Obj(std::string(FACE) + c.brow)->ActiveSelf());
    EXPECT_EQ(Obj(std::string(FACE) + "Mouth_1")->ActiveSelf(), c.pouting);
    EXPECT_FALSE(Obj(std::string(FACE) + "Arm_4")->ActiveSelf());
    EXPECT_EQ(Taps(Obj(GIRL)), c.takes_items);
}

// The first two cases expect the same face on purpose: the break alone changes nothing about her
// until she is shown the bird.
INSTANTIATE_TEST_SUITE_P(
    Steps, BackButtonRest,
    ::testing::Values(RestCase{"BeforeTheBreak", 0, "Eye_0", "Mayu_0", false, false},
                      RestCase{"BrokenNotYetShown", 1, "Eye_0", "Mayu_0", false, false},
                      RestCase{"ShownToHer", 3, "Eye_2", "Mayu_2", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The glue ---------------------------------------------------------------------------------

TEST_F(Stage03Test, GlueMendsTheBirdEitherWayRoundAndOnlyThen) {
    struct Case {
        const char* selected;  // "" for nothing
        const char* closeup;
        const char* tapped;
        bool mends;
        const char* shown;
    };
    // The two mending rows are mirror images: one of the pair in hand, the other tapped. The rest
    // try an empty hand, each thing on itself, and an unrelated item, and expect the tapped
    // thing's own line with nothing used up.
    const Case cases[] = {
        {"item_glue_01", "item_mecha_03", "Upscreen/item_mecha_03/Up_Mecha_02", true, "Item:2"},
        {"item_mecha_03", "item_glue_01", "Upscreen/item_glue_01/Up_Glue_01", true, "Item:2"},
        {"", "item_mecha_03", "Upscreen/item_mecha_03/Up_Mecha_02", false, "Stage:6"},
        {"item_mecha_03", "item_mecha_03", "Upscreen/item_mecha_03/Up_Mecha_02", false, "Stage:6"},
        {"item_glue_01", "item_glue_01", "Upscreen/item_glue_01/Up_Glue_01", false, "Stage:8"},
        {"item_hint_01", "item_glue_01", "Upscreen/item_glue_01/Up_Glue_01", false, "Stage:8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tapped) + " with " + c.selected);
        // Given anew in each round, since a mend uses up the bird and the glue and the end of the
        // round clears away the rest.
        gm->ItemGet("item_hint_01", false);
        gm->ItemGet("item_mecha_03", false);
        gm->ItemGet("item_glue_01", false);
        // Drops whatever an earlier round left in hand; without this the row with "" could run
        // with an item still selected.
        Deselect();
        if (*c.selected) Select(c.selected);
        gm->UpscreenShow(c.closeup, "item");
        Hit(c.tapped);
        Seconds(3.1);
        EXPECT_EQ(Has("item_mecha_04"), c.mends);
        EXPECT_EQ(Has("item_mecha_03"), !c.mends);
        EXPECT_EQ(Has("item_glue_01"), !c.mends);
        EXPECT_EQ(Shown(), c.shown);
        if (c.mends) EXPECT_EQ(gm->up_screen->now_up, "item_mecha_04");
        for (const char* item : {"item_hint_01", "item_mecha_03", "item_glue_01", "item_mecha_04"})
            gm->ItemUse(item);
        gm->UpscreenClose();
    }
}

// --- The hand-over ----------------------------------------------------------------------------

TEST_F(Stage03Test, OnlyTheMendedBirdClearsTheStage) {
    GameObject* girl = Obj(GIRL);
    // Her collider is off until she has seen the broken bird. Turning it on here reaches the
    // hand-over without playing that part.
    girl->GetComponent<platform::BoxCollider>()->enabled = true;
    for (const char* wrong : {"", "item_mecha_03", "item_glue_01"}) {
        SCOPED_TRACE(wrong);
        gm->UpscreenShow("Sc00_Chara", "upscreen");
        if (*wrong) {
            gm->ItemGet(wrong, false);
            Select(wrong);
        }
        Hit(GIRL);
        EXPECT_EQ(Shown(), "Stage:2");
        EXPECT_EQ(gm->clear_flg, 0);
        // A refused item must stay with the player; losing the glue or the broken bird here would
        // make the mend impossible.
        if (*wrong) EXPECT_TRUE(Has(wrong));
        gm->UpscreenClose();
    }
    // Passing true also puts the item in hand, so no Select is needed before the hit.
    gm->ItemGet("item_mecha_04", true);
    gm->UpscreenShow("Sc00_Chara", "upscreen");
    Hit(GIRL);
    EXPECT_EQ(gm->clear_flg, 1);
    EXPECT_FALSE(Has("item_mecha_04"));
    EXPECT_FALSE(Taps(girl));
    // The flag, the used item and her disabled collider are checked straight after the hit, while
    // the clear text needs this wait before it shows.
    Seconds(2);
    EXPECT_EQ(Shown(), "Clear:0");
    EXPECT_TRUE(Shows(std::string(FACE) + "Emo"));
    Line("clear_01");  // the bird sings beside her
    EXPECT_TRUE(Shows(std::string(FACE) + "Mecha"));
    EXPECT_FALSE(Shows(std::string(FACE) + "Emo"));
    EXPECT_TRUE(Shows(std::string(FACE) + "Mouth_2"));
}

// --- The drawer's keypad ----------------------------------------------------------------------

TEST_F(Stage03Test, DrawerOpensOnlyToTheCodeItsCluesGive) {
    auto* pad = Part<game::St03_Input>("Upscreen/St03_Input");
    GameObject* drawer = Obj("Upscreen/Common/Sc03_Desk/Sc03_Drawer_Close");
    EXPECT_FALSE(Taps(drawer));  // locked as the stage starts

    gm->UpscreenShow("Sc03_Desk", "upscreen");
    Hit("Upscreen/Common/Sc03_Desk/St03_Input");
    EXPECT_EQ(gm->up_screen->now_up, "St03_Input");
    // The drawing's signs read on the board's ticks, in the wrong order: waves ring waves star.
    for (const char* key : {"St03_Key_4", "St03_Key_2", "St03_Key_4", "St03_Key_3"}) {
        Tap(key);
        Seconds(0.2);
    }
    EXPECT_EQ(pad->input_text, "4243");
    // Lamps count from 0, so Lamp_3 is the one for the fourth digit.
    EXPECT_TRUE(Shows("Upscreen/St03_Input/Lamp_3"));
    // Key 100 enters the code, while key 101 further down empties it.
    Tap("St03_Key_100");
    Seconds(3);  // the message written: the keys take taps again
    EXPECT_EQ(Shown(), "Common_01:4");
    EXPECT_EQ(pad->input_cnt, 0);
    EXPECT_FALSE(
        Obj("Upscreen/St03_Input/Lamp_0")->GetComponent<platform::SpriteRenderer>()->enabled);
    EXPECT_FALSE(Taps(drawer));

    // The reset key empties a slip, and a fifth digit is not taken.
    for (const char* key : {"St03_Key_9", "St03_Key_101", "St03_Key_4", "St03_Key_2", "St03_Key_3",
                            "St03_Key_4", "St03_Key_7"}) {
        Tap(key);
        Seconds(0.2);
    }
    // The 9 is wiped by the reset, then 4, 2, 3 and 4 fill the four places and the 7 is dropped,
    // leaving "4234".
    EXPECT_EQ(pad->input_text, "4234");
    Tap("St03_Key_100");
    Seconds(1.3);
    EXPECT_EQ(Shown(), "Common_01:2");
    // The right code closes the keypad and returns to the desk, where the drawer now takes taps
    // and the way into the keypad is gone.
    EXPECT_EQ(gm->up_screen->now_up, "Sc03_Desk");
    EXPECT_TRUE(Taps(drawer));
    EXPECT_FALSE(Obj("Upscreen/Common/Sc03_Desk/St03_Input")->ActiveSelf());
    EXPECT_FALSE(Obj("World/Location3/St03_Input_Room")->ActiveSelf());  // the room agrees
}

// --- The rows that only open a close-up or talk ---------------------------------------------

TEST_F(Stage03Test, LookingRowsOpenTheirCloseUpAndShowTheirLine) {
    ExpectTalk(
        {
            {"World/Location0/St03_Chara", "TextUp", "Stage:0"},
            {"Upscreen/Common/Sc03_Desk/Sc03_Pull_Open/St03_Marks", "St03_Marks", ""},
            {"Upscreen/Common/Sc03_Desk/St03_Input", "St03_Input", ""},
            {"Upscreen/item_mecha_03/Up_Mecha_02", "", "Stage:6"},
        },
        "Common_02", 26);
}

// --- Lines that act as taps -------------------------------------------------------------------

TEST_F(Stage03Test, LineCodesActAsTapsOnTheirObjects) {
    gm->ItemGet("item_mecha_03", false);
    // Leaves the glue in hand, so the glue's own row refuses first and the bird's row then mends,
    // all without changing the selection.
    gm->ItemGet("item_glue_01", true);
    gm->UpscreenShow("item_mecha_03", "item");
    Line("Up_Glue_01");  // the glue's own row wants the broken bird selected
    Seconds(3.1);
    EXPECT_EQ(Shown(), "Stage:8");
    EXPECT_TRUE(Has("item_glue_01"));

    Line("Up_Mecha_02");  // the glue is selected: mended
    Seconds(3.1);
    EXPECT_TRUE(Has("item_mecha_04"));
    EXPECT_EQ(Shown(), "Item:2");

    // As a line code this shuts the text, whereas a tap on the desk's object of the same name
    // opens the keypad.
    Line("St03_Input");  // closes the text
    EXPECT_EQ(Shown(), "");
}

// --- The way in -------------------------------------------------------------------------------

class Stage03Entry : public FrameworkFixture {};

// Uses the plain fixture because the test has to begin in stage 2's scene and reach stage 3 by the
// real move.
TEST_F(Stage03Entry, StageTwosNextLeadsIntoThisStage) {
    LoadSceneFileAs("Stage02.scene", "Stage02");
    game::GameManager* before = game::GameManager::Instance();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->SceneOfMove("Next"), "Stage03");
    before->StartRoutine(before->SceneMove("Next", platform::Routine()), "SceneMove");
    Seconds(1);
    EXPECT_EQ(engine->ActiveSceneName(), "Stage03");
    // The instance is fetched again, as the one taken earlier belonged to the scene just left. The
    // cast gives null if the new scene's manager is not this stage's.
    auto* gm = dynamic_cast<Manager03*>(game::GameManager::Instance());
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->stage_num, 3);
    EXPECT_EQ(gm->SceneOfMove("Next"), "Stage04");
}
