// Stage 2 on its real scene: what it starts with after stage 1 (also from keys an older store
// may hold), the girl's decision order, the exchanges that would hand out a second item (the
// knife case, the nail), the wrong items on each target, the flags of the intro and the clear,
// and the timed routines with their sounds, pictures and colliders.
#include <gtest/gtest.h>

#include <map>

#include "game/StageFixture.h"
#include "game/framework/BtnManager.h"
#include "game/framework/ItemManager.h"
#include "game/framework/UpscreenManager.h"
#include "game/stages/KeyPad.h"
#include "game/stages/Manager02.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SpriteRenderer.h"
#include "platform/services/AudioKit.h"
#include "storage/PrefKeys.h"
#include "storage/Prefs.h"

using framework_test::FrameworkFixture;
using framework_test::StageFixture;
using game::Manager02;
using platform::GameObject;
using storage::PrefKeys;
using storage::Prefs;

namespace {

// Plays stage 2 through its manager: a test starts the stage, gives or picks up items, taps
// objects by path, lets game time pass and then checks the text, items, pictures, colliders,
// sounds and stored keys. Start leaves the stage in its opening, while FreePlay goes on past the
// intro. The tables cover choices that depend on what is held and selected, and the single tests
// follow one routine along its timeline. Many taps name their object directly, so the cupboard,
// drawer or box around it need not be opened first.
const char* const KNIFE = "World/Location1/St02_Knife";
const char* const KNIFE_CASE = "Upscreen/Common/Sc01_Cabinet/Sc01_Drawer_Open/St02_KnifeCase";
const char* const NAIL = "Upscreen/Common/Sc01_Box/Sc01_Box_Open/St02_Nail";
const char* const ARM = "World/Location0/St02_MagicHand";
const char* const HANGING_FRUIT = "World/Location0/St02_Fruits_01";
const char* const FALLEN_FRUIT = "World/Location0/St02_Fruits_02";
const char* const FALL = "Upscreen/Common/Sc02_Fall/Sc02_Up_Fall";
// Lies inside the open basket of item_basket_01, so the basket has to be held before this tap
// makes sense; TakeSandwich sees to that.
const char* const SANDWICH = "Upscreen/item_basket_01/St02_Basket_Open/St02_BLT";

}  // namespace

// Nothing here starts the stage in SetUp, because the carried-item tests must store their keys
// first. Each test therefore calls Start or FreePlay before it acts on the stage.
class Stage02Test : public StageFixture<Manager02> {
protected:
    // Starts the stage with these stored keys, as stage 1 or an older store leaves them.
    void Start(const std::map<std::string, std::string>& keys = {}) {
        // The keys go in before StartStage because carried items are handed out while the stage
        // starts; stored afterwards, they would come too late for this run.
        for (const auto& [key, value] : keys) Prefs::Set(storage::TextKey{key, ""}, value);
        StartStage(2);  // the girl's close-up and Intro_01
    }
    // Past the intro as its last back press leaves it.
    void FreePlay() {
        Start();
        gm->TextClose();
        gm->UpscreenClose();
        // This call is what ends the intro: it moves intro_flg on to 1, shows the arrow and lets
        // the girl and the hint take taps. Closing the text and the close-up first leaves the
        // screen as a player would have it by then.
        gm->BackBtnAction();
        Seconds(0.1);
    }

    // The washed fruit and the sandwich, obtained the way the stage gives them.
    void TakeMuddyFruit() { Hit(FALLEN_FRUIT); }
    // Trades item_fruits_01 for item_fruits_02. The muddy fruit has to be in hand at the
    // waterfall, since another item, such as item_arm_01, only brings a remark there.
    void WashFruit() {
        TakeMuddyFruit();
        Select("item_fruits_01");
        Hit(FALL);
    }
    // Grants the basket directly and so skips its keypad, which has a test of its own. Taking the
    // sandwich gives item_blt_01 and uses up the basket.
    void TakeSandwich() {
        gm->ItemGet("item_basket_01", false);
        Hit(SANDWICH);
    }
};

// --- The start ---------------------------------------------------------------------------------

struct CarryCase {
    // Becomes the end of the test's name, where GoogleTest accepts only letters, digits and
    // underscores and no duplicates within the table.
    const char* name;
    // Stored key to value, written by Start before the stage loads.
    std::map<std::string, std::string> keys;
    std::vector<const char*> held;    // in box order
    // Together with the next list this names KNIFE, KNIFE_CASE and ARM once in every row; a
    // pick-up left out of both lists would go unchecked.
    std::vector<const char*> hidden;  // pick-ups gone from the world
    std::vector<const char*> shown;   // pick-ups still there
};

class CarriedItems : public Stage02Test, public ::testing::WithParamInterface<CarryCase> {};

// Looks at the stage as the start leaves it, before a tap: what is in the boxes, what is selected,
// and which pick-ups are gone so that no item can be had twice.
TEST_P(CarriedItems, StageOneKeysGiveTheirItemsSilentlyAndHideTheirPickUps) {
    const CarryCase& c = GetParam();
    Start(c.keys);
    std::vector<std::string> held;
    // An empty box reads "none". Skipping those keeps the box order but would not notice a gap
    // between two items.
    for (const std::string& box : gm->item->box_state)
        if (box != "none") held.push_back(box);
    // The row's names are turned into strings so that their text is compared and not their
    // pointers.
    EXPECT_EQ(held, std::vector<std::string>(c.held.begin(), c.held.end()));
    EXPECT_EQ(gm->item->item_state, "") << "carried items arrive unselected";
    EXPECT_FALSE(Playing("item_get"));
    for (const char* path : c.hidden) EXPECT_FALSE(Obj(path)->ActiveSelf()) << path;
    for (const char* path : c.shown) EXPECT_TRUE(Obj(path)->ActiveSelf()) << path;
    // The opening is the same whatever was carried in.
    EXPECT_EQ(gm->up_screen->now_up, "Sc00_Chara");
    // The text's event name and its position in that event, so this is the very start of Intro_01.
    EXPECT_EQ(Shown(), "Intro_01:0");
}

// A cased knife hides both KNIFE and KNIFE_CASE, because item_knife_02 is made from the two. A
// loose knife leaves the case in its drawer for the exchange still to come.
INSTANTIATE_TEST_SUITE_P(
    Table, CarriedItems,
    ::testing::Values(
        CarryCase{"Nothing", {}, {}, {}, {KNIFE, KNIFE_CASE, ARM}},
        CarryCase{
            "LooseKnife", {{"item_knife", "get"}}, {"item_knife_01"}, {KNIFE}, {KNIFE_CASE, ARM}},
        CarryCase{
            "CasedKnife", {{"item_knife2", "get"}}, {"item_knife_02"}, {KNIFE, KNIFE_CASE}, {ARM}},
        // A store from before the case took its knife once can name both: one knife, cased.
        CarryCase{"BothKnifeKeys",
                  {{"item_knife", "get"}, {"item_knife2", "get"}},
                  {"item_knife_02"},
                  {KNIFE, KNIFE_CASE},
                  {ARM}},
        CarryCase{"Arm", {{"item_arm", "get"}}, {"item_arm_01"}, {ARM}, {KNIFE, KNIFE_CASE}},
        CarryCase{"CasedKnifeAndArm",
                  {{"item_knife2", "get"}, {"item_arm", "get"}},
                  {"item_knife_02", "item_arm_01"},
                  {KNIFE, KNIFE_CASE, ARM},
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Stage02Test, TheIntroDrawsHerHungerAndHerWishesInOrder) {
    Start();
    EXPECT_EQ(gm->start_location, 0);
    EXPECT_FALSE(Taps(GIRL));
    EXPECT_FALSE(Taps("World/Location0/St02_Hint"));
    // One step of reading: TextChange moves to the next line, TapBtnAction runs what that line
    // brings, and 2 s let it finish. Calling only the first would show the words without their
    // event.
    auto tap_on = [&] {
        gm->TextChange();
        gm->TapBtnAction();
        Seconds(2);
    };
    // The count is tied to the script: from Intro_01:0 these four steps and the change after them
    // must arrive at Intro_01:10, so a line added to the opening shifts it.
    for (int i = 0; i < 4; ++i) tap_on();
    // tap_on would run 2 s and miss the event. The checks fall 0.2 s in, with the bar gone, at 1.1
    // s for the sound and at 1.6 s, when the bar is back.
    gm->TextChange();  // to the line with "intro_01": the bars go
    gm->TapBtnAction();
    Seconds(0.2);
    EXPECT_FALSE(Shows("UI/Toolbar/Bottom"));
    Seconds(0.9);  // 1 s in: her stomach
    EXPECT_TRUE(Playing("hungry_01"));
    Seconds(0.5);
    EXPECT_EQ(Shown(), "Intro_01:10");
    EXPECT_TRUE(Shows("UI/Toolbar/Bottom"));
    EXPECT_TRUE(Shows(std::string(FACE) + "Eye_1"));
    EXPECT_TRUE(Shows(std::string(FACE) + "Hoho_0"));
    Seconds(1);
    tap_on();
    tap_on();
    gm->TextChange();  // to the line after "Wait, I'll show you!" (intro_02)
    gm->TapBtnAction();
    // Three looks at the drawing routine: Arm_1 at 1.2 s, Arm_2 with the finished drawing at 3.2
    // s, and the first line of Intro_02 at 4.2 s.
    Seconds(1.2);
    // She draws: the pencil in hand, the sound of it, her eyes closed in thought.
    EXPECT_TRUE(Shows(std::string(FACE) + "Arm_1"));
    EXPECT_TRUE(Playing("pen_01"));
    EXPECT_TRUE(Shows(std::string(FACE) + "Eye_1"));
    Seconds(2);
    EXPECT_FALSE(Shows(std::string(FACE) + "Arm_1"));
    EXPECT_TRUE(Shows(std::string(FACE) + "Arm_2"));
    EXPECT_TRUE(Shows(std::string(FACE) + "Arm_2/St02_Drawing"));
    Seconds(1);
    EXPECT_EQ(Shown(), "Intro_02:0");
}

// --- Flags
// ----------------------------------------------------------------------------------------

TEST_F(Stage02Test, OnlyTheIntrosLastBackShowsTheArrowWhichTheWaterfallTakesAway) {
    // Follows intro_flg through its steps: the first back press makes it 1 and shows the arrow,
    // and reaching location 2 makes it 2 and hides the arrow. Presses and visits that come later
    // must change neither.
    Start();
    GameObject* arrow = Obj("St02_Arrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_FALSE(arrow->ActiveSelf());
    gm->BackBtnAction();
    EXPECT_EQ(gm->intro_flg, 1);
    EXPECT_TRUE(arrow->ActiveSelf());
    EXPECT_TRUE(Taps(GIRL));
    EXPECT_TRUE(Taps("World/Location0/St02_Hint"));
    gm->TextShow("Stage", 24);
    gm->BackBtnAction();  // a later text closed
    EXPECT_EQ(gm->intro_flg, 1);
    // Location 1 is not the one the arrow is waiting for, so it stays.
    gm->LocationEvent(1);
    EXPECT_TRUE(arrow->ActiveSelf());
    gm->LocationEvent(2);
    EXPECT_EQ(gm->intro_flg, 2);
    EXPECT_FALSE(arrow->ActiveSelf());
    // With the flag at 2, neither another back press nor another visit may bring the arrow back or
    // move the flag.
    gm->BackBtnAction();
    gm->LocationEvent(2);
    EXPECT_EQ(gm->intro_flg, 2);
    EXPECT_FALSE(arrow->ActiveSelf());
}

// Sets up two things to be put right, her raised arm and an open basket, and then has a single
// BackBtnAction deal with both, although only the basket's close-up is on screen by then.
TEST_F(Stage02Test, EveryBackRestsHerFaceAndArmsAndShutsAnOpenBasketQuietly) {
    FreePlay();
    gm->UpscreenShow("Sc00_Chara", "upscreen");
    Hit(GIRL);  // nothing for her: she holds up her drawing
    EXPECT_TRUE(Shows(std::string(FACE) + "Arm_2"));
    gm->UpscreenClose();
    gm->UpscreenShow("item_basket_01", "soundoff");
    // The second argument is false so that the lid opens without open_02. A sound made here could
    // still be playing at the check below and be taken for one made by the back press.
    gm->St02_Basket_Open(true, false);
    ASSERT_TRUE(Shows("Upscreen/item_basket_01/St02_Basket_Open"));
    gm->BackBtnAction();
    // All six arm pictures are checked, since resting means that none of them is shown, not just
    // that Arm_2 has gone down.
    for (const char* arm : {"Arm_0", "Arm_1", "Arm_2", "Arm_3", "Arm_4", "Arm_5"})
        EXPECT_FALSE(Shows(std::string(FACE) + arm)) << arm;
    EXPECT_TRUE(Shows(std::string(FACE) + "Eye_0"));
    EXPECT_FALSE(Shows(std::string(FACE) + "Mouth_0"));
    EXPECT_FALSE(Shows("Upscreen/item_basket_01/St02_Basket_Open"));
    EXPECT_TRUE(Shows("Upscreen/item_basket_01/St02_Basket_Close"));
    EXPECT_FALSE(Playing("open_02"));
    // Opened by a tap, the lid makes its sound.
    Hit("Upscreen/item_basket_01/St02_Basket_Close");
    EXPECT_TRUE(Shows("Upscreen/item_basket_01/St02_Basket_Open"));
    EXPECT_TRUE(Playing("open_02"));
}

// --- The girl ---------------------------------------------------------------------------------

struct FeedCase {
    const char* name;
    // Washed and muddy exclude each other: WashFruit uses up item_fruits_01, and there is no
    // second fruit to take.
    bool muddy, washed, sandwich;
    const char* selected;  // "" for nothing
    const char* shown;     // "Clear:0" once the clear's eating is over
};

class GirlFed : public Stage02Test, public ::testing::WithParamInterface<FeedCase> {};

// Obtains the row's foods, puts one item or nothing in hand, and taps her in her close-up. A
// refusal must leave the foods where they were; the clear must take both at once.
TEST_P(GirlFed, DecidesByFoodsObtainedAndSelection) {
    const FeedCase& c = GetParam();
    FreePlay();
    if (c.washed) WashFruit();
    if (c.muddy) {
        // A second fruit is not in this stage's world: the muddy one alongside a washed one
        // never happens, so muddy means the fruit is not washed yet.
        ASSERT_FALSE(c.washed);
        TakeMuddyFruit();
    }
    if (c.sandwich) TakeSandwich();
    gm->TextClose();
    // Comes after the pick-ups, because an item just taken can already be in hand and would decide
    // the answer in place of the row's choice.
    Select(c.selected);
    gm->UpscreenShow("Sc00_Chara", "upscreen");
    Hit(GIRL);
    const std::string shown = c.shown;
    if (shown == "Clear:0") {
        EXPECT_EQ(gm->clear_flg, 1);
        // The foods are gone and her collider is off right at the tap, while the eating is still
        // to come, so a second tap cannot start it again.
        EXPECT_FALSE(Has("item_fruits_02"));
        EXPECT_FALSE(Has("item_blt_01"));
        EXPECT_FALSE(Taps(GIRL));
        // Long enough for the bars' fades and both foods; the timeline in the next test has the
        // clear text up by 6.3 s.
        Seconds(7);
    } else {
        EXPECT_EQ(gm->clear_flg, 0);
        // Compared with the row's own flags, so a food that vanished and a food that appeared from
        // nowhere both fail.
        EXPECT_EQ(Has("item_fruits_01"), c.muddy);
        EXPECT_EQ(Has("item_fruits_02"), c.washed);
        EXPECT_EQ(Has("item_blt_01"), c.sandwich);
    }
    EXPECT_EQ(Shown(), shown);
    if (shown == "Stage:0") {
        EXPECT_TRUE(Shows(std::string(FACE) + "Hoho_0"));  // face 000N
        EXPECT_TRUE(Shows(std::string(FACE) + "Arm_2/St02_Drawing"));
    }
}

// What is in hand is judged first: nothing gives Stage:0 and the muddy fruit Stage:16, whatever
// else is held. With a good food in hand the number of good foods decides: one gives Stage:14, two
// give the clear. So the sandwich in hand beside a muddy fruit counts as one and gets Stage:14.
INSTANTIATE_TEST_SUITE_P(
    Table, GirlFed,
    ::testing::Values(
        FeedCase{"Nothing", false, false, false, "", "Stage:0"},
        FeedCase{"MuddyFruit", true, false, false, "item_fruits_01", "Stage:16"},
        FeedCase{"MuddyFruitNotSelected", true, false, false, "", "Stage:0"},
        // One food in hand outweighs the muddy fruit beside it.
        FeedCase{"SandwichBesideTheMuddyFruit", true, false, true, "item_blt_01", "Stage:14"},
        FeedCase{"MuddyFruitBesideTheSandwich", true, false, true, "item_fruits_01", "Stage:16"},
        FeedCase{"WashedFruitAlone", false, true, false, "item_fruits_02", "Stage:14"},
        FeedCase{"SandwichAlone", false, false, true, "item_blt_01", "Stage:14"},
        FeedCase{"BothNothingSelected", false, true, true, "", "Stage:0"},
        FeedCase{"BothWithTheFruit", false, true, true, "item_fruits_02", "Clear:0"},
        FeedCase{"BothWithTheSandwich", false, true, true, "item_blt_01", "Clear:0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Stage02Test, SheEatsOneFoodThenTheOtherAndTheClearTextStartsTheClearOnce) {
    FreePlay();
    WashFruit();
    TakeSandwich();
    gm->UpscreenShow("Sc00_Chara", "upscreen");
    Hit(GIRL);
    GameObject* fruit = Obj("St02_Eat_Fruit");
    GameObject* sandwich = Obj("St02_Eat_Sandwich");
    // Both bars are held from the tap on, so that nothing can be pressed while she eats.
    EXPECT_TRUE(gm->btn->top_limiter && gm->btn->bottom_limiter);
    // The pauses add up from the tap: fruit shown at 1.6 s, gone by 3.7 s, sandwich shown at 4.3
    // s, clear text by 6.3 s. A change to one bite's length moves all the checks after it.
    Seconds(1.6);  // the bars faded out: the fruit at her mouth
    EXPECT_TRUE(fruit->ActiveSelf());
    EXPECT_TRUE(Shows(std::string(FACE) + "Arm_3"));
    Seconds(2.1);  // three bites and a breath: the fruit is gone
    EXPECT_FALSE(fruit->ActiveSelf());
    EXPECT_FALSE(Shows(std::string(FACE) + "Arm_3"));
    Seconds(0.6);
    EXPECT_TRUE(sandwich->ActiveSelf());
    Seconds(2);
    EXPECT_EQ(Shown(), "Clear:0");
    // Just the bottom bar is freed, since the clear text has to be read on with it; the top bar
    // stays held until the stage is over.
    EXPECT_FALSE(gm->btn->bottom_limiter);
    EXPECT_TRUE(gm->btn->top_limiter);
    EXPECT_FALSE(Taps(GIRL));

    gm->BackBtnAction();
    // The step from 1 to 2 is what makes the clear happen once: a later back press finds 2 and
    // does nothing.
    EXPECT_EQ(gm->clear_flg, 2);
    Seconds(3);
    const storage::IntKey last_stage{"LastStage", 0};
    EXPECT_EQ(Prefs::Get(storage::TextKey{"ClearStage2", ""}), "Clear");
    EXPECT_EQ(Prefs::Get(last_stage), 2);
    // A second back does not clear again.
    Prefs::Set(last_stage, 99);
    // LastStage was just set to 99, which a second clear would overwrite with 2. Finding 99
    // afterwards shows that nothing was saved again.
    gm->BackBtnAction();
    Seconds(3);
    EXPECT_EQ(gm->clear_flg, 2);
    EXPECT_EQ(Prefs::Get(last_stage), 99);
}

// --- Exchanges that take an item -----------------------------------------------------------------

struct ExchangeCase {
    const char* name;
    // The word "tools" may stand in place of a path; the loop in the test turns it into the tap on
    // the right cupboard's tools.
    std::vector<const char*> taps;  // object paths, in order
    // Item to exact number held, with 0 for one that must be absent. Items not named here are not
    // checked.
    std::map<std::string, int> held;
    const char* shown;
    std::vector<const char*> gone;  // pick-ups no longer there
};

class Exchanges : public Stage02Test, public ::testing::WithParamInterface<ExchangeCase> {};

// Makes the row's taps in order and then checks the outcome. No item is selected in between: the
// knife case and the nail take what they need from the items held.
TEST_P(Exchanges, GiveTheirItemOnceAndOnlyForWhatTheyTake) {
    const ExchangeCase& c = GetParam();
    FreePlay();
    for (const char* path : c.taps) {
        if (std::string(path) == "tools") {
            // One tap gives two items, item_hammer_01 and item_penchi_01.
            Hit("Upscreen/Common/Sc01_BookShelf/Sc01_ShelfDoor_OpenRight/St02_Penchi_Hammer");
            continue;
        }
        // Keeps a row from tapping something an earlier tap took away, which no player could do.
        // It asks for the object's own state, as the drawer and the box around these things are
        // not opened here.
        ASSERT_TRUE(Obj(path)->ActiveSelf()) << path << " was tapped after it was taken";
        Hit(path);
    }
    // Counts, because a second knife or hammer would pass a mere check for having one.
    for (const auto& [item, n] : c.held) EXPECT_EQ(Count(item), n) << item;
    EXPECT_EQ(Shown(), c.shown);
    for (const char* path : c.gone) EXPECT_FALSE(Obj(path)->ActiveSelf()) << path;
}

// In ToolsThenNail the tools give item_hammer_01 and item_penchi_01, and the nail then trades the
// first for item_hammer_02, which leaves 0, 1 and 1. CaseKnifeCase must end just like
// KnifeThenCase: the early tap on the case only talks and costs nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, Exchanges,
    ::testing::Values(ExchangeCase{"KnifeThenCase",
                                   {KNIFE, KNIFE_CASE},
                                   {{"item_knife_01", 0}, {"item_knife_02", 1}},
                                   "Item:2",
                                   {KNIFE, KNIFE_CASE}},
                      ExchangeCase{"CaseBeforeKnife",
                                   {KNIFE_CASE},
                                   {{"item_knife_01", 0}, {"item_knife_02", 0}},
                                   "Stage:18",
                                   {}},
                      ExchangeCase{"CaseKnifeCase",
                                   {KNIFE_CASE, KNIFE, KNIFE_CASE},
                                   {{"item_knife_01", 0}, {"item_knife_02", 1}},
                                   "Item:2",
                                   {KNIFE, KNIFE_CASE}},
                      ExchangeCase{"NailBeforeHammer",
                                   {NAIL},
                                   {{"item_hammer_01", 0}, {"item_hammer_02", 0}},
                                   "Stage:20",
                                   {}},
                      ExchangeCase{
                          "ToolsThenNail",
                          {"tools", NAIL},
                          {{"item_hammer_01", 0}, {"item_hammer_02", 1}, {"item_penchi_01", 1}},
                          "Item:12",
                          {NAIL}}),
    [](const auto& info) { return std::string(info.param.name); });

// The keys must follow the items at every trade, because a start of the stage hands out an item
// for each key it finds. One left behind would bring back a knife or an arm already used up.
TEST_F(Stage02Test, TheKnifeKeysFollowTheKnifeThroughCaseAndCarving) {
    FreePlay();
    Hit(KNIFE);
    EXPECT_EQ(Prefs::Get(PrefKeys::ITEM_KNIFE), "get");
    Hit(KNIFE_CASE);
    EXPECT_EQ(Prefs::Get(PrefKeys::ITEM_KNIFE), "");
    EXPECT_EQ(Prefs::Get(PrefKeys::ITEM_KNIFE2), "get");
    Hit("World/Location2/St02_Wood");
    // The knife has to be put in hand again after the wood is picked up, and it must be the cased
    // one: item_knife_01 on the wood only gets a remark.
    Select("item_knife_02");
    gm->UpscreenShow("item_wood_01", "soundoff");
    Hit("Upscreen/item_wood_01/St02_Handle");  // its thick end carves as well
    EXPECT_TRUE(Playing("knife_01"));
    Seconds(1.2);
    EXPECT_EQ(Prefs::Get(PrefKeys::ITEM_KNIFE2), "");
    EXPECT_EQ(Shown(), "Item:8");
    EXPECT_FALSE(Has("item_knife_02"));
    EXPECT_FALSE(Has("item_wood_01"));
    EXPECT_TRUE(Has("item_wood_02"));
    // And the arm's key through its mending.
    Hit(ARM);
    EXPECT_EQ(Prefs::Get(PrefKeys::ITEM_ARM), "get");
    // Granted without the nail exchange to keep this short. item_hammer_01 would not do, as the
    // arm answers it with Stage:8 and stays broken.
    gm->ItemGet("item_hammer_02", true);
    Hit("Upscreen/item_arm_01/Up_Arm_01");
    EXPECT_TRUE(Playing("hammer_02"));
    Seconds(2.2);
    // The key goes although the player still has the arm, now as item_arm_02, since the key stands
    // for the broken one.
    EXPECT_EQ(Prefs::Get(PrefKeys::ITEM_ARM), "");
    EXPECT_TRUE(Has("item_arm_02"));
    EXPECT_FALSE(Has("item_arm_01"));
    EXPECT_FALSE(Has("item_hammer_02"));
}

// --- Wrong items: a line, and nothing changes ------------------------------------------------

TEST_F(Stage02Test, WrongItemsOnEachTargetOnlyTalk) {
    // One tap on a target with a given item in hand, and the remark it must bring.
    struct Row {
        const char* target;
        const char* closeup;  // opened first ("" for a world object)
        const char* selected;
        const char* shown;
    };
    // Several rows are near misses, the right kind of item one step too early: item_knife_01 on
    // the wood where item_knife_02 carves, item_hammer_01 on the arm where item_hammer_02 mends,
    // and item_arm_01 at the fruit where item_arm_02 reaches it.
    const Row rows[] = {
        {"Upscreen/item_wood_01/Up_Wood_01", "item_wood_01", "item_knife_01", "Stage:2"},
        {"Upscreen/item_wood_01/Up_Wood_01", "item_wood_01", "item_hammer_01", "Stage:30"},
        {"Upscreen/item_knife_01/Up_Knife_01", "item_knife_01", "item_wood_01", "Stage:2"},
        {"Upscreen/Common/Sc01_ShelfLock/St02_Set_Handle_01", "Sc01_ShelfLock", "item_wood_01",
         "Common_02:4"},
        {"Upscreen/Common/Sc01_Box/St02_Wire", "Sc01_Box", "item_hammer_01", "Stage:34"},
        {"Upscreen/Common/Sc01_Box/St02_Wire", "Sc01_Box", "item_knife_01", "Stage:38"},
        {"Upscreen/item_arm_01/Up_Arm_01", "item_arm_01", "item_hammer_01", "Stage:8"},
        {HANGING_FRUIT, "", "item_arm_01", "Stage:22"},
        {HANGING_FRUIT, "", "item_hammer_02", "Stage:10"},
        {FALL, "Sc02_Fall", "item_arm_01", "Common_02:10"},
        {"World/Location2/St02_Fish", "", "item_fruits_01", "Stage:36"},
        {GIRL, "Sc00_Chara", "item_knife_01", "Stage:0"},
    };
    FreePlay();
    // Granted directly, so that item_hammer_01 and item_hammer_02, which the nail trades for each
    // other, can be held side by side.
    const char* const held[] = {"item_knife_01", "item_wood_01",   "item_hammer_01",
                                "item_arm_01",   "item_hammer_02", "item_fruits_01"};
    for (const char* item : held) gm->ItemGet(item, false);
    // The rows share one start of the stage, so a row that used something up would spoil those
    // after it. That is why the holdings are checked after each row and not once at the end.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.target) + " with " + row.selected);
        gm->UpscreenClose();
        // An empty string marks a world object, tapped with no close-up open.
        if (*row.closeup) gm->UpscreenShow(row.closeup, "upscreen");
        Select(row.selected);
        Hit(row.target);
        Seconds(3);  // long enough for any routine it would wrongly start
        EXPECT_EQ(Shown(), row.shown);
        for (const char* item : held) EXPECT_EQ(Count(item), 1) << item;
        EXPECT_FALSE(Has("item_wood_02") || Has("item_arm_02") || Has("item_fruits_02"));
    }
    // The targets themselves must be unchanged as well: the wire and the lock are still there, and
    // the fruit still hangs and has not fallen.
    EXPECT_TRUE(Shows("Upscreen/Common/Sc01_Box/St02_Wire"));
    EXPECT_TRUE(Shows("Upscreen/Common/Sc01_BookShelf/Sc01_ShelfLock"));
    EXPECT_TRUE(Taps(HANGING_FRUIT));
    EXPECT_FALSE(Taps(FALLEN_FRUIT));
}

// --- The timed routines -----------------------------------------------------------------------

TEST_F(Stage02Test, TheHandleIsKnockedInThreeTimesAndFreesTheRightCupboard) {
    FreePlay();
    GameObject* seat = Obj("St02_Set_Handle_01");
    GameObject* half = Obj("St02_Set_Handle_02");
    GameObject* fixed = Obj("St02_Handle_Fixed");
    GameObject* door = Obj("Upscreen/Common/Sc01_BookShelf/Sc01_ShelfDoor_CloseRight");
    gm->UpscreenShow("Sc01_BookShelf", "upscreen");
    Hit("Upscreen/Common/Sc01_BookShelf/Sc01_ShelfLock");  // the door's own close-up
    EXPECT_EQ(gm->up_screen->now_up, "Sc01_ShelfLock");
    EXPECT_EQ(Shown(), "Common_02:4");
    // The empty seat is there to take the tap but draws nothing. Its picture is switched on only
    // when the handle is put in.
    EXPECT_FALSE(seat->GetComponent<platform::SpriteRenderer>()->enabled);
    gm->ItemGet("item_wood_02", true);
    Hit(seat->Path());
    EXPECT_FALSE(Has("item_wood_02"));
    EXPECT_TRUE(Playing("hammer_01"));
    EXPECT_TRUE(seat->GetComponent<platform::SpriteRenderer>()->enabled);
    // Off from the first knock, so that another tap cannot start the routine a second time.
    EXPECT_FALSE(Taps(seat->Path()));
    // One picture for each knock: the seat at first, St02_Set_Handle_02 by 1 s and
    // St02_Handle_Fixed by 2 s. The cupboard itself is freed by 3 s.
    Seconds(1);
    EXPECT_FALSE(seat->ActiveSelf());
    EXPECT_TRUE(half->ActiveSelf());
    Seconds(1);
    EXPECT_FALSE(half->ActiveSelf());
    EXPECT_TRUE(fixed->ActiveSelf());
    // The handle already looks finished here, but the door must not open before the routine has
    // gone back to the bookshelf.
    EXPECT_FALSE(door->GetComponent<platform::BoxCollider>()->enabled);
    Seconds(1);
    EXPECT_FALSE(Obj("Upscreen/Common/Sc01_BookShelf/Sc01_ShelfLock")->ActiveSelf());
    EXPECT_TRUE(door->GetComponent<platform::BoxCollider>()->enabled);
    // The handle has to appear in the room and on the close-up's door alike, or the two views
    // would disagree.
    EXPECT_TRUE(Obj("World/Location1/Sc01_Handle")->ActiveSelf());
    EXPECT_TRUE(Obj("Upscreen/Common/Sc01_BookShelf/Sc01_ShelfDoor_CloseRight/Sc01_Up_Handle")
                    ->ActiveSelf());
    EXPECT_EQ(gm->up_screen->now_up, "Sc01_BookShelf");
    EXPECT_EQ(Shown(), "Stage:4");
    Hit(door->Path());
    EXPECT_TRUE(
        Shows("Upscreen/Common/Sc01_BookShelf/Sc01_ShelfDoor_OpenRight/St02_Penchi_Hammer"));
}

TEST_F(Stage02Test, CuttingTheWireFreesTheBoxInTheRoomAndUpClose) {
    FreePlay();
    GameObject* lid = Obj("Upscreen/Common/Sc01_Box/Sc01_Box_Close");
    // While the wire is on, the lid takes no taps; cutting the wire is what switches its collider
    // on.
    EXPECT_FALSE(lid->GetComponent<platform::BoxCollider>()->enabled);
    gm->UpscreenShow("Sc01_Box", "upscreen");
    gm->ItemGet("item_penchi_01", true);
    Hit("Upscreen/Common/Sc01_Box/St02_Wire");
    EXPECT_FALSE(Has("item_penchi_01"));
    EXPECT_TRUE(Playing("cut_01"));
    // The wire is still whole at 1.5 s and gone by 2.1 s, so it must not vanish at the tap, before
    // the sound has run.
    Seconds(1.5);
    EXPECT_TRUE(Shows("Upscreen/Common/Sc01_Box/St02_Wire"));  // cut at the end of the snip
    Seconds(0.6);
    // The wire is two objects, one in the room and one in the close-up, and both have to go.
    EXPECT_FALSE(Obj("World/Location1/St02_Wire_Room")->ActiveSelf());
    EXPECT_FALSE(Obj("Upscreen/Common/Sc01_Box/St02_Wire")->ActiveSelf());
    EXPECT_TRUE(lid->GetComponent<platform::BoxCollider>()->enabled);
    EXPECT_EQ(Shown(), "Stage:6");
    Hit(lid->Path());
    EXPECT_TRUE(Shows(NAIL));
}

TEST_F(Stage02Test, TheMendedArmDropsTheFruitIntoTheMudWhereItCanBeTaken) {
    FreePlay();
    gm->ItemGet("item_arm_02", true);
    Hit(HANGING_FRUIT);
    EXPECT_FALSE(Has("item_arm_02"));
    // Switched off at the tap, since the arm is used up and the fruit is already on its way down.
    EXPECT_FALSE(Taps(HANGING_FRUIT));
    Seconds(0.6);
    EXPECT_TRUE(Playing("gasa_02"));
    // At 0.6 s the fruit is still falling and cannot be taken yet; by 2.1 s it lies in the mud and
    // can.
    EXPECT_FALSE(Taps(FALLEN_FRUIT));
    Seconds(1.5);
    EXPECT_EQ(gm->up_screen->now_up, "TextUp");
    EXPECT_EQ(Shown(), "Stage:12");
    EXPECT_TRUE(Taps(FALLEN_FRUIT));
    // The fall ends with one fruit picture fully opaque and the other fully clear, so it is the
    // alpha that tells which one is seen.
    EXPECT_NEAR(Obj(FALLEN_FRUIT)->GetComponent<platform::SpriteRenderer>()->color.a, 1, 1e-3);
    EXPECT_NEAR(Obj(HANGING_FRUIT)->GetComponent<platform::SpriteRenderer>()->color.a, 0, 1e-3);
    gm->UpscreenClose();
    Hit(FALLEN_FRUIT);
    EXPECT_TRUE(Has("item_fruits_01"));
    EXPECT_FALSE(Shows(FALLEN_FRUIT));
    EXPECT_EQ(gm->FoodCount(), 0);  // muddy, it does not count yet
}

// --- The basket's keypad -----------------------------------------------------------------------

TEST_F(Stage02Test, KeypadTakesThreeDigitsAWrongCodeResetsItAndTheRightOneOpensTheBasket) {
    FreePlay();
    auto* pad = Part<game::St02_Input>("Upscreen/St02_Input");
    ASSERT_NE(pad, nullptr);
    // The key list is laid out by digit, the check key after the ten digits.
    ASSERT_EQ(gm->st02_input_btns.size(), 12u);
    for (int d = 0; d < 10; ++d)
        EXPECT_EQ(gm->st02_input_btns[d]->Name(), "St02_Key_" + std::to_string(d));
    EXPECT_EQ(gm->st02_input_btns[10]->Name(), "St02_Key_100");
    gm->ItemGet("item_basket_01", false);
    gm->UpscreenShow("item_basket_01", "soundoff");
    Hit("Upscreen/item_basket_01/St02_Input");
    EXPECT_EQ(gm->up_screen->now_up, "St02_Input");
    // The 0.2 s let the key's pressed look run out before the next press.
    auto press = [&](int num) {
        gm->InputAction01(num);
        Seconds(0.2);
    };
    // 4, 3 and 4 fill the three slots, so the 9 finds no room and the entry stays "434".
    for (int d : {4, 3, 4, 9}) press(d);  // the fourth digit is ignored
    EXPECT_EQ(pad->input_text, "434");
    EXPECT_TRUE(
        Obj("Upscreen/St02_Input/Slot_2")->GetComponent<platform::SpriteRenderer>()->enabled);
    gm->InputCheck01();
    // The check has two stages: the bar is gone at 0.2 s, and by 1.2 s the message is up and the
    // entry is empty for another try.
    Seconds(0.2);
    EXPECT_FALSE(Shows("UI/Toolbar/Bottom"));  // held while the wrong code sinks in
    Seconds(1);
    EXPECT_EQ(Shown(), "Common_01:4");
    EXPECT_EQ(pad->input_text, "");
    EXPECT_FALSE(
        Obj("Upscreen/St02_Input/Slot_0")->GetComponent<platform::SpriteRenderer>()->enabled);
    EXPECT_TRUE(Shows("Upscreen/item_basket_01/St02_Input"));

    // The pressed look is the key's own, the check key's too.
    gm->InputAction01(0);
    Frames(2);
    EXPECT_FALSE(Obj("St02_Key_0")->GetComponent<platform::SpriteRenderer>()->enabled);
    EXPECT_TRUE(Playing("input_01"));
    Seconds(0.2);
    EXPECT_TRUE(Obj("St02_Key_0")->GetComponent<platform::SpriteRenderer>()->enabled);
    // 101 empties the entry, which held the 0 just pressed. Without it, 4, 3 and 5 would come
    // after that 0 and the code would be wrong.
    press(101);
    EXPECT_EQ(pad->input_text, "");
    for (int d : {4, 3, 5}) press(d);
    // 435 is the right code. The check goes through its own method and not through InputAction01,
    // yet its key must show the pressed look too.
    gm->InputCheck01();
    Frames(2);
    EXPECT_FALSE(Obj("St02_Key_100")->GetComponent<platform::SpriteRenderer>()->enabled);
    Seconds(0.2);
    EXPECT_TRUE(Playing("unlock_01"));
    Seconds(1);
    // The right code leads back to the basket, where the lock is gone and the lid takes taps.
    EXPECT_EQ(gm->up_screen->now_up, "item_basket_01");
    EXPECT_EQ(Shown(), "Common_01:2");
    EXPECT_FALSE(Obj("Upscreen/item_basket_01/St02_Input")->ActiveSelf());
    EXPECT_TRUE(Taps("Upscreen/item_basket_01/St02_Basket_Close"));
    Hit("Upscreen/item_basket_01/St02_Basket_Close");
    Hit(SANDWICH);
    EXPECT_TRUE(Has("item_blt_01"));
    // The basket goes once its sandwich is taken, and the sandwich alone makes the food count 1.
    EXPECT_FALSE(Has("item_basket_01"));
    EXPECT_EQ(gm->FoodCount(), 1);
}

// --- The rows that only talk ---------------------------------------------------------------

TEST_F(Stage02Test, SceneryAnswersWithItsRemarkOverTheRoomOrInItsCloseUp) {
    FreePlay();
    // Each row gives the object to tap, the close-up that must then be open and the text that must
    // be shown, with an empty string where no text may be left. Things in the room talk over
    // "TextUp"; those with a close-up of their own open that.
    ExpectTalk({
        {"World/Location0/St02_Tree", "TextUp", "Stage:40"},
        {"World/Location0/St02_Wreck", "TextUp", "Stage:32"},
        {"World/Location0/St02_Butterflies", "TextUp", "Stage:26"},
        {"World/Location1/St02_Window", "TextUp", "Stage:42"},
        {"World/Location1/St02_Table", "TextUp", "Stage:44"},
        {"World/Location2/St02_Fish", "TextUp", "Stage:24"},
        {"World/Location2/St02_Mushrooms", "TextUp", "Stage:28"},
        // Her drawing and the basket's lock open their close-ups and close the text.
        {"World/Location0/St02_Hint", "St02_Hint", ""},
        {"Upscreen/item_basket_01/St02_Input", "St02_Input", ""},
        // The right cupboard without its handle opens the door's own close-up.
        {"Upscreen/Common/Sc01_BookShelf/Sc01_ShelfLock", "Sc01_ShelfLock", "Common_02:4"},
    });
}
