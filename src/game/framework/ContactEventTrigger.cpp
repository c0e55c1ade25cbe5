/*
 * Contacts are matched by object name, not identity: the event fires once for each target entry
 * with that name, so a name listed twice fires twice.
 */
#include "game/framework/ContactEventTrigger.h"

namespace game {

ESCAPE_REGISTER_COMPONENT(ContactEventTrigger, platform::Component) {
    type.Field("target", &ContactEventTrigger::target);
    type.Field("Enter_Event", &ContactEventTrigger::Enter_Event);
    type.Field("Stay_Event", &ContactEventTrigger::Stay_Event);
    type.Field("Exit_Event", &ContactEventTrigger::Exit_Event);
}

void ContactEventTrigger::OnContactEnter(platform::GameObject* other, bool) {
    object_name = other->Name();
    ForMatchingTargets(object_name, [&] { Enter_Event.Invoke(); });
}

void ContactEventTrigger::OnContactStay(platform::GameObject* other, bool trigger) {
    // A trigger contact does not set the name here, so its stay event depends on an earlier enter
    // and stops once an exit clears it.
    if (!trigger) object_name = other->Name();
    ForMatchingTargets(other->Name(), [&] {
        if (!object_name.empty()) Stay_Event.Invoke();
    });
}

void ContactEventTrigger::OnContactExit(platform::GameObject* other, bool) {
    object_name.clear();
    ForMatchingTargets(other->Name(), [&] { Exit_Event.Invoke(); });
}

}  // namespace game
