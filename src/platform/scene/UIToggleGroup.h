// The radio group of UIToggle: the toggles below this object whose `group` is it; at most one
// of them is on (none only while nothing was chosen yet, or when `allow_switch_off` is set).
#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace platform {

class UIToggle;

class UIToggleGroup : public Component {
    ESCAPE_COMPONENT(UIToggleGroup)
public:
    bool allow_switch_off = false;

    std::vector<UIToggle*> Toggles() const;
    UIToggle* ActiveToggle() const;
    // Turns every other toggle of the group off.
    void NotifyOn(UIToggle* toggle, bool notify);
};

}  // namespace platform
