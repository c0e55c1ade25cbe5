/*
 * Runs the forest stage from a table of taps: a tapped object finds its row in Gimmicks, the row's
 * condition looks at the items held or selected, and its action hands over an item, shows a line
 * or starts a timed routine. Used items are swapped for the next one in the chain until both foods
 * are counted in get_cnt and UseItems lets the girl eat. The flags intro_flg and clear_flg link
 * the routines to the back button and to changes of screen, which move the stage on. The knife and
 * the arm also live in stored keys, so the methods that give them or use them up write those keys
 * too.
 */
#include "game/stages/Manager02.h"

#include "game/framework/ItemManager.h"
#include "game/framework/UpscreenManager.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SpriteRenderer.h"
#include "platform/scene/Tween.h"
#include "storage/PrefKeys.h"
#include "storage/Prefs.h"

namespace game {

using platform::GameObject;
using platform::Routine;
using platform::WaitSeconds;
using storage::PrefKeys;
using storage::Prefs;

// The scene binds its pad buttons to these strings, so a string changed here has to change in the
// scene as well.
ESCAPE_REGISTER_COMPONENT(Manager02, GirlStage) {
    type.Method("InputAction01", &Manager02::InputAction01);
    type.Method("InputCheck01", &Manager02::InputCheck01);
    type.Method("InputClear01", &Manager02::InputClear01);
    type.Method("InputFaild01", &Manager02::InputFaild01);
}

namespace {

// The girl's arm poses this stage shows: drawing, showing her drawing, eating.
constexpr size_t ARM_DRAWING = 1;
constexpr size_t ARM_SHOWING = 2;
constexpr size_t ARM_EATING = 3;

// Declared ahead of its body because the lambdas in Gimmicks already call it.
bool Holds(const GameManager& g, const char* item_name);

}  // namespace

// --- Start and the player's taps --------------------------------------------------------------

std::optional<StageOpening> Manager02::Opening() const {
    StageOpening opening;
    opening.ambience = "bgs_forest";
    opening.closeup = "Sc00_Chara";
    opening.text = "Intro_01";
    return opening;
}

// Turns the stored keys back into items and hides the same items in the rooms, so that none can be
// picked up twice. With ITEM_KNIFE at "get" and ITEM_KNIFE2 empty, cased is false: the player
// starts with item_knife_01 and the case stays in its drawer, ready for GetKnife2.
void Manager02::GiveStartItems() {
    GirlStage::GiveStartItems();
    const bool cased = Prefs::Get(PrefKeys::ITEM_KNIFE2) == "get";
    // A store written before the knife case took its knife once may say both: the cased knife
    // is the one the player holds.
    if (cased || Prefs::Get(PrefKeys::ITEM_KNIFE) == "get") {
        ItemGet(cased ? "item_knife_02" : "item_knife_01", false);
        for (GameObject* k : st02_knife) SetActive(k, false);
        if (cased) SetActive(st02_knifecase, false);
    }
    if (Prefs::Get(PrefKeys::ITEM_ARM) == "get") {
        ItemGet("item_arm_01", false);
        for (GameObject* m : st02_magichand) SetActive(m, false);
    }
}

const GimmickTable<Manager02>& Manager02::Gimmicks() {
    static const GimmickTable<Manager02> rows = {
        {"St02_Knife", ALWAYS, &Manager02::GetKnife},
        // The case takes the knife it is made for; empty-handed it only tells what it is for.
        {"St02_KnifeCase", [](const Manager02& m) { return Holds(m, "item_knife_01"); },
         &Manager02::GetKnife2},
        {"St02_KnifeCase", ALWAYS, ShowLine("Stage", 18)},
        {"St02_Basket", ALWAYS, &Manager02::GetBasket},
        {"St02_Wood", ALWAYS, &Manager02::GetWood},
        {"Up_Wood_01", ItemSelected("item_knife_01"), ShowLine("Stage", 2)},
        {"Up_Wood_01", ItemSelected("item_knife_02"), &Manager02::UseKnife},
        {"Up_Wood_01", ALWAYS, ShowLine("Stage", 30)},
        {"St02_Handle", ItemSelected("item_knife_01"), ShowLine("Stage", 2)},
        {"St02_Handle", ItemSelected("item_knife_02"), &Manager02::UseKnife},
        {"St02_Handle", ALWAYS, ShowLine("Stage", 30)},
        {"Up_Knife_02", ItemSelected("item_wood_01"), &Manager02::UseWood},
        {"Up_Knife_01", ItemSelected("item_wood_01"), ShowLine("Stage", 2)},
        {"St02_Set_Handle_01", ItemSelected("item_wood_02"), &Manager02::UseWood02},
        {"St02_Set_Handle_01", ALWAYS, ShowLine("Common_02", 4)},
        {"Sc01_ShelfLock", ALWAYS, ShowLine("Common_02", 4)},
        {"St02_Penchi_Hammer", ALWAYS, &Manager02::GetItems},
        {"St02_Wire", ItemSelected("item_penchi_01"), &Manager02::UsePenchi},
        {"St02_Wire", ItemSelected("item_knife"), ShowLine("Stage", 38)},
        // The first chapter's line for the stuck box does not fit a box wired shut.
        {"St02_Wire", ALWAYS, ShowLine("Stage", 34)},
        // The nail comes out only with the hammer's claw.
        {"St02_Nail", [](const Manager02& m) { return Holds(m, "item_hammer_01"); },
         &Manager02::GetNail},
        {"St02_Nail", ALWAYS, ShowLine("Stage", 20)},
        {"St02_MagicHand", ALWAYS, &Manager02::GetMagicHand},
        {"Up_Arm_01", ItemSelected("item_hammer_02"), &Manager02::UseHammer},
        {"Up_Arm_01", ALWAYS, ShowLine("Stage", 8)},
        {"St02_Fruits_01", ItemSelected("item_arm_02"), &Manager02::UseMagicHand},
        {"St02_Fruits_01", ItemSelected("item_arm_01"), ShowCloseUpLine("TextUp", "Stage", 22)},
        {"St02_Fruits_01", ALWAYS, ShowCloseUpLine("TextUp", "Stage", 10)},
        {"St02_Fruits_02", ALWAYS, &Manager02::GetFruits},
        {"Sc02_Up_Fall", ItemSelected("item_fruits_01"), &Manager02::UseFruits},
        {"St02_Basket_Close", ALWAYS,
         [](Manager02& m) {
             m.TextClose();
             // The lid goes through the same method as in BackBtnAction; only a tap asks for the
             // sound.
             m.St02_Basket_Open(true, true);
         }},
        {"St02_Basket_Open", ALWAYS, [](Manager02& m) { m.St02_Basket_Open(false, true); }},
        {"St02_BLT", ALWAYS, &Manager02::GetBLT},
        {"St02_Input", ALWAYS, &Manager02::TextClose},
        {"St02_Hint", ALWAYS, &Manager02::TextClose},
        {"Sc00_Up_Chara", ALWAYS, &Manager02::UseItems},
        // What the code of the basket is counted from, and the stage's other scenery.
        {"St02_Fish", ItemSelected("item_fruits_01"), ShowCloseUpLine("TextUp", "Stage", 36)},
        {"St02_Fish", ALWAYS, ShowCloseUpLine("TextUp", "Stage", 24)},
        {"St02_Butterflies", ALWAYS, ShowCloseUpLine("TextUp", "Stage", 26)},
        {"St02_Mushrooms", ALWAYS, ShowCloseUpLine("TextUp", "Stage", 28)},
        {"St02_Wreck", ALWAYS, ShowCloseUpLine("TextUp", "Stage", 32)},
        {"St02_Tree", ALWAYS, ShowCloseUpLine("TextUp", "Stage", 40)},
        {"St02_Window", ALWAYS, ShowCloseUpLine("TextUp", "Stage", 42)},
        {"St02_Table", ALWAYS, ShowCloseUpLine("TextUp", "Stage", 44)},
    };
    return rows;
}

const GimmickTable<Manager02>& Manager02::LineGimmicks() {
    // These codes come from text lines rather than taps. Each routine ends by showing a further
    // text, which is how the intro goes on after its pause.
    static const GimmickTable<Manager02> rows = {
        {"intro_01", ALWAYS, Run(&Manager02::IntroEvent01, "IntroEvent01")},
        {"intro_02", ALWAYS, Run(&Manager02::IntroEvent02, "IntroEvent02")},
    };
    return rows;
}

// Closing a close-up is what moves the story on. Advance acts only when the flag stands at its
// first value, so the first press after the intro text opens the stage, and the press after the
// clear text starts StageClear; repeated presses find the flag already moved.
void Manager02::BackBtnAction() {
    GirlStage::BackBtnAction();
    if (Advance(intro_flg, 0, 1)) {
        SetActive(st02_arrow, true);
        SetCollider(sc00_up_chara, true);
        SetCollider(st02_hint, true);
    } else if (Advance(clear_flg, 1, 2)) {
        StartRoutine(StageClear(), "StageClear");
    }
    // The routines and UseItems leave a face and a raised arm behind while their text is up, so
    // her resting pose is restored here.
    SetFace("0N0N");
    HideArms();
    // Entry 0 is the picture that is active while the lid is up. A lid left open is shut silently,
    // so the basket is found closed at the next visit.
    if (st02_basket_open.size() > 0 && st02_basket_open[0] && st02_basket_open[0]->ActiveSelf())
        St02_Basket_Open(false, false);
}

// The arrow has done its work once the player reaches screen 2. At intro_flg 0 the visit changes
// nothing, and at 2 the arrow is already gone.
void Manager02::LocationEvent(int screen_num) {
    GirlStage::LocationEvent(screen_num);
    if (screen_num == 2 && Advance(intro_flg, 1, 2)) SetActive(st02_arrow, false);
}

void Manager02::St02_Basket_Open(bool open, bool sound) {
    if (sound) PlaySound("open_02");
    SetPair(st02_basket_open, open);
}

// --- Helpers ----------------------------------------------------------------------------------

namespace {

// Counts a missing item manager as holding nothing, so the rows that depend on it fall through to
// their ALWAYS line.
bool Holds(const GameManager& g, const char* item_name) {
    return g.item && g.item->ItemHaving(item_name);
}

}  // namespace

// --- Items ------------------------------------------------------------------------------------

void Manager02::GetKnife() {
    // Stored at once, since GiveStartItems reads this key to hand the knife out again.
    Prefs::Set(PrefKeys::ITEM_KNIFE, "get");
    for (GameObject* k : st02_knife) SetActive(k, false);
    Receive("item_knife_01", "Item", 0);
}

// Moves the knife from one key to the other together with the item, so that only ITEM_KNIFE2 says
// "get" from here on. If ITEM_KNIFE kept its value, it would still hand out a bare knife after
// CutWood has cleared the other key.
void Manager02::GetKnife2() {
    Prefs::Set(PrefKeys::ITEM_KNIFE, "");
    Prefs::Set(PrefKeys::ITEM_KNIFE2, "get");
    SetActive(st02_knifecase, false);
    ItemUse("item_knife_01");
    Receive("item_knife_02", "Item", 2);
}

void Manager02::GetBasket() {
    SetActive(st02_basket, false);
    Receive("item_basket_01", "Item", 4);
}

void Manager02::GetWood() {
    SetActive(st02_wood, false);
    Receive("item_wood_01", "Item", 6);
}

// Called at the end of CutWood and not by a tap; the cased knife and the driftwood are both used
// up for the handle.
void Manager02::GetWood2() {
    ItemUse("item_knife_02");
    ItemUse("item_wood_01");
    Receive("item_wood_02", "Item", 8);
}

// One tap gives two items. Only the pliers go through Receive with a text, so the pair is
// announced once.
void Manager02::GetItems() {
    SetActive(st02_items, false);
    ItemGet("item_hammer_01", false);
    Receive("item_penchi_01", "Item", 10, "St02_Items");
}

// Swaps item_hammer_01 for item_hammer_02, which is the one the Up_Arm_01 row asks for. The plain
// hammer cannot mend the arm.
void Manager02::GetNail() {
    SetActive(st02_nail, false);
    ItemUse("item_hammer_01");
    Receive("item_hammer_02", "Item", 12);
}

void Manager02::GetMagicHand() {
    Prefs::Set(PrefKeys::ITEM_ARM, "get");
    for (GameObject* m : st02_magichand) SetActive(m, false);
    Receive("item_arm_01", "Item", 14);
}

// The key is cleared along with the item because it stands for the unmended arm; left at "get", it
// would hand out item_arm_01 at a later start.
void Manager02::GetMagicHand2() {
    Prefs::Set(PrefKeys::ITEM_ARM, "");
    ItemUse("item_hammer_02");
    ItemUse("item_arm_01");
    Receive("item_arm_02", "Item", 16);
}

void Manager02::GetFruits() {
    for (GameObject* f : st02_fruits) SetActive(f, false);
    Receive("item_fruits_01", "Item", 18);
}

// The fruit counts as food only here, once washed; GetFruits leaves get_cnt alone. The unwashed
// fruit is used up, so its waterfall row cannot match again and raise the count twice.
void Manager02::GetFruits2() {
    ++get_cnt;
    ItemUse("item_fruits_01");
    Receive("item_fruits_02", "Item", 20);
}

// Hiding the sandwich keeps this from running a second time, so get_cnt gains exactly one from it.
void Manager02::GetBLT() {
    ++get_cnt;
    SetActive(st02_blt, false);
    ItemUse("item_basket_01");
    Receive("item_blt_01", "Item", 22);
}

// Knife on wood and wood on knife lead to the same routine. Neither item is used up yet, since
// GetWood2 does that when the cutting ends.
void Manager02::UseKnife() {
    StartRoutine(CutWood(), "CutWood");
}

void Manager02::UseWood() {
    StartRoutine(CutWood(), "CutWood");
}

// The handle leaves the inventory before the hammering starts, unlike the wood or the hammer,
// which are kept until their routine is over.
void Manager02::UseWood02() {
    ItemUse("item_wood_02");
    StartRoutine(HandleSet(), "HandleSet");
}

void Manager02::UsePenchi() {
    ItemUse("item_penchi_01");
    StartRoutine(CutWire(), "CutWire");
}

void Manager02::UseHammer() {
    StartRoutine(RepairMagicHand(), "RepairMagicHand");
}

void Manager02::UseMagicHand() {
    ItemUse("item_arm_02");
    StartRoutine(FallFruits(), "FallFruits");
}

void Manager02::UseFruits() {
    // Replaces the waterfall's common line that the base has just shown.
    GetFruits2();
}

void Manager02::UseItems() {
    const bool food_selected = Selected("item_fruits_02") || Selected("item_blt_01");
    if (get_cnt == 2 && food_selected) {
        ItemUse("item_fruits_02");
        ItemUse("item_blt_01");
        StartRoutine(ClearEvent(), "ClearEvent");
    } else if (get_cnt == 1 && food_selected) {
        TextShow("Stage", 14);
    } else if (Holds(*this, "item_fruits_01") &&
               (Selected("item_fruits_01") || Selected("item_blt_01"))) {
        TextShow("Stage", 16);
    } else {
        // The arm stays raised while the line is read, until BackBtnAction hides it.
        SetFace("000N");
        ShowArm(ARM_SHOWING, true);
        TextShow("Stage", 0);
    }
}

// --- Timed routines ---------------------------------------------------------------------------

Routine Manager02::IntroEvent01() {
    EventMode(true);
    co_await WaitSeconds(1);
    PlaySound("hungry_01");
    co_await WaitSeconds(0.5);
    EventMode(false);
    SetFace("100N");
    TextShow("Intro_01", 10);
}

// The showing arm is left up on purpose for the text that follows; the back button lowers it.
Routine Manager02::IntroEvent02() {
    EventMode(true);
    SetFace("000N");
    co_await WaitSeconds(1);
    // She draws with the pencil in hand before she holds the page up.
    SetFace("100N");
    ShowArm(ARM_DRAWING, true);
    PlaySound("pen_01");
    co_await WaitSeconds(2);
    SetFace("000N");
    ShowArm(ARM_DRAWING, false);
    ShowArm(ARM_SHOWING, true);
    co_await WaitSeconds(1);
    EventMode(false);
    TextShow("Intro_02", 0);
}

Routine Manager02::CutWood() {
    EventMode(true);
    // Cleared before the wait, because the knife is spent from this moment and GiveStartItems must
    // not hand it out again.
    Prefs::Set(PrefKeys::ITEM_KNIFE2, "");
    PlaySound("knife_01");
    co_await WaitSeconds(1);
    EventMode(false);
    GetWood2();
}

// Three blows one second apart drive the handle in through three pictures: loose, half in and
// fixed. Only after the third second does the lock disappear and the right door accept taps, so
// the cupboard cannot be opened under the hammer.
Routine Manager02::HandleSet() {
    EventMode(true);
    GameObject* loose = st02_set_handle.size() > 0 ? st02_set_handle[0] : nullptr;
    GameObject* half = st02_set_handle.size() > 1 ? st02_set_handle[1] : nullptr;
    PlaySound("hammer_01");
    if (loose) {
        // The loose handle's object is tapped before anything is seen on it, so its sprite is
        // switched on here instead of the whole object. The collider goes off to keep the spot
        // from taking a second handle.
        if (auto* sprite = loose->GetComponent<platform::SpriteRenderer>()) sprite->enabled = true;
        SetCollider(loose, false);
    }
    co_await WaitSeconds(1);
    PlaySound("hammer_01");
    SetActive(loose, false);
    SetActive(half, true);
    co_await WaitSeconds(1);
    PlaySound("hammer_01");
    SetActive(half, false);
    SetActive(sc01_set_handle, true);
    co_await WaitSeconds(1);
    SetActive(sc01_shelflock, false);
    if (up_screen && up_screen->sc01_right_open.size() > 1)
        SetCollider(up_screen->sc01_right_open[1], true);
    EventMode(false);
    for (GameObject* h : sc01_handle) SetActive(h, true);
    // The shelf's close-up is closed and shown again so that the text appears over the repaired
    // cupboard.
    UpscreenClose();
    UpscreenShow("Sc01_BookShelf", "upscreen");
    TextShow("Stage", 4);
}

Routine Manager02::CutWire() {
    EventMode(true);
    PlaySound("cut_01");
    co_await WaitSeconds(2);
    EventMode(false);
    // The wire is removed only after the two seconds of cutting, and the collider that lets the
    // box open is switched on in the same step.
    for (GameObject* w : st02_wire) SetActive(w, false);
    if (up_screen && up_screen->sc01_box_open.size() > 1)
        SetCollider(up_screen->sc01_box_open[1], true);
    TextShow("Stage", 6);
}

Routine Manager02::RepairMagicHand() {
    EventMode(true);
    PlaySound("hammer_02");
    co_await WaitSeconds(2);
    EventMode(false);
    GetMagicHand2();
}

Routine Manager02::FallFruits() {
    EventMode(true);
    GameObject* hanging = st02_fruits.size() > 0 ? st02_fruits[0] : nullptr;
    GameObject* fallen = st02_fruits.size() > 1 ? st02_fruits[1] : nullptr;
    SetCollider(hanging, false);
    // Both tweens play forward, so which fruit fades out and which appears rests on the values set
    // on each tween, not on this loop.
    for (GameObject* f : {hanging, fallen})
        if (f)
            if (auto* fade = f->GetComponent<platform::TweenAlpha>()) fade->PlayForward();
    co_await WaitSeconds(0.5);
    PlaySound("gasa_02");
    co_await WaitSeconds(1.5);
    EventMode(false);
    UpscreenShow("TextUp", "upscreen");
    TextShow("Stage", 12);
    // The fallen fruit takes taps only after the full two seconds of the fall; until then it
    // cannot be collected.
    SetCollider(fallen, true);
}

// Waits for the unlocking display first, then takes the pad away and lets entry 1 of the lid pair
// take taps, which makes the basket openable for good.
Routine Manager02::OpenLockBasket() {
    co_await ShowUnlocked("item_basket_01");
    SetActive(st02_input_obj, false);
    if (st02_basket_open.size() > 1) SetCollider(st02_basket_open[1], true);
}

// Each bite lasts half a second, so a count of 3 takes 1.5 seconds. The face ends on the second
// picture, ready for the next step; a count of 0 changes nothing.
Routine Manager02::EatMouth(int cnt) {
    for (int i = 0; i < cnt; ++i) {
        SetFace("1N00");
        co_await WaitSeconds(0.25);
        SetFace("1N0N");
        co_await WaitSeconds(0.25);
    }
}

Routine Manager02::ClearEvent() {
    clear_flg = 1;
    SetCollider(sc00_up_chara, false);
    co_await ClearBarsOut();

    EventMode(true);
    GameObject* fruit = st02_eat_food.size() > 0 ? st02_eat_food[0] : nullptr;
    GameObject* sandwich = st02_eat_food.size() > 1 ? st02_eat_food[1] : nullptr;
    SetFace("1N0N");
    ShowArm(ARM_EATING, true);
    SetActive(fruit, true);
    co_await WaitSeconds(0.5);
    co_await EatMouth(3);
    co_await WaitSeconds(0.25);
    SetActive(fruit, false);
    ShowArm(ARM_EATING, false);
    co_await WaitSeconds(0.5);
    ShowArm(ARM_EATING, true);
    SetActive(sandwich, true);
    co_await WaitSeconds(0.5);
    co_await EatMouth(2);
    co_await WaitSeconds(0.25);
    EventMode(false);
    co_await ClearBottomBarIn();
    TextShow("Clear", 0);
    SetCollider(sc00_up_chara, false);
}

}  // namespace game
