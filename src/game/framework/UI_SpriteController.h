// Switches the picture of a UI sprite among a list of pictures.
#pragma once

#include "game/framework/SpriteSwitcher.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/UISprite.h"

namespace game {

class UI_SpriteController : public SpriteSwitcher<platform::UISprite> {
    ESCAPE_COMPONENT(UI_SpriteController)
};

}  // namespace game
