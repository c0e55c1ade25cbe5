/*
 * Runs the opening as a chain of routines: StageStart uncovers the scene and starts Opening_01,
 * which shows the close-up, the first beat and the text. From then on the text drives the
 * pictures, as TapBtnAction turns a line's code into a ShowBeat call. The back button and Skip
 * both leave through BackBtnAction, where intro_flg lets the move to the stage start only once.
 */
#include "app/OpeningManager.h"

#include <algorithm>

#include "game/framework/ItemManager.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Fade.h"
#include "game/framework/UI_Toolbar.h"
#include "game/framework/UpscreenManager.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Tween.h"
#include "platform/services/AudioKit.h"
#include "storage/Prefs.h"

namespace app {

using platform::GameObject;
using platform::Routine;

ESCAPE_REGISTER_COMPONENT(OpeningManager, game::GameManager) {
    type.Method("Opening_01", &OpeningManager::Opening_01);
    type.Method("Skip", &OpeningManager::Skip);
}

void OpeningManager::StageAwake() {
    GameManager::StageAwake();
    TakeBarFades();
    game::UI_Toolbar* tool = ui ? ui->tool : nullptr;
    // No items or menus in the story's opening: only the bottom bar is used.
    if (tool) SetActive(tool->top.obj, false);
}

Routine OpeningManager::StageStart() {
    if (item) item->InitItem();
    if (up_screen) up_screen->InitUpscreen();
    co_await platform::WaitSeconds(1);
    GetEngine().Audio().PlayMusic("opening");
    co_await Uncover(2);
    if (ui && ui->tool) SetActive(ui->tool->bottom.obj, true);
    ads_limiter = true;  // no ad hooks in this scene
    // OPENING_SEEN is written by BackBtnAction, so the button stays hidden until the opening has
    // been left once.
    SetActive(btn_skip, storage::Prefs::Get(storage::PrefKeys::OPENING_SEEN) == 1);
    StartRoutine(Opening_01(), "Opening_01");
}

Routine OpeningManager::Opening_01() {
    if (ui && ui->mid_fade) {
        if (ui->mid_fade->tween) SetActive(ui->mid_fade->tween->game_object(), true);
        co_await ui->mid_fade->FadeOut(3, 1);
    }
    if (bottom_fade) co_await bottom_fade->FadeIn(0.01f, 0);
    UpscreenShow("TextUp", "upscreen");  // with its sound
    StartRoutine(ShowBeat(0), "ShowBeat");
    TextShow(TEXT_EVENT, 0);
}

// Matches the code against object names; one that names no picture starts nothing.
void OpeningManager::TapBtnAction() {
    const std::string code = TextGimmic();
    if (code.empty()) return;
    for (size_t i = 0; i < opening_beats.size(); ++i)
        if (opening_beats[i] && opening_beats[i]->Name() == code)
            StartRoutine(ShowBeat(static_cast<int>(i)), "ShowBeat");
}

Routine OpeningManager::ShowBeat(int num) {
    if (num < 0 || static_cast<size_t>(num) >= opening_beats.size()) co_return;
    GameObject* picture = opening_beats[static_cast<size_t>(num)];
    if (!picture) co_return;
    // Set before the fade, so Beat() already gives the new number while the picture is still
    // coming in.
    beat = num;
    SetActive(picture, true);
    float fade_seconds = 0;
    for (auto& c : picture->Components())
        if (auto* tween = dynamic_cast<platform::Tween*>(c.get())) {
            tween->PlayForward();
            tween->ResetToBeginning();
            // Only alpha tweens count towards the wait, since they decide when the pictures below
            // are covered. A fade with delay 0.5 and duration 1 gives 1.5, even if a movement runs
            // for 8.
            if (dynamic_cast<platform::TweenAlpha*>(tween))
                fade_seconds = std::max(fade_seconds, tween->delay + tween->duration);
        }
    co_await platform::WaitSeconds(fade_seconds);
    // Covered now; a later beat may already be fading in over this one.
    for (int i = 0; i < num; ++i) SetActive(opening_beats[static_cast<size_t>(i)], false);
}

void OpeningManager::Skip() {
    // Checked here too, so a late press makes no sound. The flag is left for BackBtnAction to set,
    // which would otherwise return at once.
    if (intro_flg != 0) return;
    PlaySound("btn_start");
    SetActive(btn_skip, false);
    BackBtnAction();
}

void OpeningManager::BackBtnAction() {
    if (intro_flg != 0) return;
    intro_flg = 1;
    SetActive(btn_skip, false);
    storage::Prefs::Set(storage::PrefKeys::OPENING_SEEN, 1);
    platform::Log::Info(std::string("opening: on to ") + FIRST_STAGE);
    GetEngine().Audio().StopMusic(2);
    game::UI_Fade* cover = ui ? ui->top_fade : nullptr;
    // Without a top fade an empty routine takes its place, and the move is started all the same.
    StartRoutine(SceneMove(FIRST_STAGE, cover ? cover->FadeIn(2, 0) : Routine()), "SceneMove");
}

}  // namespace app
