/*
 * Opens the stage buttons according to the stored clears and turns a press into a scene move. A
 * press passes the checks in BtnStage, then possibly a question about the stage kept in progress,
 * and ends in StartStage, which begins the move and locks the buttons. Presses bound by name in a
 * scene go through BtnStageNamed into the same path.
 */
#include "app/SelectManager.h"

#include "game/framework/BtnManager.h"
#include "game/framework/ConfirmDialog.h"
#include "game/framework/StageProgress.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Fade.h"
#include "platform/core/StringUtil.h"
#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/Engine.h"
#include "platform/services/AudioKit.h"
#include "storage/Prefs.h"

namespace app {

using platform::GameObject;
using platform::Routine;
using storage::PrefKeys;
using storage::Prefs;

ESCAPE_REGISTER_COMPONENT(SelectManager, game::GameManager) {
    type.Method("SelectInit", &SelectManager::SelectInit);
    type.Method("BtnStage", &SelectManager::BtnStageNamed);
}

// "BtnStage03" gives "Stage03". A name without "BtnStage" is kept whole behind the prefix.
std::string SelectManager::StageMoveName(const std::string& button_name) {
    return "Stage" + platform::ReplaceAll(button_name, "BtnStage", "");
}

void SelectManager::StageAwake() {
    GameManager::StageAwake();
    SelectInit();
}

// Only switches objects on, so marks and buttons that should start hidden must be inactive in the
// scene. Stages are judged one by one: a stored clear of stage 3 opens stage 4 even when stage 2
// has none.
void SelectManager::SelectInit() {
    // Gives null where a scene lists fewer objects than there are stages, in place of a read past
    // the end.
    auto at = [](const std::vector<GameObject*>& list, size_t i) {
        return i < list.size() ? list[i] : nullptr;
    };
    SetActive(at(btn_stages, 0), true);
    for (int s = 1; s <= STAGE_COUNT; ++s) {
        size_t i = static_cast<size_t>(s - 1);
        if (!Prefs::Has(PrefKeys::ClearStage(s))) continue;
        SetActive(at(btn_clear, i), true);
        // The last stage has no successor. Clearing stage 6 (i = 5) opens entry 6, the seventh
        // button; stage 7 (i = 6) opens nothing.
        if (i <= 5) SetActive(at(btn_stages, i + 1), true);
    }
}

Routine SelectManager::StageStart() {
    co_await platform::NextFrame();
    GetEngine().Audio().PlayMusic("opening");
    co_await Uncover(2);
}

void SelectManager::BtnStage(GameObject* obj) {
    if (!obj || (btn && btn->system_limiter)) return;
    // A stage not yet made keeps the select as it is: its music, and every choice open.
    if (!SceneMoveTargetExists(StageMoveName(obj->Name()))) return;
    // The stage kept in progress is continued or given up only as the player says.
    const std::string chosen = StageMoveName(obj->Name());
    if (std::optional<std::string> kept = game::StageProgress::ContinuableStage()) {
        const std::string kept_stage = std::to_string(StageNumberOf(*kept));
        // Runs when the dialog is answered, not now, so `obj` and this manager must still exist
        // then. The kept progress is settled before the move starts.
        auto go = [this, obj](bool continuing) {
            if (continuing)
                game::StageProgress::RequestContinue();
            else
                game::StageProgress::Drop("the player chose to start another stage");
            StartStage(obj);
        };
        // For the same stage both answers lead into it, continued or anew. For another stage only
        // "Start" drops the progress; "Cancel" is given no action here, so the kept stage remains.
        if (*kept == chosen)
            game::ConfirmDialog::Show(
                "You are in the middle of stage " + kept_stage + ".", "Continue",
                [go] { go(true); }, "Start anew", [go] { go(false); });
        else
            game::ConfirmDialog::Show(
                "You are in the middle of stage " + kept_stage + ". Start stage " +
                    std::to_string(StageNumberOf(chosen)) + " instead? Stage " + kept_stage +
                    " will start from its beginning next time.",
                "Start", [go] { go(false); }, "Cancel");
        // The dialog's answer starts the move; going on here would start it without waiting.
        return;
    }
    StartStage(obj);
}

void SelectManager::StartStage(GameObject* obj) {
    platform::AudioKit& audio = GetEngine().Audio();
    audio.StopMusic(2);
    audio.Play("btn_start");
    game::UI_Fade* cover = ui ? ui->top_fade : nullptr;
    // The fade is handed to SceneMove as a routine; without a cover an empty one takes its place.
    StartRoutine(SceneMove(StageMoveName(obj->Name()), cover ? cover->FadeIn(2, 0) : Routine()),
                 "SceneMove");
    // A copy, so that adding the home button does not change `btn_stages`. With their colliders
    // off, the buttons take no second choice during the two-second fade.
    std::vector<GameObject*> buttons = btn_stages;
    buttons.push_back(btn_home);
    for (GameObject* b : buttons)
        if (b)
            if (auto* collider = b->GetComponent<platform::BoxCollider2D>())
                collider->enabled = false;
}

// Looks among its own buttons first and searches the engine by name only after that. If that
// search yields null, BtnStage ignores the press.
void SelectManager::BtnStageNamed(const std::string& button_name) {
    for (GameObject* b : btn_stages)
        if (b && b->Name() == button_name) return BtnStage(b);
    BtnStage(GetEngine().Find(button_name));
}

}  // namespace app
