// Turns the 3D contacts of its object with the named target objects into events bound in the
// scene (enter, stay every step, exit); object_name is the object last in contact.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace game {

class ContactEventTrigger : public platform::Component {
    ESCAPE_COMPONENT(ContactEventTrigger)
public:
    std::vector<platform::GameObject*> target;
    platform::Event Enter_Event;
    platform::Event Stay_Event;
    platform::Event Exit_Event;
    std::string object_name;

    void Awake() override { object_name.clear(); }
    bool WantsContacts() const override { return true; }
    void OnContactEnter(platform::GameObject* other, bool trigger) override;
    void OnContactStay(platform::GameObject* other, bool trigger) override;
    void OnContactExit(platform::GameObject* other, bool trigger) override;

private:
    template <class Fn>
    void ForMatchingTargets(const std::string& name, Fn fn) {
        for (auto* t : target)
            if (t && t->Name() == name) fn();
    }
};

}  // namespace game
