// The tracking-consent step of the start-up. There is no consent dialog on this platform: the
// request finishes at once, as on Android, and stores the answer 9 under "OPTIN".
#pragma once

#include "platform/scene/Reflection.h"

namespace app {

class AppTracking : public platform::Component {
    ESCAPE_COMPONENT(AppTracking)
public:
    bool isDone = false;

    void Awake() override;
};

}  // namespace app
