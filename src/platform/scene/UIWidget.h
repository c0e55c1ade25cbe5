// The base of everything drawn on the UI layer: a rectangle in UI pixels around the object's
// position (the pivot is the centre), a colour whose alpha is the widget's alpha, and a depth
// that orders widgets of one panel (higher on top; equal depths keep the tree order).
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace platform {

class UIWidget : public Component {
    ESCAPE_COMPONENT(UIWidget)
public:
    Color color{1, 1, 1, 1};
    float width = 100;
    float height = 100;
    int depth = 0;

    float Alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    // Colour with the alpha of every panel above multiplied in.
    Color FinalColor() const;
};

}  // namespace platform
