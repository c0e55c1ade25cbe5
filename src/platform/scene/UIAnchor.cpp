/*
 * Places the object at a side, a corner or the middle of the safe area. Apply works from the
 * current safe area and keeps nothing between calls, so running it on each update follows any
 * change.
 */
#include "platform/scene/UIAnchor.h"

#include "platform/scene/Engine.h"

namespace platform {

std::span<const std::pair<AnchorSide, const char*>> EnumNames(AnchorSide) {
    static constexpr std::pair<AnchorSide, const char*> names[] = {
        {AnchorSide::Top, "top"},
        {AnchorSide::Bottom, "bottom"},
        {AnchorSide::Left, "left"},
        {AnchorSide::Right, "right"},
        {AnchorSide::Center, "center"},
        {AnchorSide::TopLeft, "top_left"},
        {AnchorSide::TopRight, "top_right"},
        {AnchorSide::BottomLeft, "bottom_left"},
        {AnchorSide::BottomRight, "bottom_right"}};
    return names;
}

ESCAPE_REGISTER_COMPONENT(UIAnchor, Component) {
    type.Field("side", &UIAnchor::side);
    type.Field("offset", &UIAnchor::offset);
}

void UIAnchor::Apply() {
    Engine& e = GetEngine();
    Rect safe = e.SafeArea();
    // Safe area corners in UI coordinates (origin at the centre, y up).
    Vec3 tl = e.ScreenToUI({safe.x, safe.y});
    Vec3 br = e.ScreenToUI({safe.x + safe.w, safe.y + safe.h});
    // This is the middle of the safe area, not of the screen: edges at -900 and 960 give x = 30.
    float cx = (tl.x + br.x) / 2, cy = (tl.y + br.y) / 2;
    // Both axes start in the middle, so a case sets only what it moves; Top stays centred in x.
    float x = cx, y = cy;
    switch (side) {
        case AnchorSide::Top:
            y = tl.y;
            break;
        case AnchorSide::Bottom:
            y = br.y;
            break;
        case AnchorSide::Left:
            x = tl.x;
            break;
        case AnchorSide::Right:
            x = br.x;
            break;
        case AnchorSide::Center:
            break;
        case AnchorSide::TopLeft:
            x = tl.x, y = tl.y;
            break;
        case AnchorSide::TopRight:
            x = br.x, y = tl.y;
            break;
        case AnchorSide::BottomLeft:
            x = tl.x, y = br.y;
            break;
        case AnchorSide::BottomRight:
            x = br.x, y = br.y;
            break;
    }
    GameObject* obj = game_object();
    // The offset isn't mirrored by side: at the top or right a negative value moves inwards. The
    // object's depth is kept.
    Vec3 world{x + offset.x, y + offset.y, obj->WorldPosition().z};
    obj->SetWorldPosition(world);
}

}  // namespace platform
