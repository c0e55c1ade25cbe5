// An object the player drags with the pointer, optionally kept inside bounds of its local
// position. Press, drag and release come from the engine's pointer events on its collider.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace game {

class DragMoveObject : public platform::Component {
    ESCAPE_COMPONENT(DragMoveObject)
public:
    bool limit_on = false;
    bool pause_flg = false;
    platform::Vec3 limit_min{};
    platform::Vec3 limit_max{};

    void OnPointerDown(const platform::PointerEvent& ev) override;
    void OnPointerDrag(const platform::PointerEvent& ev) override;
    void OnPointerUp(const platform::PointerEvent& ev) override;
    // Clamps the local position into [limit_min, limit_max] axis by axis.
    void OverReset();
    void SetPause(bool paused) { pause_flg = paused; }

private:
    platform::Vec3 screen_point{};  // screen x, y of the object at the press, and its world z
    platform::Vec3 offset{};
};

}  // namespace game
