// Show and hide helpers for scene bindings: Active shows a button object, InActive plays the
// button sound and hides it.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace game {

class UIButtonActive : public platform::Component {
    ESCAPE_COMPONENT(UIButtonActive)
public:
    platform::GameObject* button = nullptr;  // the object the bound calls without a target act on

    void Active(platform::GameObject* target);
    void InActive(platform::GameObject* target);
    // Bindable forms acting on `button`.
    void ActiveButton() { Active(button); }
    void InActiveButton() { InActive(button); }
};

}  // namespace game
