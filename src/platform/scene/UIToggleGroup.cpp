/*
 * Finds a group's toggles by searching the children afresh on each call, and switches off the
 * others when one comes on.
 */
#include "platform/scene/UIToggleGroup.h"

#include "platform/scene/UIToggle.h"

namespace platform {

ESCAPE_REGISTER_COMPONENT(UIToggleGroup, Component) {
    type.Field("allow_switch_off", &UIToggleGroup::allow_switch_off);
}

std::vector<UIToggle*> UIToggleGroup::Toggles() const {
    std::vector<UIToggle*> all, mine;
    game_object()->GetComponentsInChildren(all);
    for (UIToggle* t : all)
        if (t->group == this) mine.push_back(t);
    return mine;
}

UIToggle* UIToggleGroup::ActiveToggle() const {
    for (UIToggle* t : Toggles())
        if (t->is_on) return t;
    return nullptr;
}

void UIToggleGroup::NotifyOn(UIToggle* toggle, bool notify) {
    // Toggles already off return early from SetOn, and switching off does not call back here.
    for (UIToggle* t : Toggles())
        if (t != toggle) t->SetOn(false, notify);
}

}  // namespace platform
