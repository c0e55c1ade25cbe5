/*
 * Registers the shared widget fields and computes the drawn colour.
 */
#include "platform/scene/UIWidget.h"

#include "platform/scene/UIPanel.h"

namespace platform {

ESCAPE_REGISTER_COMPONENT(UIWidget, Component) {
    type.Field("color", &UIWidget::color);
    type.Field("width", &UIWidget::width);
    type.Field("height", &UIWidget::height);
    type.Field("depth", &UIWidget::depth);
}

Color UIWidget::FinalColor() const {
    Color c = color;
    // Starts at the widget's own object; alpha 0.8 under two panels of 0.5 gives 0.2.
    for (GameObject* o = game_object(); o; o = o->Parent())
        if (auto* p = o->GetComponent<UIPanel>(); p && p->enabled) c.a *= p->alpha;
    return c;
}

}  // namespace platform
