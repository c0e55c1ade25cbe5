#include "platform/scene/UIToggle.h"

#include "platform/scene/Engine.h"
#include "platform/scene/UIToggleGroup.h"

namespace platform {

ESCAPE_REGISTER_COMPONENT(UIToggle, Component) {
    type.Field("is_on", &UIToggle::is_on);
    type.Field("is_enabled", &UIToggle::is_enabled);
    type.Field("checkmark", &UIToggle::checkmark);
    type.Field("group", &UIToggle::group);
    type.Field("on_change", &UIToggle::on_change);
    type.Method("Click", &UIToggle::Click);
}

void UIToggle::Awake() {
    ShowState();
}

void UIToggle::OnPointerClick(const PointerEvent&) {
    Click();
}

void UIToggle::Click() {
    if (!is_enabled || !enabled) return;
    // Like a button group's limiter, the rest ends in a frame's routine step: a tap in the next
    // frame, whose input comes before that step, is still swallowed.
    const FrameTime& now = GetEngine().Time();
    if (rested_ && (now.frame <= rest_frame_ + 1 || now.time < rest_until_)) return;
    if (is_on && group && !group->allow_switch_off) return;
    rested_ = true;
    rest_frame_ = now.frame;
    rest_until_ = now.time + LIMIT_SECONDS;
    SetOn(!is_on);
}

void UIToggle::SetOn(bool on, bool notify) {
    if (on == is_on) return;
    is_on = on;
    if (on && group) group->NotifyOn(this, notify);
    ShowState();
    if (notify) on_change.Invoke();
}

void UIToggle::ShowState() {
    if (checkmark) checkmark->SetActive(is_on);
}

}  // namespace platform
