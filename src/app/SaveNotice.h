// Tells the player, once a run, that progress is at risk: the stored settings were damaged and
// a new store was started (the old file is kept), or the data folder takes no writes (read-only
// or full) so progress is not kept. A small notice at the top of the screen in the frame and
// colours of the game's other notices, over whatever scene is shown; it takes no taps and goes
// after SHOW_SECONDS. The log has the details.
#pragma once

#include <string>
#include <utility>

#include "platform/core/Settings.h"

namespace platform {
class Engine;
}

namespace app {

class SaveNotice {
public:
    static constexpr const char* OBJECT_NAME = "SaveNotice";
    static constexpr double SHOW_SECONDS = 8.0;

    // Listens to the app's store from now on (problems met earlier included) and shows the
    // first problem on the next frame of `engine`, which must outlive the run.
    static void Install(platform::Engine& engine);

    // The heading and the message shown for a problem.
    static std::pair<std::string, std::string> Texts(platform::StoreProblem problem);
};

}  // namespace app
