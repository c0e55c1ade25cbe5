// A 3D box collider of a world or close-up object, hit by the main camera's tap ray and
// touched by other colliders (contacts). Disabling it (enabled = false) takes it out of both.
// A size whose width and height are 0 (the default) takes the width and height of the
// SpriteRenderer on the same object (1 x 1 without one), with the size's own depth.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace platform {

class BoxCollider : public Component {
    ESCAPE_COMPONENT(BoxCollider)
public:
    Vec3 center{};
    Vec3 size{0, 0, 0.1f};
    bool is_trigger = false;

    Vec3 EffectiveSize() const;

    // World-space axis-aligned bounds (rotation is taken into account by the corners).
    void WorldBounds(Vec3& min, Vec3& max) const;
    // Distance along +z from `origin` to the box, if the ray through origin hits it.
    bool RayHit(Vec3 origin, float& distance) const;
};

}  // namespace platform
