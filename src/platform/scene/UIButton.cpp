/*
 * Turns pointer events and direct Click calls into the button's own events. Each one checks
 * is_enabled when it happens, so a button disabled while held sends no release or click.
 */
#include "platform/scene/UIButton.h"

namespace platform {

ESCAPE_REGISTER_COMPONENT(UIButton, Component) {
    type.Field("on_click", &UIButton::on_click);
    type.Field("on_press", &UIButton::on_press);
    type.Field("on_release", &UIButton::on_release);
    type.Field("on_drag", &UIButton::on_drag);
    type.Field("is_enabled", &UIButton::is_enabled);
    type.Field("keys", &UIButton::keys);
    type.Field("key_order", &UIButton::key_order);
}

void UIButton::Click() {
    if (is_enabled) on_click.Invoke();
}

void UIButton::OnPointerDown(const PointerEvent&) {
    if (is_enabled) on_press.Invoke();
}

void UIButton::OnPointerUp(const PointerEvent&) {
    if (is_enabled) on_release.Invoke();
}

void UIButton::OnPointerDrag(const PointerEvent&) {
    if (is_enabled) on_drag.Invoke();
}

// Shares Click with the shortcuts, so both meet the same check.
void UIButton::OnPointerClick(const PointerEvent&) {
    Click();
}

}  // namespace platform
