/*
 * Drives one alpha tween as a cover, with FadeIn, FadeOut and Init setting its range through Run
 * and the fades switching the collider on its object.
 */
#include "game/framework/UI_Fade.h"

#include "platform/scene/BoxCollider2D.h"

namespace game {

using platform::Routine;

ESCAPE_REGISTER_COMPONENT(UI_Fade, platform::Component) {
    type.Field("tween", &UI_Fade::tween);
    type.Method("Init", &UI_Fade::Init);
}

void UI_Fade::Run(float from, float to, float duration) {
    if (!tween) return;
    tween->from = from;
    tween->to = to;
    tween->duration = duration;
    tween->ResetToBeginning();
    tween->PlayForward();
}

void UI_Fade::SetCollider(bool enabled) {
    if (!tween) return;
    if (auto* col = tween->game_object()->GetComponent<platform::BoxCollider2D>())
        col->enabled = enabled;
}

void UI_Fade::Init(float alpha) {
    Run(0, alpha, 0.001f);
}

// With `alpha` 0.4 the cover goes from 0.4 to 1. A missing tween skips the fade but not the wait,
// so the caller's timing holds.
Routine UI_Fade::FadeIn(float duration, float alpha) {
    SetCollider(true);
    Run(alpha, 1, duration);
    co_await platform::WaitSeconds(duration);
}

Routine UI_Fade::FadeOut(float duration, float alpha) {
    Run(alpha, 0, duration);
    co_await platform::WaitSeconds(duration);
    SetCollider(false);
}

}  // namespace game
