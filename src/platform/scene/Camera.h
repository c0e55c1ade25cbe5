// A camera of the scene. The main camera shows the world (10.8 x 19.2 units with the default
// size 9.6) and casts the tap ray; the close-up camera draws the close-up layer over it; the UI
// camera maps the UI layer one UI pixel to one screen pixel.
#pragma once

#include <span>
#include <utility>

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace platform {

enum class CameraKind { Main, CloseUp, UI };
std::span<const std::pair<CameraKind, const char*>> EnumNames(CameraKind);

class Camera : public Component {
    ESCAPE_COMPONENT(Camera)
public:
    CameraKind kind = CameraKind::Main;
    float size = 9.6f;  // half of the visible height, in world units

    // World rectangle seen: centre from the camera's position, half extents from size.
    float HalfHeight() const { return size; }
    float HalfWidth() const { return size * 1080.f / 1920.f; }
};

}  // namespace platform
