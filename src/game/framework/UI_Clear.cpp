/*
 * Runs the stage clear panel from its hidden start to its fade-out, and records the clear. Init
 * makes the background and button transparent, ClearShow fades them in one after the other, and
 * ClearHide_A fades the button and switches the panel off. StageSave and ServerSend are separate
 * steps that take the stage number from the GameManager.
 */
#include "game/framework/UI_Clear.h"

#include "game/framework/GameManager.h"
#include "game/framework/StageProgress.h"
#include "net/DataTransmission.h"
#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/Engine.h"
#include "platform/services/AudioKit.h"
#include "storage/Prefs.h"

namespace game {

using platform::Routine;
using storage::PrefKeys;
using storage::Prefs;

ESCAPE_REGISTER_COMPONENT(UI_Clear, platform::Component) {
    type.Field("obj", &UI_Clear::obj);
    type.Field("bases", &UI_Clear::bases);
    type.Field("btn_clear", &UI_Clear::btn_clear);
    type.Method("StageSave", &UI_Clear::StageSave);
}

namespace {
// -1 stands for no GameManager.
int StageNum() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->stage_num : -1;
}
}  // namespace

platform::TweenAlpha* UI_Clear::TweenOf(platform::UISprite* sprite) const {
    return sprite ? sprite->game_object()->GetComponent<platform::TweenAlpha>() : nullptr;
}

void UI_Clear::SetButtonCollider(bool enabled) {
    if (!btn_clear) return;
    if (auto* col = btn_clear->game_object()->GetComponent<platform::BoxCollider2D>())
        col->enabled = enabled;
}

// The collider goes off together with the alpha, so the invisible button takes no taps until
// ClearShow ends.
void UI_Clear::Init() {
    if (bases) bases->color = {0, 0, 0, 0};
    if (btn_clear) btn_clear->color = {1, 1, 1, 0};
    SetButtonCollider(false);
}

Routine UI_Clear::ClearShow(float /*time*/) {
    if (obj) obj->SetActive(true);
    if (auto* tween = TweenOf(bases)) {
        tween->PlayForward();
        // The wait lasts as long as the tween just started, so the button begins only after the
        // background is done; without a tween there is no wait.
        co_await platform::WaitSeconds(tween->duration);
    }
    auto* button_tween = TweenOf(btn_clear);
    if (button_tween) button_tween->PlayForward();
    GetEngine().Audio().Play("stage_clear");
    if (button_tween) co_await platform::WaitSeconds(button_tween->duration);
    SetButtonCollider(true);
}

// Exactly -1 asks for a random time; other values come back unchanged. The bounds are put in order
// first: stored values 0.8 and 0.3 give a time between 0.3 and 0.8.
float UI_Clear::HideTime(float time) const {
    if (time != -1) return time;
    float lo = Prefs::Get(PrefKeys::FADE_MIN);
    float hi = Prefs::Get(PrefKeys::FADE_MAX);
    if (hi < lo) std::swap(lo, hi);
    return GetEngine().Rng().Range(lo, hi);
}

Routine UI_Clear::ClearHide_A(float time) {
    time = HideTime(time);
    if (auto* tween = TweenOf(btn_clear)) {
        tween->from = 1;
        tween->to = 0;
        tween->duration = time;
        tween->ResetToBeginning();
        tween->PlayForward();
    }
    // The wait does not depend on the tween, so a panel whose button has none still disappears
    // after `time`.
    co_await platform::WaitSeconds(time);
    if (obj) obj->SetActive(false);
}

void UI_Clear::StageSave() {
    int n = StageNum();
    Prefs::Set(PrefKeys::ClearStage(n), "Clear");
    Prefs::Set(PrefKeys::LAST_STAGE, n);
    StageProgress::StageCleared();  // a cleared stage has nothing left to continue
}

// Completes one frame after the logging routine has finished, so a caller awaiting it also waits
// for the send.
Routine UI_Clear::ServerSend() {
    std::vector<net::PostData> values;
    values.emplace_back("clearstage", static_cast<std::int32_t>(StageNum()));
    co_await net::DataTransmission::LogToServer(std::move(values));
    co_await platform::NextFrame();
}

}  // namespace game
