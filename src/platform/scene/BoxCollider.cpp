/*
 * Computes a box's size, its world bounds and the point where a ray along +z enters it. Both
 * geometric queries start from EffectiveSize, so a collider without its own width and height
 * follows its sprite in each of them.
 */
#include "platform/scene/BoxCollider.h"

#include <algorithm>
#include <limits>

#include "platform/scene/SpriteRenderer.h"

namespace platform {

ESCAPE_REGISTER_COMPONENT(BoxCollider, Component) {
    type.Field("center", &BoxCollider::center);
    type.Field("size", &BoxCollider::size);
    type.Field("is_trigger", &BoxCollider::is_trigger);
}

Vec3 BoxCollider::EffectiveSize() const {
    // One nonzero side is enough to keep the size as it is, even if the other is 0.
    if (size.x != 0 || size.y != 0) return size;
    if (auto* sprite = game_object() ? game_object()->GetComponent<SpriteRenderer>() : nullptr)
        return {sprite->size.x, sprite->size.y, size.z};
    return {1, 1, size.z};
}

void BoxCollider::WorldBounds(Vec3& min, Vec3& max) const {
    const Vec3 extent = EffectiveSize();
    Mat4 m = game_object()->WorldMatrix();
    constexpr float inf = std::numeric_limits<float>::max();
    min = {inf, inf, inf};
    max = {-inf, -inf, -inf};
    for (int i = 0; i < 8; ++i) {
        // The low three bits of i pick the side on each axis: i = 5 is +x, -y, +z.
        Vec3 corner{center.x + ((i & 1) ? 0.5f : -0.5f) * extent.x,
                    center.y + ((i & 2) ? 0.5f : -0.5f) * extent.y,
                    center.z + ((i & 4) ? 0.5f : -0.5f) * extent.z};
        Vec3 w = m.TransformPoint(corner);
        for (int a = 0; a < 3; ++a) {
            min[a] = std::min(min[a], w[a]);
            max[a] = std::max(max[a], w[a]);
        }
    }
}

bool BoxCollider::RayHit(Vec3 origin, float& distance) const {
    // The ray runs along +z; test it in the box's local space (slab test).
    Mat4 inv = game_object()->WorldMatrix().InverseAffine();
    Vec3 o = inv.TransformPoint(origin);
    // Left unnormalized on purpose, so t stays a world distance under scaling. With scale 2, local
    // z from -1 to 1 and the origin at z = -5, o.z is -2.5 and d.z 0.5, giving t0 = 3.
    Vec3 d = inv.TransformVector({0, 0, 1});
    const Vec3 extent = EffectiveSize();
    Vec3 lo = center - extent * 0.5f, hi = center + extent * 0.5f;
    float t0 = -std::numeric_limits<float>::max(), t1 = std::numeric_limits<float>::max();
    for (int a = 0; a < 3; ++a) {
        // A ray parallel to this pair of faces never crosses them, and dividing by d[a] would blow
        // up.
        if (std::abs(d[a]) < 1e-9f) {
            if (o[a] < lo[a] || o[a] > hi[a]) return false;
            continue;
        }
        float ta = (lo[a] - o[a]) / d[a], tb = (hi[a] - o[a]) / d[a];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    // The whole box lies behind the origin.
    if (t1 < 0) return false;
    // An origin inside the box has a negative t0 and reports distance 0.
    distance = std::max(t0, 0.f);
    return true;
}

}  // namespace platform
