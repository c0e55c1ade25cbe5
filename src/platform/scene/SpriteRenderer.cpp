/*
 * Registers the sprite component's name, colour, size and draw order as reflected fields, so they
 * can be reached by name.
 */
#include "platform/scene/SpriteRenderer.h"

namespace platform {

ESCAPE_REGISTER_COMPONENT(SpriteRenderer, Component) {
    type.SpriteField("sprite", &SpriteRenderer::sprite);
    type.Field("color", &SpriteRenderer::color);
    type.Field("size", &SpriteRenderer::size);
    type.Field("order", &SpriteRenderer::order);
}

}  // namespace platform
