// A picture in the world or the close-up layer, by sprite name, `size` world units wide and
// high around the object's position. `order` sorts sprites at the same depth (higher on top).
#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace platform {

class SpriteRenderer : public Component {
    ESCAPE_COMPONENT(SpriteRenderer)
public:
    std::string sprite;
    Color color{1, 1, 1, 1};
    Vec2 size{1, 1};
    int order = 0;
};

}  // namespace platform
