/*
 * Drives this stage from the intro through its item puzzles to the clear. Taps and text-line codes
 * arrive through two gimmick tables, whose rows call the item methods or start timed routines.
 * Progress is kept in a few counters: intro_flg runs from 0 to 4, clear_flg from 0 to 3, get_pen
 * is 1 for the blunt pen and 2 for the sharpened one, and get_book marks the sketchbook. Back
 * presses and arrivals at location 0 move the flags on, each step expecting the value left by the
 * one before. The dial pad reports back through the Input methods.
 */
#include "game/stages/Manager01.h"

#include "game/framework/ItemManager.h"
#include "game/framework/ScreenManager.h"
#include "game/framework/UpscreenManager.h"
#include "game/stages/DialPad.h"
#include "game/stages/PadRoutines.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SpriteRenderer.h"
#include "platform/scene/Tween.h"
#include "platform/services/AudioKit.h"
#include "storage/PrefKeys.h"
#include "storage/Prefs.h"

namespace game {

using platform::GameObject;
using platform::Routine;
using platform::WaitSeconds;
using storage::PrefKeys;
using storage::Prefs;

ESCAPE_REGISTER_COMPONENT(Manager01, GirlStage) {
    type.Method("InputAction01", &Manager01::InputAction01);
    type.Method("InputClear01", &Manager01::InputClear01);
    type.Method("InputFaild01", &Manager01::InputFaild01);
}

// --- Start and the player's taps --------------------------------------------------------------

std::optional<StageOpening> Manager01::Opening() const {
    StageOpening opening;
    opening.closeup = "TextUp";
    opening.text = "Intro_01";
    return opening;
}

const GimmickTable<Manager01>& Manager01::Gimmicks() {
    static const GimmickTable<Manager01> rows = {
        {"St01_Block", ALWAYS, ShowCloseUpLine("TextUp", "Intro_02", 4)},
        {"St01_Chara", ALWAYS, Run(&Manager01::IntroEvent03, "IntroEvent03")},
        {"Sc00_Up_Chara", ALWAYS, &Manager01::UseItems},
        {"Sc01_BookShelf", [](const Manager01& m) { return m.check_shelf == 0; },
         [](Manager01& m) {
             // Makes the line a one-time remark: with check_shelf at 1 the row's condition no
             // longer holds.
             m.check_shelf = 1;
             m.TextShow("Stage", 14);
         }},
        {"St01_Gear", ALWAYS, &Manager01::GetGear},
        {"St01_Set_Gear", ALWAYS, &Manager01::UseGear},
        {"St01_Lever", ALWAYS, &Manager01::UseMachine},
        {"St01_Sharpener", ALWAYS, &Manager01::GetSharpener},
        {"St01_Knife", ALWAYS, &Manager01::GetKnife},
        // The case holds no knife of its own: it takes the loose one, once.
        {"St01_KnifeCase",
         [](const Manager01& m) { return !(m.item && m.item->ItemHaving("item_knife_01")); },
         ShowLine("Stage", 22)},
        {"St01_KnifeCase", ALWAYS, &Manager01::GetKnife2},
        {"St01_Pen", ALWAYS, &Manager01::GetPen},
        {"Up_Pen_01", ItemSelected("item_sharpener_01"), &Manager01::UseSharpener},
        {"Up_Sharpener_01", ItemSelected("item_pen_01"), &Manager01::UsePen},
        {"St01_MagicHand", ALWAYS, &Manager01::GetMagicHand},
        {"Up_Arm_01", ALWAYS, ShowLine("Stage", 20)},
        {"St01_Basket", ALWAYS, ShowCloseUpLine("item_basket_01", "Stage", 18)},
        {"St01_SketchBook", ALWAYS, ShowLine("Common_02", 6)},
        {"St01_Sketchbook_01", ALWAYS, [](Manager01& m) { m.TurnPage(1); }},
        {"St01_Sketchbook_02", ALWAYS, [](Manager01& m) { m.TurnPage(2); }},
        {"St01_Sketchbook_03", ALWAYS, [](Manager01& m) { m.TurnPage(0); }},
        {"St01_Input", ALWAYS, &Manager01::TextClose},
        {"St01_Wreck", ALWAYS, ShowCloseUpLine("TextUp", "Stage", 24)},
        {"St01_Tree", [](const Manager01& m) { return m.intro_flg < 3; },
         ShowCloseUpLine("TextUp", "Stage", 28)},
        {"St01_Tree", ALWAYS, ShowCloseUpLine("TextUp", "Stage", 30)},
        {"St01_Window", ALWAYS, ShowCloseUpLine("TextUp", "Stage", 32)},
        {"St01_Table", ALWAYS, ShowCloseUpLine("TextUp", "Stage", 34)},
        {"St01_Cabinet_Panel", ALWAYS, ShowLine("Stage", 36)},
        {"St01_Drawer_Locked", ALWAYS, ShowLine("Stage", 38)},
    };
    return rows;
}

const GimmickTable<Manager01>& Manager01::LineGimmicks() {
    // These codes come from text lines rather than from tapped objects, so the wording of a
    // passage decides when its event starts.
    static const GimmickTable<Manager01> rows = {
        {"intro_event0", ALWAYS,
         [](Manager01& m) {
             // Set here as well as in BackBtnAction, so a back press during the event no longer
             // finds 0 and does not start it a second time.
             m.intro_flg = 1;
             m.StartRoutine(m.IntroEvent01(), "IntroEvent01");
         }},
        {"intro_event1", ALWAYS, Run(&Manager01::IntroEvent03, "IntroEvent03")},
        {"intro_event", ALWAYS, Run(&Manager01::IntroEvent04, "IntroEvent04")},
        {"clear_01", ALWAYS,
         [](Manager01& m) {
             m.SetFace("3N02");
             m.ShowArm(0, true);
         }},
        {"clear_02", ALWAYS,
         [](Manager01& m) {
             m.SetFace("1N0N");
             m.ShowArm(0, false);
             m.ShowArm(1, true);
         }},
    };
    return rows;
}

void Manager01::BackBtnAction() {
    GirlStage::BackBtnAction();
    // At most one step is taken per press. From 3 to 4 ends the intro and opens the girl's
    // close-up to taps, which lead to UseItems; from 2 to 3 follows the clear text and starts
    // StageClear.
    if (Advance(intro_flg, 3, 4))
        SetCollider(sc00_up_chara, true);
    else if (Advance(intro_flg, 0, 1))
        StartRoutine(IntroEvent01(), "IntroEvent01");
    else if (Advance(clear_flg, 2, 3))
        StartRoutine(StageClear(), "StageClear");
    // Not tied to the step above: with the intro over, each back press returns her to this face.
    if (intro_flg == 4) SetFace("0N0N");
}

void Manager01::LocationEvent(int screen_num) {
    GirlStage::LocationEvent(screen_num);
    if (screen_num != 0) return;
    // Runs on the first arrival at location 0 after IntroEvent01 was started; the step to 2 keeps
    // later arrivals from repeating it.
    if (Advance(intro_flg, 1, 2)) {
        SetActive(st01_block, false);
        StartRoutine(IntroEvent02(), "IntroEvent02");
    }
    // Needs the sharpened pen and the book, in whichever order they were got. The step to 1 lets
    // the noise play once.
    if (get_pen == 2 && get_book == 1 && Advance(clear_flg, 0, 1))
        StartRoutine(ScreenNoise(), "ScreenNoise");
}

// --- Helpers ----------------------------------------------------------------------------------

void Manager01::ShowInstead(GameObject* room_obj, GameObject* later) {
    // Without a later picture the room keeps its present one, so nothing vanishes without a
    // replacement. Only the old object's renderer is turned off; the object itself stays active.
    if (!later) return;
    if (room_obj)
        if (auto* picture = room_obj->GetComponent<platform::SpriteRenderer>())
            picture->enabled = false;
    SetActive(later, true);
}

void Manager01::TurnPage(int num) {
    TextClose();
    StartRoutine(St01_SketchBookPage(num), "St01_SketchBookPage");
}

// --- Items ------------------------------------------------------------------------------------

void Manager01::GetGear() {
    for (GameObject* g : st01_gear) SetActive(g, false);
    Receive("item_gear_01", "Item", 0);
}

void Manager01::GetSharpener() {
    SetActive(st01_sharpener, false);
    Receive("item_sharpener_01", "Item", 2);
}

void Manager01::GetKnife() {
    // The knife, its cased form and the magic hand are also noted in Prefs, unlike the other items
    // here, whose pick-up leaves no such entry.
    Prefs::Set(PrefKeys::ITEM_KNIFE, "get");
    for (GameObject* k : st01_knife) SetActive(k, false);
    Receive("item_knife_01", "Item", 4);
}

void Manager01::GetKnife2() {
    // Trades the loose knife for the cased one: the first entry is emptied as the second is set,
    // so the two never both read "get" after this.
    Prefs::Set(PrefKeys::ITEM_KNIFE, "");
    Prefs::Set(PrefKeys::ITEM_KNIFE2, "get");
    ItemUse("item_knife_01");
    SetActive(st01_knifecase, false);
    Receive("item_knife_02", "Item", 6);
}

void Manager01::GetPen() {
    // 1 stands for the blunt pen. UseItems answers it with a hint, and GetPen2 raises it to 2
    // after the sharpening.
    get_pen = 1;
    SetActive(st01_pen, false);
    Receive("item_pen_01", "Item", 8);
}

void Manager01::GetPen2() {
    get_pen = 2;
    SetActive(st01_pen, false);
    Receive("item_pen_02", "Item", 10);
}

void Manager01::GetSketchbook() {
    // Reached from the page turn to page 2, not from a table row of its own.
    get_book = 1;
    for (GameObject* s : st01_sketchbook) SetActive(s, false);
    Receive("item_sketchbook_01", "Item", 12);
}

void Manager01::GetMagicHand() {
    Prefs::Set(PrefKeys::ITEM_ARM, "get");
    for (GameObject* m : st01_magichand) SetActive(m, false);
    Receive("item_arm_01", "Item", 14);
}

void Manager01::UseItems() {
    if (get_pen == 2 && get_book == 1 &&
        (Selected("item_pen_02") || Selected("item_sketchbook_01"))) {
        ItemUse("item_pen_02");
        ItemUse("item_sketchbook_01");
        StartRoutine(ClearEvent(), "ClearEvent");
    } else if (get_pen == 1 && get_book == 1 &&
               (Selected("item_pen_01") || Selected("item_sketchbook_01"))) {
        TextShow("Stage", 16);
    } else {
        SetFace("0N00");
        TextShow("Stage", 0);
    }
}

void Manager01::UseGear() {
    if (!Selected("item_gear_01")) {
        TextShow("Stage", 4);
        return;
    }
    ItemUse("item_gear_01");
    PlaySound("set_01");
    // This object stands for the empty place of the gear. UseMachine reads its active state as
    // "gear missing", so hiding it is what lets the lever work.
    SetActive(st01_set_gear, false);
    // The gear is shown twice, in the room and in the close-up, since each view has its own
    // object.
    if (screen) SetActive(screen->sc01_gear, true);
    if (up_screen && !up_screen->sc01_gear.empty()) SetActive(up_screen->sc01_gear[0], true);
    TextShow("Stage", 6);
}

void Manager01::UseSharpener() {
    // Both items go before the pause; the sharpened pen arrives at the end of SharpPen.
    ItemUse("item_sharpener_01");
    ItemUse("item_pen_01");
    StartRoutine(SharpPen(), "SharpPen");
}

void Manager01::UsePen() {
    // Pen on sharpener and sharpener on pen come to the same result.
    UseSharpener();
}

void Manager01::UseMachine() {
    // If st01_set_gear is unbound the gear counts as set and the machine runs.
    if (st01_set_gear && st01_set_gear->ActiveSelf()) {
        TextShow("Stage", 8);
        return;
    }
    TextClose();
    StartRoutine(MoveGear(), "MoveGear");
}

// --- Timed routines ---------------------------------------------------------------------------

Routine Manager01::IntroEvent01() {
    // The screen is taken for the length of the waits and given back before the text shows, a
    // pattern the other timed routines follow too.
    EventMode(true);
    co_await WaitSeconds(1);
    PlaySound("crash_01");
    if (screen)
        if (auto* shake = screen->game_object()->GetComponent<platform::TweenPosition>())
            shake->PlayForward();
    co_await WaitSeconds(2);
    EventMode(false);
    UpscreenShow("TextUp", "upscreen");
    TextShow("Intro_02", 0);
}

Routine Manager01::IntroEvent02() {
    EventMode(true);
    co_await WaitSeconds(1);
    EventMode(false);
    UpscreenShow("TextUp", "upscreen");
    TextShow("Intro_02", 10);
}

Routine Manager01::IntroEvent03() {
    EventMode(true);
    PlaySound("gasa_01");
    // Fades in entries 1 and 2 at most. Entry 0 is left out here and gets its collider below.
    for (size_t i = 1; i < chara_00.size() && i <= 2; ++i)
        if (chara_00[i])
            if (auto* fade = chara_00[i]->GetComponent<platform::TweenAlpha>()) fade->PlayForward();
    co_await WaitSeconds(2);
    EventMode(false);
    UpscreenShow("Sc00_Chara", "upscreen");
    TextShow("Intro_03", 0);
    // Taps pass from the stage's own figure to the shared one, so this event cannot be started
    // again from the old spot.
    if (!chara_00.empty()) SetCollider(chara_00[0], true);
    SetCollider(st01_chara, false);
    // Her shadow glimpsed under the tree has become her picture.
    if (st01_chara)
        if (auto* glimpse = st01_chara->GetComponent<platform::SpriteRenderer>())
            glimpse->enabled = false;
}

Routine Manager01::IntroEvent04() {
    intro_flg = 3;
    EventMode(true);
    co_await WaitSeconds(1);
    ShowEmo(true);
    SetFace("1N0N");
    co_await WaitSeconds(2);
    EventMode(false);
    ShowEmo(false);
    SetFace("0N0N");
    TextShow("Intro_03", 10);
}

Routine Manager01::MoveGear() {
    EventMode(true);
    SetActive(st01_lever, false);
    // The close-up holds two lever pictures, one for each position; both must be bound for the
    // swap.
    if (up_screen && up_screen->sc01_lever.size() > 1) {
        SetActive(up_screen->sc01_lever[0], true);
        SetActive(up_screen->sc01_lever[1], false);
    }
    PlaySound("lever_01");
    co_await WaitSeconds(1);
    PlaySound("gear_01");
    // The turning plays during the three-second wait below, before the room picture is exchanged.
    if (up_screen)
        for (GameObject* g : up_screen->sc01_gear)
            if (g)
                if (auto* turn = g->GetComponent<platform::TweenRotation>()) turn->PlayForward();
    co_await WaitSeconds(3);
    // The room's picture of the turned machine has all three gears and the lever down.
    ShowInstead(sc01_machine, sc01_machine_turned);
    // Hidden only when the turned picture is bound, because that picture already contains the
    // gear. Otherwise the room would lose it from view.
    if (screen && sc01_machine_turned) SetActive(screen->sc01_gear, false);
    EventMode(false);
    TextShow("Stage", 10);
}

Routine Manager01::SharpPen() {
    EventMode(true);
    PlaySound("sharpener_01");
    co_await WaitSeconds(2);
    EventMode(false);
    // Called after the screen is given back, so the pick-up's close-up and text come last.
    GetPen2();
}

// Turns to page num through a half-page picture, in two steps of a quarter second. Going back to
// page 0, the old page stays for the first step and the new one appears as the turn picture goes.
// Going forward, the new page is put up at once and the turn picture goes after the first step.
Routine Manager01::St01_SketchBookPage(int num) {
    // The twin of the shared sketchbook's page turn, on this stage's own book.
    PlaySound("paper_01");
    EventMode(true);
    // Turn picture 0 serves the move to page 1; pages 0 and 2 use picture 1.
    if (st01_page.size() > 1) SetActive(st01_page[num == 1 ? 0 : 1], true);
    if (num == 0) co_await WaitSeconds(0.25);
    for (GameObject* page : st01_sketchbook_obj) SetActive(page, false);
    if (num >= 0 && static_cast<size_t>(num) < st01_sketchbook_obj.size())
        SetActive(st01_sketchbook_obj[num], true);
    if (num == 0) {
        for (GameObject* turn : st01_page) SetActive(turn, false);
        co_await WaitSeconds(0.25);
    } else {
        co_await WaitSeconds(0.25);
        for (GameObject* turn : st01_page) SetActive(turn, false);
        co_await WaitSeconds(0.25);
    }
    EventMode(false);
    // Opening page 2 is what earns the book, after the turn has finished.
    if (num == 2) GetSketchbook();
}

Routine Manager01::ScreenNoise() {
    EventMode(true);
    co_await WaitSeconds(1);
    PlaySound("noise_01");
    // The noise picture is up for a fifth of a second; the pause after it sets the flash apart
    // from the text.
    SetActive(st01_noise, true);
    co_await WaitSeconds(0.2);
    SetActive(st01_noise, false);
    co_await WaitSeconds(0.9);
    EventMode(false);
    UpscreenShow("TextUp", "upscreen");
    TextShow("Stage", 12);
}

Routine Manager01::OpenLockDrawer() {
    // Awaited first, so the cabinet's close-up is already open when the pad goes and the drawer
    // takes its place.
    co_await ShowUnlocked("Sc01_Cabinet");
    SetActive(st01_input_obj, false);
    ShowInstead(sc01_cabinet, sc01_cabinet_unlocked);
    // Entry 1 of the drawer objects becomes tappable; a shorter list is left alone.
    if (up_screen && up_screen->sc01_drawer_open.size() > 1)
        SetCollider(up_screen->sc01_drawer_open[1], true);
}

Routine Manager01::ClearEvent() {
    // Set before the fades: the value 2 is what BackBtnAction waits for to start StageClear.
    clear_flg = 2;
    // Keeps a tap on her from reaching UseItems again while the bars fade.
    SetCollider(sc00_up_chara, false);
    co_await ClearBarsOut();
    co_await ClearBottomBarIn();
    // A passage's first line comes by TextShow, not by a tap, so its face is set here.
    SetFace("3N00");
    TextShow("Clear", 0);
    SetCollider(sc00_up_chara, false);
}

// --- Dial pad ---------------------------------------------------------------------------------

void Manager01::InputAction01(int num) {
    StartRoutine(InputEvent(num), "InputEvent");
}

Routine Manager01::InputEvent(int num) {
    // A number outside the key list, such as the reset key's 101 with a shorter list, gives a null
    // key; the number itself still goes on to the pad.
    GameObject* key = num >= 0 && static_cast<size_t>(num) < st01_btn_input.size()
                          ? st01_btn_input[static_cast<size_t>(num)]
                          : nullptr;
    co_await PadRoutines::PressKey(st01_btn_input, key, "input_01");
    // Solved meanwhile (a direct call): its keys stay locked and nothing more is entered.
    if (st01_input && st01_input->clear_flg) {
        for (GameObject* k : st01_btn_input) SetCollider(k, false);
        co_return;
    }
    // The toolbars stay locked until the pad answers, through InputFaild01 or InputClear01.
    PadRoutines::LockToolbars(btn, true);
    if (st01_input) st01_input->ToggleInput(num);
    invoke_check.Restart(*this, st01_input);
}

void Manager01::InputFaild01() {
    // Only the toolbars are freed; the dials keep their states, so the player goes on from the
    // present entry.
    PadRoutines::LockToolbars(btn, false);
}

void Manager01::InputClear01() {
    PadRoutines::LockToolbars(btn, false);
    // The pad disables the colliders of its own elements on a match; this list of keys belongs to
    // the stage and is closed here.
    for (GameObject* k : st01_btn_input) SetCollider(k, false);
    StartRoutine(OpenLockDrawer(), "OpenLockDrawer");
}

}  // namespace game
