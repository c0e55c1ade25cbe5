/*
 * Moves a view's first child up and down and works out the rectangle that clips what lies below a
 * view. Both pointer handlers feed Drag, which turns screen movement into the view's units for
 * ScrollBy, and that clamps to bounds measured afresh from the widgets on each call. No offset is
 * stored: the content's own position is the state, and start_, taken in Awake, gives ResetPosition
 * its x and z.
 */
#include "platform/scene/UIScrollView.h"

#include <algorithm>
#include <limits>

#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/UIWidget.h"

namespace platform {

ESCAPE_REGISTER_COMPONENT(UIScrollView, Component) {
    type.Field("size", &UIScrollView::size);
    type.Method("ResetPosition", &UIScrollView::ResetPosition);
}

namespace {

Rect Overlap(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that do not meet give a size of 0, not a negative one: spans 0 to 10 and 20 to 30
    // give x 20, width 0.
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// The lowest and highest y of the widgets of `obj` and what is shown below it, in the space
// `to_view` maps them into.
void WidgetSpan(const GameObject& obj, const Mat4& to_view, float& lo, float& hi) {
    for (auto& c : obj.Components()) {
        auto* w = dynamic_cast<const UIWidget*>(c.get());
        // Only this widget is left out; the object's children are still measured.
        if (!w || !w->enabled) continue;
        for (float sx : {-0.5f, 0.5f})
            for (float sy : {-0.5f, 0.5f}) {
                float y = to_view.TransformPoint({sx * w->width, sy * w->height, 0}).y;
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
    }
    for (auto& ch : obj.Children())
        if (ch->ActiveSelf() && !ch->IsDestroyed())
            WidgetSpan(*ch, to_view * ch->LocalMatrix(), lo, hi);
}

}  // namespace

GameObject* UIScrollView::Content() const {
    auto& ch = game_object()->Children();
    return ch.empty() ? nullptr : ch.front().get();
}

void UIScrollView::Awake() {
    if (auto* c = Content()) start_ = c->LocalPosition();
    auto* col = game_object()->GetComponent<BoxCollider2D>();
    if (col && col->size.x <= 0 && col->size.y <= 0) col->size = size;
}

bool UIScrollView::ContentRange(Range& range) const {
    GameObject* c = Content();
    if (!c || size.x <= 0 || size.y <= 0) return false;
    float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
    WidgetSpan(*c, c->LocalMatrix(), lo, hi);
    if (lo > hi) return false;  // nothing to show
    // The span moves with the content: measured from its position, it holds for any position.
    const float y = c->LocalPosition().y;
    // With y upwards, a view 400 high and content reaching from 50 above its position to 750
    // below, start is 200 - 50 = 150 and end is -200 + 750 = 550, so 400 can be scrolled. Content
    // from 50 to -50 would end at -150; the max raises that to 150.
    range.start = size.y / 2 - (hi - y);
    range.end = std::max(range.start, -size.y / 2 - (lo - y));
    return true;
}

void UIScrollView::ResetPosition() {
    GameObject* c = Content();
    if (!c) return;
    Vec3 p = start_;
    // Without a measurable range the content returns to the y it had in Awake.
    if (Range r; ContentRange(r)) p.y = r.start;
    c->SetLocalPosition(p);
}

void UIScrollView::ScrollBy(float dy) {
    GameObject* c = Content();
    Range r;
    if (!c || !ContentRange(r)) return;
    Vec3 p = c->LocalPosition();
    // std::clamp needs start <= end, which ContentRange ensures. Content that has come to lie
    // outside the bounds is pulled back in here, even by a tiny dy.
    p.y = std::clamp(p.y + dy, r.start, r.end);
    c->SetLocalPosition(p);
}

float UIScrollView::Offset() const {
    GameObject* c = Content();
    Range r;
    return c && ContentRange(r) ? c->LocalPosition().y - r.start : 0.f;
}

float UIScrollView::MaxOffset() const {
    Range r;
    return ContentRange(r) ? r.end - r.start : 0.f;
}

void UIScrollView::OnPointerDrag(const PointerEvent& ev) {
    Drag(ev.screen, ev.delta);
}

void UIScrollView::OnPointerUp(const PointerEvent& ev) {
    Drag(ev.screen, ev.delta);
}

void UIScrollView::Drag(Vec2 screen, Vec2 delta) {
    // A release without movement must leave the content alone, as ScrollBy would clamp it even for
    // 0.
    if (delta.x == 0 && delta.y == 0) return;
    // The pointer's move in the view's own units, so a scaled or turned view follows the finger.
    const Engine& e = GetEngine();
    const Mat4 to_local = game_object()->WorldMatrix().InverseAffine();
    float now = to_local.TransformPoint(e.ScreenToUI(screen)).y;
    float before = to_local.TransformPoint(e.ScreenToUI(screen - delta)).y;
    ScrollBy(now - before);
}

Rect UIScrollView::ScreenRect() const {
    const Engine& e = GetEngine();
    const Mat4 world = game_object()->WorldMatrix();
    float x0 = std::numeric_limits<float>::max(), y0 = x0;
    float x1 = std::numeric_limits<float>::lowest(), y1 = x1;
    for (float sx : {-0.5f, 0.5f})
        for (float sy : {-0.5f, 0.5f}) {
            Vec2 s = e.UIToScreen(world.TransformPoint({sx * size.x, sy * size.y, 0}));
            x0 = std::min(x0, s.x), x1 = std::max(x1, s.x);
            y0 = std::min(y0, s.y), y1 = std::max(y1, s.y);
        }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool UIScrollView::ClipOf(const GameObject& obj, Rect& clip) {
    bool clipped = false;
    for (const GameObject* p = obj.Parent(); p; p = p->Parent()) {
        auto* view = p->GetComponent<UIScrollView>();
        if (!view || !view->enabled || view->size.x <= 0 || view->size.y <= 0) continue;
        Rect r = view->ScreenRect();
        // The first view found replaces `clip`, whose incoming value is not used; later ones
        // narrow it. Without any view `clip` stays untouched.
        clip = clipped ? Overlap(clip, r) : r;
        clipped = true;
    }
    return clipped;
}

}  // namespace platform
