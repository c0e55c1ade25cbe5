// Painting straight into a 32-bit ARGB8888 pixel buffer that is opaque and stays opaque (every
// pixel written has alpha 255): the software renderer's fills and copies without SDL's
// blitters, whose per-pixel blends are several times slower than these loops (the compiler
// turns them into vector code, several pixels at a time).
//
// Pictures are ARGB8888 with straight (not premultiplied) alpha. Rounding: Blend, a picture as
// it is, rounds the way SDL's blended copy does, so a picture looks the same whichever of the
// two drew it; BlendTinted and BlendFill round every product to the nearest x / 255.
#pragma once

#include <cstdint>

#include "platform/core/Math.h"

namespace platform {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    // Whether `o` lies wholly inside this rectangle.
    bool Contains(const PixelRect& o) const {
        return o.x >= x && o.y >= y && o.x + o.w <= x + w && o.y + o.h <= y + h;
    }
};

class SurfacePainter {
public:
    struct Image {
        const uint32_t* pixels = nullptr;
        int w = 0, h = 0;
        int stride = 0;  // pixels from one row to the next
    };

    // `pixels` (w x h, rows `stride` pixels apart) is not owned and must outlive the painter.
    SurfacePainter(uint32_t* pixels, int w, int h, int stride);

    int Width() const { return w_; }
    int Height() const { return h_; }

    // Everything below draws only inside this rectangle (and the buffer). Default: all of it.
    void SetClip(PixelRect clip);

    // An opaque colour over the rectangle (its alpha is ignored).
    void Fill(PixelRect r, Color c);
    // A colour over the rectangle, blended by its alpha.
    void BlendFill(PixelRect r, Color c);
    // An opaque picture with its top left at (x, y), copied as it is.
    void Copy(const Image& src, int x, int y);
    // A picture blended over by its own alpha.
    void Blend(const Image& src, int x, int y);
    // A picture multiplied by `tint` (colour and alpha), then blended over.
    void BlendTinted(const Image& src, int x, int y, Color tint);

private:
    // The part of a w x h picture at (x, y) that is drawn: false when none is.
    bool Visible(int x, int y, int w, int h, PixelRect& area) const;
    uint32_t* Row(int y) const { return pixels_ + static_cast<long>(y) * stride_; }

    uint32_t* pixels_;
    int w_, h_, stride_;
    PixelRect clip_;
};

}  // namespace platform
