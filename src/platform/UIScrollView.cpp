/*
 * Moves the first child vertically between its starting position and max_offset above it. Awake
 * records that start, so it has to run before scrolling or resetting.
 */
#include "platform/UIScrollView.h"

#include <algorithm>

namespace platform {

ESCAPE_REGISTER_COMPONENT(UIScrollView, Component) {
    type.Field("max_offset", &UIScrollView::max_offset);
    type.Method("ResetPosition", &UIScrollView::ResetPosition);
}

GameObject* UIScrollView::Content() const {
    auto& ch = game_object()->Children();
    return ch.empty() ? nullptr : ch.front().get();
}

void UIScrollView::Awake() {
    if (auto* c = Content()) start_ = c->LocalPosition();
}

void UIScrollView::ResetPosition() {
    if (auto* c = Content()) c->SetLocalPosition(start_);
}

void UIScrollView::ScrollBy(float dy) {
    auto* c = Content();
    if (!c) return;
    Vec3 p = c->LocalPosition();
    // With a start of 10 and max_offset 100, y stays within 10 to 110. max_offset must not be
    // negative, since clamp needs ordered bounds.
    p.y = std::clamp(p.y + dy, start_.y, start_.y + max_offset);
    c->SetLocalPosition(p);
}

}  // namespace platform
