// Keeps a UI object at a side of the screen's safe area (plus an offset in UI pixels), so
// toolbars stay clear of notches and rounded corners.
#pragma once

#include <span>
#include <utility>

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace platform {

enum class AnchorSide {
    Top,
    Bottom,
    Left,
    Right,
    Center,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight
};
std::span<const std::pair<AnchorSide, const char*>> EnumNames(AnchorSide);

class UIAnchor : public Component {
    ESCAPE_COMPONENT(UIAnchor)
public:
    AnchorSide side = AnchorSide::Center;
    Vec2 offset{};

    void Start() override { Apply(); }
    void Update() override { Apply(); }
    void Apply();
};

}  // namespace platform
