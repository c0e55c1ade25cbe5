/*
 * Keeps two flags, pressed and over, from the pointer callbacks, and Update raises On_Hold while
 * both are set.
 */
#include "game/framework/TapEventTrigger.h"

namespace game {

ESCAPE_REGISTER_COMPONENT(TapEventTrigger, platform::Component) {
    type.Field("On_Press", &TapEventTrigger::On_Press);
    type.Field("On_Release", &TapEventTrigger::On_Release);
    type.Field("On_Hold", &TapEventTrigger::On_Hold);
    type.Field("On_Exit", &TapEventTrigger::On_Exit);
}

void TapEventTrigger::OnPointerDown(const platform::PointerEvent&) {
    state_flg = true;
    On_Press.Invoke();
}

void TapEventTrigger::OnPointerUp(const platform::PointerEvent&) {
    state_flg = false;
    On_Release.Invoke();
}

void TapEventTrigger::OnPointerExit(const platform::PointerEvent&) {
    over_ = false;
    // A press that leaves the object ends here: coming back does not resume the hold, though
    // OnPointerUp still raises On_Release if it arrives.
    if (state_flg) {
        state_flg = false;
        On_Exit.Invoke();
    }
}

void TapEventTrigger::Update() {
    if (over_ && state_flg) On_Hold.Invoke();
}

}  // namespace game
