// A scroll view: a rectangle `size` wide and high around its object's origin (UI pixels) in
// which the content, its first child, is dragged up and down. Whatever lies below the view is
// drawn, and takes taps, only inside that rectangle: DrawList and the UI hit test ask ClipOf.
//
// The drags come from the engine's pointer events on the view's own BoxCollider2D (one without
// a size of its own takes the view's); widgets of the content with colliders take their presses
// themselves. The content moves by the drag, within bounds: at the start its top edge (the top
// of its widgets) meets the view's top edge, at the end its bottom edge meets the view's bottom
// edge; content no taller than the view stays at the start. A view of no size clips nothing
// and does not scroll.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Reflection.h"

namespace platform {

class UIScrollView : public Component {
    ESCAPE_COMPONENT(UIScrollView)
public:
    Vec2 size{};  // the view's width and height in UI pixels

    void Awake() override;
    void OnPointerDrag(const PointerEvent& ev) override;
    // The moves that came with the release count too.
    void OnPointerUp(const PointerEvent& ev) override;

    // Puts the content at the start (its top at the view's top); call it after the content
    // changed size, as a label that grows with its text does.
    void ResetPosition();
    // Moves the content up by dy UI pixels of the view (down when negative), within the bounds.
    void ScrollBy(float dy);
    // How far the content is moved up from the start, and how far it may be.
    float Offset() const;
    float MaxOffset() const;

    // The view's rectangle on the reference screen (the bound of its corners if it is turned).
    Rect ScreenRect() const;
    // The screen rectangle `obj` shows in: the overlap of the views of every enabled scroll
    // view above it (not on it). False when there is none and `obj` is not clipped.
    static bool ClipOf(const GameObject& obj, Rect& clip);

private:
    struct Range {
        float start, end;  // the content's local y at the start and at the end (end >= start)
    };
    GameObject* Content() const;
    bool ContentRange(Range& range) const;
    void Drag(Vec2 screen, Vec2 delta);
    Vec3 start_{};
};

}  // namespace platform
