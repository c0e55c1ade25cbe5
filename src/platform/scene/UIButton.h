// A button: press, drag and release events of its object's 2D collider, and a click when the
// pointer is released over the object it pressed. Click() runs the same handlers as a tap, so
// keyboard shortcuts (the keys it takes, see KeyShortcuts) go through the button's own limiters.
#pragma once

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/KeyShortcuts.h"
#include "platform/scene/Reflection.h"

namespace platform {

class UIButton : public Component {
    ESCAPE_COMPONENT(UIButton)
public:
    Event on_click;
    Event on_press;
    Event on_release;
    Event on_drag;
    bool is_enabled = true;  // a disabled button ignores the pointer
    std::vector<Key> keys;   // keyboard shortcuts that press it
    int key_order = 0;       // of several buttons a key could press, the lowest goes first

    void Click();
    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnPointerDrag(const PointerEvent&) override;
    void OnPointerClick(const PointerEvent&) override;
};

}  // namespace platform
