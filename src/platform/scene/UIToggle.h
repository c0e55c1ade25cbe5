// A check box or, in a UIToggleGroup, a radio button. A tap flips it by the button's rules: the
// pointer pressed and released over its object's 2D collider, only while `is_enabled`, and after
// each accepted change it rests for LIMIT_SECONDS (as a button group's limiter does), so a
// second tap in the same or the next frame changes nothing. `checkmark` is shown while it is on.
//
// In a group (UIToggleGroup) a tap turns it on and the one that was on off (on_change runs for that
// one first); a tap on the one that is on changes nothing unless the group allows none to be on.
#pragma once

#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace platform {

class UIToggleGroup;

class UIToggle : public Component {
    ESCAPE_COMPONENT(UIToggle)
public:
    static constexpr double LIMIT_SECONDS = 0.01;

    bool is_on = false;
    bool is_enabled = true;
    GameObject* checkmark = nullptr;
    UIToggleGroup* group = nullptr;
    Event on_change;  // after every change of is_on

    // What a tap does.
    void Click();
    // Sets the state; on_change runs when it changed (and `notify` is set).
    void SetOn(bool on, bool notify = true);

    void Awake() override;
    void OnPointerClick(const PointerEvent&) override;

private:
    void ShowState();
    bool rested_ = false;
    uint64_t rest_frame_ = 0;
    double rest_until_ = 0;  // game time
};

}  // namespace platform
