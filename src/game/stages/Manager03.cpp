/*
 * Runs the stage of the broken bird, which is found in two parts, joined, broken again, glued and
 * handed to the girl. Taps go through Gimmicks and the codes in text lines through LineGimmicks,
 * so the story alternates between a timed routine, its closing text and the code that starts the
 * next routine. The counter get_cnt tells which part came second, and use_mecha follows the bird
 * from the break to the girl waiting for it. BackBtnAction and LocationEvent advance these steps,
 * so the order in which they check the flags matters.
 */
#include "game/stages/Manager03.h"

#include "game/framework/ItemManager.h"
#include "game/framework/ScreenManager.h"
#include "game/framework/UpscreenManager.h"
#include "game/stages/Sc00_CharaSet.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Tween.h"
#include "platform/services/AudioKit.h"

namespace game {

using platform::GameObject;
using platform::Routine;
using platform::WaitSeconds;

// The strings are what the scene binds its pad buttons to and have to stay in step with it.
ESCAPE_REGISTER_COMPONENT(Manager03, GirlStage) {
    type.Method("InputAction01", &Manager03::InputAction01);
    type.Method("InputCheck01", &Manager03::InputCheck01);
    type.Method("InputClear01", &Manager03::InputClear01);
    type.Method("InputFaild01", &Manager03::InputFaild01);
}

namespace {

// The girl's arm poses this stage shows: drawing, showing her drawing, pointing the way,
// asking for help.
constexpr size_t ARM_DRAWING = 1;
constexpr size_t ARM_SHOWING = 2;
constexpr size_t ARM_POINTING = 4;
constexpr size_t ARM_ASKING = 5;

// Gives null for an index past the end, so a scene list with fewer pictures does not lead to a
// read outside the vector.
GameObject* At(const std::vector<GameObject*>& list, size_t i) {
    return i < list.size() ? list[i] : nullptr;
}

// Null covers two cases, no object and an object without this tween; PlayAlpha and ResetAlpha then
// do nothing.
template <class T>
T* TweenOf(GameObject* obj) {
    return obj ? obj->GetComponent<T>() : nullptr;
}

void PlayAlpha(GameObject* obj, bool forward) {
    if (auto* fade = TweenOf<platform::TweenAlpha>(obj))
        forward ? fade->PlayForward() : fade->PlayReverse();
}

void ResetAlpha(GameObject* obj) {
    if (auto* fade = TweenOf<platform::TweenAlpha>(obj)) fade->ResetToBeginning();
}

}  // namespace

// --- Start and the player's taps --------------------------------------------------------------

std::optional<StageOpening> Manager03::Opening() const {
    StageOpening opening;
    opening.ambience = "bgs_forest";
    opening.closeup = "Sc00_Chara";
    opening.text = "Intro_01";
    return opening;
}

const GimmickTable<Manager03>& Manager03::Gimmicks() {
    // Glue on bird and bird on glue are both accepted, each in the close-up of the other item. The
    // ALWAYS row after each pair answers when the wrong item or none is selected.
    static const GimmickTable<Manager03> rows = {
        {"St03_Mecha_01", ALWAYS, &Manager03::GetMecha01},
        {"St03_Mecha_02", ALWAYS, &Manager03::GetMecha02},
        {"St03_Glue", ALWAYS, &Manager03::GetGlue},
        {"Up_Mecha_02", ItemSelected("item_glue_01"), &Manager03::UseGlue},
        {"Up_Mecha_02", ALWAYS, ShowLine("Stage", 6)},
        {"Up_Glue_01", ItemSelected("item_mecha_03"), &Manager03::UseMecha03},
        {"Up_Glue_01", ALWAYS, ShowLine("Stage", 8)},
        {"St03_Chara", ALWAYS, ShowCloseUpLine("TextUp", "Stage", 0)},
        {"Sc00_Up_Chara", ItemSelected("item_mecha_04"), &Manager03::UseMecha},
        {"Sc00_Up_Chara", ALWAYS, ShowLine("Stage", 2)},
        {"St03_Input", ALWAYS, &Manager03::TextClose},
        {"St03_Marks", ALWAYS, &Manager03::TextClose},
    };
    return rows;
}

const GimmickTable<Manager03>& Manager03::LineGimmicks() {
    // The codes are written in the text lines, so a code renamed here has to be renamed there. The
    // last three rows look the object up in Gimmicks again, which means the item conditions of a
    // real tap apply to them as well.
    static const GimmickTable<Manager03> rows = {
        {"intro_00", ALWAYS,
         [](Manager03& m) {
             m.SetFace("5N10");
             m.ShowEmo(true);
         }},
        {"intro_01", ALWAYS, Run(&Manager03::IntroEvent01, "IntroEvent01")},
        {"intro_02", ALWAYS,
         [](Manager03& m) {
             m.SetFace("0N0N");
             m.UpscreenChange("Sc00_Chara", "upscreen");
         }},
        {"intro_03", ALWAYS, Run(&Manager03::IntroEvent02, "IntroEvent02")},
        {"get_hint", ALWAYS, &Manager03::GetHint},
        {"set_parts_01", ALWAYS, Run(&Manager03::SetParts01, "SetParts01")},
        {"set_parts_02", ALWAYS, Run(&Manager03::SetParts02, "SetParts02")},
        {"broken", ALWAYS, Run(&Manager03::BrokenMecha, "BrokenMecha")},
        {"event_01", ALWAYS,
         [](Manager03& m) { m.StartRoutine(m.LocationFade(0, 0.6f, true), "LocationFade"); }},
        {"event_02", ALWAYS,
         [](Manager03& m) {
             m.SetFace("0N10");
             m.ShowEmo(true);
         }},
        {"event_03", ALWAYS,
         [](Manager03& m) {
             m.SetFace("2N21");
             m.ShowEmo(false);
         }},
        {"clear_01", ALWAYS,
         [](Manager03& m) {
             m.SetFace("0N22");
             if (m.sc00_chara) SetActive(m.sc00_chara->mecha, true);
             m.ShowEmo(false);
         }},
        // A line can act as a tap on these objects.
        {"Up_Glue_01", ALWAYS, [](Manager03& m) { RunGimmick(Gimmicks(), m, "Up_Glue_01"); }},
        {"Up_Mecha_02", ALWAYS, [](Manager03& m) { RunGimmick(Gimmicks(), m, "Up_Mecha_02"); }},
        {"St03_Input", ALWAYS, [](Manager03& m) { RunGimmick(Gimmicks(), m, "St03_Input"); }},
    };
    return rows;
}

// After the base has closed the text, the flags decide what comes next. The use_mecha step from 2
// to 3 must stand before the test for 3, so that the same press also gives her the waiting face
// and makes her tappable.
void Manager03::BackBtnAction() {
    GirlStage::BackBtnAction();
    if (Advance(intro_flg, 0, 1))
        SetActive(st03_arrow, true);
    else if (Advance(clear_flg, 1, 2))
        StartRoutine(StageClear(), "StageClear");
    // Her text about the broken bird closed: she is back under her tree, waiting for it mended.
    if (Advance(use_mecha, 2, 3)) {
        SetActive(At(chara_00, 4), false);
        SetCollider(At(chara_00, 5), true);
        // Entries 1 and 3 were faded forward in IntroEvent01 and are put back to their start.
        // Entry 2 needs no reset, since that routine already played it back.
        ResetAlpha(At(chara_00, 1));
        ResetAlpha(At(chara_00, 3));
    }
    // Holds for later presses too, so she keeps her waiting face each time a close-up is left,
    // instead of the resting one.
    if (use_mecha == 3) {
        SetFace("2N21");
        SetCollider(sc00_up_chara, true);
    } else {
        SetFace("0N0N");
    }
    HideArms();
}

// Two visits carry the story: the first arrival at screen 3 after the intro starts the second
// intro text, and the arrival at screen 0 after the break opens her close-up. Before the break
// use_mecha is 0, so ordinary visits to screen 0 do nothing here.
void Manager03::LocationEvent(int screen_num) {
    GirlStage::LocationEvent(screen_num);
    if (screen_num == 3 && Advance(intro_flg, 1, 2)) {
        SetActive(st03_arrow, false);
        UpscreenShow("TextUp", "upscreen");
        TextShow("Intro_02", 0);
    }
    if (screen_num == 0 && Advance(use_mecha, 1, 2)) {
        // Brought here from the broken bird's close-up: hers takes its place, not over it.
        if (UpscreenOpen()) UpscreenClose();
        UpscreenShow("Sc00_Chara", "upscreen");
        TextShow("Event_01", 0);
    }
}

// --- Items ------------------------------------------------------------------------------------

void Manager03::TakePart(const std::vector<GameObject*>& pictures, const char* item_name,
                         const char* first_text) {
    // Counted before the text is chosen. If part 02 is taken first, get_cnt becomes 1 and
    // "Item_02" is shown; part 01 then makes it 2 and brings "Item_03", whichever part came last.
    ++get_cnt;
    for (GameObject* p : pictures) SetActive(p, false);
    Receive(item_name, get_cnt == 2 ? "Item_03" : first_text, 0);
}

// The test for get_cnt == 1 has to run before TakePart raises the counter; afterwards it would be
// true for the first part taken and false for the second. The size check keeps the two assignments
// inside both lists, and SetParts01 later works on whatever entries 0 and 1 then hold.
void Manager03::GetMecha01() {
    // Fitted in the close-up of the piece taken last: the body's own when it comes second.
    if (get_cnt == 1 && st03_parts.size() >= 2 && st03_parts_01.size() >= 2) {
        st03_parts[0] = st03_parts_01[0];
        st03_parts[1] = st03_parts_01[1];
    }
    TakePart(st03_mecha_01, "item_mecha_01", "Item_01");
}

void Manager03::GetMecha02() {
    TakePart(st03_mecha_02, "item_mecha_02", "Item_02");
}

// Runs at the end of RepairMecha, so the glue and the broken bird stay in the inventory until the
// repair is done.
void Manager03::GetMecha04() {
    ItemUse("item_mecha_03");
    ItemUse("item_glue_01");
    Receive("item_mecha_04", "Item", 2);
}

void Manager03::GetGlue() {
    SetActive(st03_glue, false);
    Receive("item_glue_01", "Item", 0);
}

// Started by a text line, so the tap that turned the line is still sounding; it is cut off before
// the item is given. The open close-up is exchanged for the hint's.
void Manager03::GetHint() {
    GetEngine().Audio().Stop("btn_tap");
    ItemGet("item_hint_01", true);
    UpscreenChange("item_hint_01", "item");
}

void Manager03::UseMecha() {
    ItemUse("item_mecha_04");
    StartRoutine(ClearEvent(), "ClearEvent");
}

void Manager03::UseGlue() {
    StartRoutine(RepairMecha(), "RepairMecha");
}

void Manager03::UseMecha03() {
    StartRoutine(RepairMecha(), "RepairMecha");
}

// --- Timed routines ---------------------------------------------------------------------------

Routine Manager03::IntroEvent01() {
    EventMode(true);
    SetFace("5N01");
    ShowEmo(false);
    ShowArm(ARM_ASKING, true);
    co_await WaitSeconds(1.5);
    ShowArm(ARM_POINTING, true);
    ShowArm(ARM_ASKING, false);
    co_await WaitSeconds(2);
    UpscreenClose();  // event mode stays on while she goes
    ShowArm(ARM_POINTING, false);
    co_await WaitSeconds(0.5);
    PlaySound("gasa_01");
    // Entries 1 and 2 fade together; two seconds later entry 2 is played back while entry 3 fades,
    // which moves her along the path. BackBtnAction later resets 1 and 3.
    PlayAlpha(At(chara_00, 1), true);
    PlayAlpha(At(chara_00, 2), true);
    co_await WaitSeconds(2);
    PlaySound("gasa_01");
    PlayAlpha(At(chara_00, 2), false);
    PlayAlpha(At(chara_00, 3), true);
    co_await WaitSeconds(2);
    EventMode(false);
    UpscreenShow("TextUp", "upscreen");
    TextShow("Intro_01", 10);
}

Routine Manager03::IntroEvent02() {
    EventMode(true);
    ShowArm(ARM_DRAWING, true);
    SetFace("1N0N");
    PlaySound("pen_01");
    co_await WaitSeconds(2);
    SetFace("0N0N");
    ShowArm(ARM_DRAWING, false);
    ShowArm(ARM_SHOWING, true);
    co_await WaitSeconds(1);
    EventMode(false);
    TextShow("Intro_01", 20);
}

// Swaps entry 0 for entry 1, which GetMecha01 may have replaced with the pictures of the other
// close-up.
Routine Manager03::SetParts01() {
    EventMode(true);
    co_await WaitSeconds(1);
    PlaySound("set_01");
    SetActive(At(st03_parts, 0), false);
    SetActive(At(st03_parts, 1), true);
    co_await WaitSeconds(1);
    EventMode(false);
    TextShow("Item_01", 10);
}

Routine Manager03::SetParts02() {
    EventMode(true);
    UpscreenClose();
    co_await WaitSeconds(0.5);
    PlaySound("set_01");
    co_await WaitSeconds(1.5);
    EventMode(false);
    UpscreenShow("item_mecha_03", "upscreen");
    TextShow("Item_03", 10);
}

// Sets use_mecha to 1 before the first wait, so the coming visit to screen 0 is recognised as the
// one after the break. The two parts are exchanged for the single item_mecha_03, which the glue
// row asks for.
Routine Manager03::BrokenMecha() {
    use_mecha = 1;
    EventMode(true);
    co_await WaitSeconds(0.5);
    PlaySound("break_01");
    SetActive(At(st03_parts, 2), false);
    SetActive(At(st03_parts, 3), false);
    SetActive(At(st03_parts, 4), true);
    SetActive(At(st03_parts, 5), true);
    co_await WaitSeconds(1.5);
    EventMode(false);
    ItemUse("item_mecha_01");
    ItemUse("item_mecha_02");
    ItemGet("item_mecha_03", false);
    TextShow("Item_03", 20);
}

Routine Manager03::RepairMecha() {
    EventMode(true);
    co_await WaitSeconds(1);
    PlaySound("repair_01");
    co_await WaitSeconds(0.5);
    PlaySound("repair_01");
    co_await WaitSeconds(1.5);
    EventMode(false);
    GetMecha04();
}

// Once the unlocking display is over, both pad objects are removed together, and entry 1 of the
// drawer pair starts to take taps.
Routine Manager03::OpenLockDrawer() {
    co_await ShowUnlocked("Sc03_Desk");
    SetActive(st03_input_obj, false);
    SetActive(st03_input_room, false);
    if (up_screen) SetCollider(At(up_screen->sc03_drawer_open, 1), true);
}

// Her collider goes off first so that she cannot be tapped while the bars move. With clear_flg at
// 1, closing the "Clear" text lets BackBtnAction start StageClear.
Routine Manager03::ClearEvent() {
    clear_flg = 1;
    SetCollider(sc00_up_chara, false);
    co_await ClearBarsOut();
    co_await ClearBottomBarIn();
    SetFace("5N10");
    ShowEmo(true);
    TextShow("Clear", 0);
}

}  // namespace game
