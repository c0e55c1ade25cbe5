/*
 * Tests a UI point against a box by moving the point into the object's local space, so the
 * object's rotation and scale need no separate handling.
 */
#include "platform/scene/BoxCollider2D.h"

#include <cmath>

#include "platform/scene/UIWidget.h"

namespace platform {

ESCAPE_REGISTER_COMPONENT(BoxCollider2D, Component) {
    type.Field("center", &BoxCollider2D::center);
    type.Field("size", &BoxCollider2D::size);
}

Vec2 BoxCollider2D::EffectiveSize() const {
    // One positive side is enough to keep the size from the widget.
    if (size.x > 0 || size.y > 0) return size;
    if (auto* w = game_object()->GetComponent<UIWidget>()) return {w->width, w->height};
    return size;
}

bool BoxCollider2D::Contains(Vec3 ui_point) const {
    Vec3 local = game_object()->WorldMatrix().InverseAffine().TransformPoint(ui_point);
    Vec2 s = EffectiveSize();
    // Points exactly on the edge count as inside.
    return std::fabs(local.x - center.x) <= s.x / 2 && std::fabs(local.y - center.y) <= s.y / 2;
}

}  // namespace platform
