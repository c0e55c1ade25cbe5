// Hold-to-repeat for a button: while the button is held, its first press action runs again
// every `interval` seconds of real time (the first repeat `interval` after the press), as long
// as `lock_button` is set and inactive. Placed on a button by the scene; no code calls it.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace platform {
class UIButton;
}

namespace game {

class RepeatButton : public platform::Component {
    ESCAPE_COMPONENT(RepeatButton)
public:
    platform::GameObject* lock_button = nullptr;
    float interval = 0.25f;

    void Awake() override;
    void Update() override;
    void OnPointerDown(const platform::PointerEvent&) override { OnPress(true); }
    void OnPointerUp(const platform::PointerEvent&) override { OnPress(false); }

    void OnPress(bool pressed);
    // Runs only while lock_button is set and inactive.
    bool Locked() const;
    bool Pressed() const { return pressed_; }

private:
    platform::UIButton* button_ = nullptr;
    bool pressed_ = false;
    double next_time_ = 0;
};

}  // namespace game
