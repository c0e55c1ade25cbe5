/*
 * Registers a panel's depth and alpha as named component fields.
 */
#include "platform/scene/UIPanel.h"

namespace platform {

ESCAPE_REGISTER_COMPONENT(UIPanel, Component) {
    type.Field("depth", &UIPanel::depth);
    type.Field("alpha", &UIPanel::alpha);
}

}  // namespace platform
