// The network check of the first scene: stores the two start-up marks and, when the device has
// a network, loads the title scene on top of this one (which stays loaded underneath, with the
// start-up sequence running in it). Without a network it shows the notice and stops.
#pragma once

#include <string>

#include "platform/core/Routine.h"
#include "platform/scene/Reflection.h"

namespace app {

class ServerCheck : public platform::Component {
    ESCAPE_COMPONENT(ServerCheck)
public:
    std::string movescene = "Title";
    platform::GameObject* popup = nullptr;          // the no-network notice
    platform::GameObject* loading_label = nullptr;  // hidden by the notice and by the title show

    void Start() override;
    // Shows the busy indicator and waits one frame.
    platform::Routine ICheck();
    // The title show is under way: the loading label and the busy indicator go.
    void HideLoading();

private:
    platform::Routine Check();
    bool busy_shown_ = false;
};

}  // namespace app
