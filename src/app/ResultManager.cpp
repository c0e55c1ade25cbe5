/*
 * Plays the ending as one timed sequence. StageStart records the ending, hides both bars, starts
 * the music, brings the bottom bar back and waits for ResultShow. That routine switches the panel
 * on, fades the top cover away and adds the thanks, then the review, SNS and home objects. The
 * fixed waits add up to 4 s (1 + 1 + 2), with the fade on top.
 */
#include "app/ResultManager.h"

#include "game/framework/ItemManager.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Fade.h"
#include "game/framework/UI_Toolbar.h"
#include "game/framework/UpscreenManager.h"
#include "platform/scene/Engine.h"
#include "platform/services/AudioKit.h"
#include "storage/Prefs.h"

namespace app {

using platform::Routine;
using storage::PrefKeys;
using storage::Prefs;

ESCAPE_REGISTER_COMPONENT(ResultManager, game::GameManager) {
    type.Field("result_obj", &ResultManager::result_obj);
    type.Field("result_thanks", &ResultManager::result_thanks);
    type.Field("btn_home", &ResultManager::btn_home);
    type.Field("result_review", &ResultManager::result_review);
    type.Field("result_sns", &ResultManager::result_sns);
    type.Method("ResultClose", &ResultManager::ResultClose);
    type.Method("ReviewClose", &ResultManager::ReviewClose);
}

void ResultManager::StageAwake() {
    GameManager::StageAwake();
    TakeBarFades();
}

Routine ResultManager::StageStart() {
    // Stored first: a player who leaves before the panel is complete has still finished.
    Prefs::Set(PrefKeys::ENDING_FLG, "true");
    if (item) item->InitItem();
    if (up_screen) up_screen->InitUpscreen();
    game::UI_Toolbar* tool = ui ? ui->tool : nullptr;
    if (tool) {
        SetActive(tool->top.obj, false);
        SetActive(tool->bottom.obj, false);
    }
    co_await platform::WaitSeconds(1);
    GetEngine().Audio().PlayMusic(MUSIC);
    if (tool) SetActive(tool->bottom.obj, true);  // its fade stays at alpha 0
    ads_limiter = true;                           // no ad hooks in this scene
    co_await ResultShow();
}

Routine ResultManager::ResultShow() {
    // Written as the panel appears, separately from ENDING_FLG; both hold the text "true", not a
    // number.
    Prefs::Set(PrefKeys::CHECK_ENDING, "true");
    SetActive(result_obj, true);
    co_await platform::WaitSeconds(1);
    if (ui && ui->top_fade) co_await ui->top_fade->FadeOut(2, 1);
    SetActive(result_thanks, true);
    co_await platform::WaitSeconds(2);
    SetActive(result_review, true);
    SetActive(result_sns, true);
    SetActive(btn_home, true);
}

// Hides the panel object only; the stored ending marks stay.
void ResultManager::ResultClose() {
    SetActive(result_obj, false);
}

// Leaves result_obj and btn_home alone, so closing the review part does not switch off the panel
// or the home button.
void ResultManager::ReviewClose() {
    SetActive(result_review, false);
    SetActive(result_thanks, false);
    SetActive(result_sns, false);
}

}  // namespace app
