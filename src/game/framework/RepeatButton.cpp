/*
 * Re-runs a held button's first press action on a real-time clock: OnPress sets the first due
 * time, and Update fires once it has passed and the lock allows.
 */
#include "game/framework/RepeatButton.h"

#include "platform/scene/Engine.h"
#include "platform/scene/UIButton.h"

namespace game {

ESCAPE_REGISTER_COMPONENT(RepeatButton, platform::Component) {
    type.Field("lock_button", &RepeatButton::lock_button);
    type.Field("interval", &RepeatButton::interval);
}

void RepeatButton::Awake() {
    button_ = game_object()->GetComponent<platform::UIButton>();
}

void RepeatButton::OnPress(bool pressed) {
    pressed_ = pressed;
    next_time_ = GetEngine().Time().real_time + interval;
}

// An unset lock_button counts as locked, so nothing repeats.
bool RepeatButton::Locked() const {
    return !lock_button || lock_button->ActiveSelf();
}

void RepeatButton::Update() {
    if (!pressed_) return;
    double now = GetEngine().Time().real_time;
    if (now > next_time_ && !Locked()) {
        // Counted from now, not from the missed due time, so a long frame gives one repeat and no
        // burst.
        next_time_ = now + interval;
        // The first action of the press list runs again.
        if (button_ && !button_->on_press.bindings.empty()) {
            const auto& b = button_->on_press.bindings.front();
            if (b.target && b.method) b.method->call(*b.target, b.arg);
        }
    }
}

}  // namespace game
