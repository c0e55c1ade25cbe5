/*
 * Toggles a bound object for scene callbacks; hiding plays the button sound first, even when the
 * target is null, and a null target is otherwise ignored.
 */
#include "game/framework/UIButtonActive.h"

#include "platform/scene/Engine.h"
#include "platform/services/AudioKit.h"

namespace game {

// The bound names lead to the forms without a target, so a scene call by name acts on `button`.
ESCAPE_REGISTER_COMPONENT(UIButtonActive, platform::Component) {
    type.Field("button", &UIButtonActive::button);
    type.Method("Active", &UIButtonActive::ActiveButton);
    type.Method("InActive", &UIButtonActive::InActiveButton);
}

void UIButtonActive::Active(platform::GameObject* target) {
    if (target) target->SetActive(true);
}

void UIButtonActive::InActive(platform::GameObject* target) {
    GetEngine().Audio().Play("ボタン");
    if (target) target->SetActive(false);
}

}  // namespace game
