// Switches the picture of a world sprite among a list of pictures (the code-entry pads' keys
// and displays use it).
#pragma once

#include "game/framework/SpriteSwitcher.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SpriteRenderer.h"

namespace game {

class SpriteController : public SpriteSwitcher<platform::SpriteRenderer> {
    ESCAPE_COMPONENT(SpriteController)
};

}  // namespace game
