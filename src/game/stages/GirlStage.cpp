/*
 * Gives the stages their common handling of the girl and of the screen around an event. The
 * helpers act on sc00_chara and do nothing while it is unbound. The coroutines take the screen or
 * lock the bars first, wait, and then hand control back for the text that follows.
 */
#include "game/stages/GirlStage.h"

#include "game/framework/BtnManager.h"
#include "game/framework/UI_Fade.h"
#include "game/stages/PadRoutines.h"
#include "game/stages/Sc00_CharaSet.h"

namespace game {

using platform::GameObject;
using platform::Routine;

ESCAPE_REGISTER_COMPONENT(GirlStage, GameManager) {}

void GirlStage::TapBtnAction() {
    GameManager::TapBtnAction();
    // A gimmick without a face code leaves the present face as it is.
    if (auto face = Sc00_CharaSet::FaceCodeOf(TextGimmic())) SetFace(*face);
}

void GirlStage::FaceChange(SelectCharacter chara, std::string face_num) {
    if (chara == SelectCharacter::Girl) SetFace(face_num);
}

void GirlStage::SetFace(const std::string& face_num) {
    if (sc00_chara) sc00_chara->FaceChange(face_num);
}

void GirlStage::ShowArm(size_t pose, bool shown) {
    // A pose index past the end of the arm list is ignored.
    if (sc00_chara && pose < sc00_chara->arm.size()) SetActive(sc00_chara->arm[pose], shown);
}

void GirlStage::HideArms() {
    if (sc00_chara)
        for (GameObject* pose : sc00_chara->arm) SetActive(pose, false);
}

void GirlStage::ShowEmo(bool shown) {
    if (sc00_chara) SetActive(sc00_chara->emo, shown);
}

void GirlStage::Receive(const std::string& item_name, const std::string& text_name, int text_line,
                        const std::string& closeup) {
    ItemGet(item_name, true);
    UpscreenClose();
    UpscreenShow(closeup.empty() ? item_name : closeup, "item");
    TextShow(text_name, text_line);
}

Routine GirlStage::ShowUnlocked(std::string closeup) {
    EventMode(true);
    PlaySound("unlock_01");
    co_await platform::WaitSeconds(1);
    EventMode(false);
    UpscreenClose();
    UpscreenShow(closeup, "upscreen");
    TextShow("Common_01", 2);
}

Routine GirlStage::ClearBarsOut() {
    PadRoutines::LockToolbars(btn, true);
    ScreenActive(false);
    platform::RoutineHandle top, bottom;
    // Both fades are started before either is awaited, so they run side by side and take about 1.5
    // seconds, not 3.
    if (top_fade) top = top_fade->StartRoutine(top_fade->FadeOut(CLEAR_FADE_SECONDS, 1), "FadeOut");
    if (bottom_fade)
        bottom = bottom_fade->StartRoutine(bottom_fade->FadeOut(CLEAR_FADE_SECONDS, 1), "FadeOut");
    co_await top;
    co_await bottom;
}

Routine GirlStage::ClearBottomBarIn() {
    if (bottom_fade) co_await bottom_fade->FadeIn(0.01f, 0);
    // Frees just the bottom bar, although ClearBarsOut locked both.
    if (btn) btn->bottom_limiter = false;
}

}  // namespace game
