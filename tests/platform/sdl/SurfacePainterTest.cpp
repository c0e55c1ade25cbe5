/*
 * Checks a pixel painter against scalar reference formulas worked out one pixel at a time. Both
 * pixel-by-pixel comparisons copy a fresh Canvas's target, paint into the original buffer through
 * a SurfacePainter, then compare that buffer with what the formulas make of the copy. The copy is
 * needed because the painter writes in place and the formulas read the old destination. Untinted
 * pictures are held to division by 256 rounded down, tinted pictures and colour fills to rounding
 * over 255. Solid fills and copies are checked at a few edge pixels instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/sdl/SurfacePainter.h"

using namespace platform;

namespace {

// 45 pixels leave 1 over after groups of four, 5 after groups of eight and 13 after groups of
// sixteen.
constexpr int W = 45, H = 13;  // not a multiple of any vector width: rows end in a tail

uint32_t Channel(uint32_t p, int shift) {
    return (p >> shift) & 0xffu;
}
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}
// x / 255 to the nearest integer.
uint32_t Nearest255(uint32_t x) {
    // This is floor(x / 255 + 1/2) in whole numbers: 127 gives 509 / 510 = 0 and 128 gives 511 /
    // 510 = 1. As 255 is odd, there are no ties.
    return (2 * x + 255) / 510;
}

// SDL's blended copy: each product rounded down over 256, the source as it is where opaque.
uint32_t SdlBlend(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    // Both ends must leave before the division by 256, which would darken them: a channel of 200
    // times 255 / 256 rounds down to 199.
    if (a == 0) return d;
    if (a == 255) return s;
    uint32_t out = 0xff000000u;
    // For 200 over 100 at alpha 128 the terms are 100 and 49, so 149. The sum stays below 255 and
    // cannot carry into the next channel.
    for (int shift : {0, 8, 16})
        out |= (Channel(s, shift) * a / 256 + Channel(d, shift) * (255 - a) / 256) << shift;
    return out;
}

// Rounds at three points: the alpha, the tinted channel, then the blend. Source alpha 128 with
// tint alpha 200 gives 100; channel 200 with tint 128 gives 100; over a target of 50 that is 17750
// / 255, or 70.
uint32_t ExactTinted(uint32_t s, uint32_t d, const uint32_t (&tint)[4]) {
    const uint32_t a = Nearest255((s >> 24) * tint[3]);
    const int shifts[3] = {16, 8, 0};
    uint32_t out = 0xff000000u;
    for (int k = 0; k < 3; ++k) {
        const uint32_t c = Nearest255(Channel(s, shifts[k]) * tint[k]);
        out |= Nearest255(c * a + Channel(d, shifts[k]) * (255 - a)) << shifts[k];
    }
    return out;
}

Color ColorOf(const uint32_t (&rgba)[4]) {
    return {rgba[0] / 255.f, rgba[1] / 255.f, rgba[2] / 255.f, rgba[3] / 255.f};
}

// An opaque target of varied colours and a picture whose alpha has long clear and long opaque
// runs (the shortcuts) as well as every kind of partial value (the blend itself).
struct Canvas {
    std::vector<uint32_t> target, picture;
    Canvas() {
        // The fixed seed gives each Canvas the same pixels, so a failing pixel fails again on the
        // next run.
        std::mt19937 rng(11);
        target.resize(W * H);
        for (auto& p : target) p = 0xff000000u | (rng() & 0xffffffu);
        picture.resize(W * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                uint32_t a = rng() & 0xffu;
                if (y % 3 == 0 && x < 20) a = 0;
                if (y % 3 == 1 && x >= 12) a = 255;
                // Set after the runs so that these win: the alphas of row 0 begin 0, 0, 0, 1, 254,
                // 0.
                if (x == 3) a = 1;
                if (x == 4) a = 254;
                picture[y * W + x] = Argb(a, rng() & 0xffu, rng() & 0xffu, rng() & 0xffu);
            }
    }
    SurfacePainter::Image Image(int w = W, int h = H) const { return {picture.data(), w, h, W}; }
};

}  // namespace

// Every pixel inside the clip is the formula's result (including the ends of rows, painted
// outside the vector loop), every pixel outside it is untouched, and the target stays opaque.
TEST(SurfacePainterTest, BlendsEveryPixelByItsFormulaInsideTheClipOnly) {
    struct Case {
        std::string name;
        bool tinted;  // false: the picture as it is
        uint32_t tint[4];
    };
    const Case cases[] = {{"picture", false, {}},
                          {"white tint", true, {255, 255, 255, 255}},
                          {"coloured see-through tint", true, {255, 128, 40, 200}},
                          {"nearly clear tint", true, {90, 255, 255, 1}}};
    // The last clip begins outside the buffer and ends at x 3, so at x 7 it leaves nothing to
    // paint.
    const PixelRect clips[] = {{0, 0, W, H}, {5, 2, 17, 9}, {-10, -10, 13, 40}};
    for (const Case& c : cases)
        for (const PixelRect& clip : clips)
            for (int at_x : {0, 7, -9}) {
                SCOPED_TRACE(c.name + " at x " + std::to_string(at_x) + ", clip " +
                             std::to_string(clip.x) + "," + std::to_string(clip.y));
                Canvas canvas;
                const std::vector<uint32_t> before = canvas.target;
                SurfacePainter painter(canvas.target.data(), W, H, W);
                painter.SetClip(clip);
                const int at_y = 1;
                if (c.tinted)
                    painter.BlendTinted(canvas.Image(), at_x, at_y, ColorOf(c.tint));
                else
                    painter.Blend(canvas.Image(), at_x, at_y);
                int wrong = 0;
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x) {
                        // The clip cut with the placed picture: clip {5, 2, 17, 9} with the
                        // picture at x 7 leaves x 7 to 21 and y 2 to 10.
                        const bool inside = x >= std::max(clip.x, at_x) &&
                                            y >= std::max(clip.y, at_y) &&
                                            x < std::min(clip.x + clip.w, at_x + W) &&
                                            y < std::min(clip.y + clip.h, at_y + H);
                        const uint32_t d = before[y * W + x];
                        uint32_t want = d;
                        if (inside) {
                            const uint32_t s = canvas.picture[(y - at_y) * W + (x - at_x)];
                            want = c.tinted ? ExactTinted(s, d, c.tint) : SdlBlend(s, d);
                        }
                        // The count rises only on a mismatch; the first three are described, the
                        // rest just counted.
                        if (canvas.target[y * W + x] != want && ++wrong <= 3)
                            ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex
                                          << canvas.target[y * W + x] << " instead of " << want;
                    }
                EXPECT_EQ(wrong, 0);
            }
}

TEST(SurfacePainterTest, FillsAndCopiesOpaqueAndBlendsColoursExactly) {
    struct Case {
        uint32_t rgba[4];
    };
    const Case colours[] = {{{255, 0, 0, 255}},
                            {{10, 200, 90, 128}},
                            {{255, 255, 255, 1}},
                            {{0, 0, 0, 254}},
                            {{30, 60, 90, 0}}};
    const PixelRect area{3, 2, 33, 7};
    for (const Case& c : colours) {
        SCOPED_TRACE(std::to_string(c.rgba[3]));
        Canvas canvas;
        const std::vector<uint32_t> before = canvas.target;
        SurfacePainter painter(canvas.target.data(), W, H, W);
        painter.BlendFill(area, ColorOf(c.rgba));
        int wrong = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint32_t d = before[y * W + x];
                uint32_t want = d;
                if (c.rgba[3] > 0 && x >= area.x && y >= area.y && x < area.x + area.w &&
                    y < area.y + area.h) {
                    const uint32_t a = c.rgba[3];
                    // A single rounding per channel: green 200 at alpha 128 over 100 is 38300 /
                    // 255, or 150.
                    want = Argb(255, Nearest255(c.rgba[0] * a + Channel(d, 16) * (255 - a)),
                                Nearest255(c.rgba[1] * a + Channel(d, 8) * (255 - a)),
                                Nearest255(c.rgba[2] * a + Channel(d, 0) * (255 - a)));
                }
                if (canvas.target[y * W + x] != want) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }

    // An opaque fill ignores the colour's alpha; a copy puts the picture's rows in place, cut
    // by the buffer's edges.
    Canvas canvas;
    SurfacePainter painter(canvas.target.data(), W, H, W);
    // Ends before x 7 and y 3, so (6, 2) is the last pixel filled and its right and lower
    // neighbours must differ.
    painter.Fill({-5, -5, 12, 8}, Color{0, 1, 0, 0.25f});
    EXPECT_EQ(canvas.target[0], 0xff00ff00u);
    EXPECT_EQ(canvas.target[2 * W + 6], 0xff00ff00u);
    EXPECT_NE(canvas.target[3 * W + 6], 0xff00ff00u);
    EXPECT_NE(canvas.target[2 * W + 7], 0xff00ff00u);
    std::vector<uint32_t> opaque(W * H);
    // Carrying its own index, a pixel copied to the wrong place shows.
    for (size_t i = 0; i < opaque.size(); ++i) opaque[i] = 0xff000000u | static_cast<uint32_t>(i);
    // Of the 20 by 5 picture, 10 columns and 3 rows fit, so the buffer's last pixel comes from row
    // 2, column 9, counted in steps of W.
    painter.Copy({opaque.data(), 20, 5, W}, W - 10, H - 3);
    EXPECT_EQ(canvas.target[(H - 3) * W + W - 10], opaque[0]);
    EXPECT_EQ(canvas.target[(H - 1) * W + W - 1], opaque[2 * W + 9]);
}
