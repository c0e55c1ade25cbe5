// A picture on the UI layer, by sprite name (a file under assets/sprites/).
#pragma once

#include <string>

#include "platform/scene/UIWidget.h"

namespace platform {

class UISprite : public UIWidget {
    ESCAPE_COMPONENT(UISprite)
public:
    std::string sprite;
};

}  // namespace platform
