// Where the 1080x1920 reference screen lands in an output of any size: scaled by one factor so
// it fits whole (never stretched), centred, with bars on the two sides or above and below. The
// window, the screenshots and the pointer mapping share this one rule.
#pragma once

#include "platform/core/Math.h"

namespace platform {

struct Letterbox {
    int output_w = 0, output_h = 0;
    // The reference screen's rectangle in output pixels.
    int view_x = 0, view_y = 0, view_w = 0, view_h = 0;
    float scale = 1;  // output pixels per reference pixel
    friend bool operator==(const Letterbox&, const Letterbox&) = default;

    static Letterbox Fit(int output_w, int output_h);

    Vec2 ToOutput(Vec2 reference) const;
    // The reference point under an output point; false on the bars (or outside the output).
    bool ToReference(Vec2 output, Vec2& reference) const;
    // The reference point under an output point, moved onto the screen's edge when outside it
    // (for releases and drags that leave the screen).
    Vec2 ClampedReference(Vec2 output) const;
};

}  // namespace platform
