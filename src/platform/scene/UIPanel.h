// A panel groups the UI widgets below it: its depth orders whole panels (higher on top), its
// alpha multiplies theirs. Widgets outside any panel belong to depth 0.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace platform {

class UIPanel : public Component {
    ESCAPE_COMPONENT(UIPanel)
public:
    int depth = 0;
    float alpha = 1;
};

}  // namespace platform
