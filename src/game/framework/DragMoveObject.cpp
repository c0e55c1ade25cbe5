/*
 * A press stores the object's depth and its offset from the pointer; each drag turns the pointer
 * into a world point at that depth and adds the offset. With limit_on, the result is clamped in
 * local space.
 */
#include "game/framework/DragMoveObject.h"

#include <algorithm>

#include "platform/scene/Engine.h"

namespace game {

using platform::Vec3;

ESCAPE_REGISTER_COMPONENT(DragMoveObject, platform::Component) {
    type.Field("limit_on", &DragMoveObject::limit_on);
    type.Field("pause_flg", &DragMoveObject::pause_flg);
    type.Field("limit_min", &DragMoveObject::limit_min);
    type.Field("limit_max", &DragMoveObject::limit_max);
    type.Method("SetPause", &DragMoveObject::SetPause);
    type.Method("OverReset", &DragMoveObject::OverReset);
}

void DragMoveObject::OnPointerDown(const platform::PointerEvent& ev) {
    platform::Engine& e = GetEngine();
    Vec3 world = game_object()->WorldPosition();
    platform::Vec2 s = e.WorldToScreen(world);
    screen_point = {s.x, s.y, world.z};
    // Keeps the grip: an object at x 5 pressed at 4.8 has offset 0.2, so a pointer at 6 puts it at
    // 6.2.
    offset = world - e.ScreenToWorld(ev.screen, screen_point.z);
}

void DragMoveObject::OnPointerDrag(const platform::PointerEvent& ev) {
    if (pause_flg) return;
    Vec3 target = GetEngine().ScreenToWorld(ev.screen, screen_point.z) + offset;
    platform::GameObject* obj = game_object();
    if (!limit_on) {
        obj->SetWorldPosition(target);
        return;
    }
    for (int axis = 0; axis < 3; ++axis) {
        // Read anew for each axis, since under a rotated parent one world axis can shift several
        // local ones.
        float local = obj->LocalPosition()[axis];
        if (local >= limit_min[axis] - 0.01f && local <= limit_max[axis] + 0.01f) {
            Vec3 w = obj->WorldPosition();
            w[axis] = target[axis];
            obj->SetWorldPosition(w);
        }
    }
    OverReset();
}

void DragMoveObject::OnPointerUp(const platform::PointerEvent&) {
    screen_point = {};
    offset = {};
}

void DragMoveObject::OverReset() {
    Vec3 p = game_object()->LocalPosition();
    // The inner max keeps std::clamp's bounds in order: min 2 with max 1 pins the axis to 2.
    for (int axis = 0; axis < 3; ++axis)
        p[axis] = std::clamp(p[axis], limit_min[axis], std::max(limit_min[axis], limit_max[axis]));
    game_object()->SetLocalPosition(p);
}

}  // namespace game
