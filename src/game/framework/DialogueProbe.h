// What the dialogue label shows now, for the headless script runner's `expect dialogue`.
#pragma once

#include <string>

namespace platform {
class Engine;
}

namespace game {

// The text of the scene controller's dialogue label without markup; empty when there is no
// controller or label, or when the label or the bottom bar's text frame is hidden.
std::string CurrentDialogue(platform::Engine& engine);

}  // namespace game
