// A 2D box collider of a UI object, found by the UI layer's point test. A size of (0, 0)
// takes the size of the widget on the same object.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace platform {

class BoxCollider2D : public Component {
    ESCAPE_COMPONENT(BoxCollider2D)
public:
    Vec2 center{};
    Vec2 size{};

    Vec2 EffectiveSize() const;
    // Whether the UI point lies inside the box (in the object's local space).
    bool Contains(Vec3 ui_point) const;
};

}  // namespace platform
