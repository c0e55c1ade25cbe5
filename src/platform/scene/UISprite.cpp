/*
 * Registers the sprite name as a sprite field on a widget.
 */
#include "platform/scene/UISprite.h"

namespace platform {

ESCAPE_REGISTER_COMPONENT(UISprite, UIWidget) {
    type.SpriteField("sprite", &UISprite::sprite);
}

}  // namespace platform
