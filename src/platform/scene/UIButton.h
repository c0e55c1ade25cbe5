// A button: press, drag and release events of its object's 2D collider, and a click when the
// pointer is released over the object it pressed. Click() runs the same handlers as a tap, so
// keyboard shortcuts go through the button's own limiters.
#pragma once

#include "platform/scene/Component.h"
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

    void Click();
    void OnPointerDown(const PointerEvent&) override;
    void OnPointerUp(const PointerEvent&) override;
    void OnPointerDrag(const PointerEvent&) override;
    void OnPointerClick(const PointerEvent&) override;
};

}  // namespace platform
