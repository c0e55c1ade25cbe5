#include "platform/scene/UISprite.h"

namespace platform {

ESCAPE_REGISTER_COMPONENT(UISprite, UIWidget) {
    type.Field("sprite", &UISprite::sprite);
}

}  // namespace platform
