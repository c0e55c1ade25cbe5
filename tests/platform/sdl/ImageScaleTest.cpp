// Pictures drawn at another size than they were rendered at: shrinking averages what each
// output pixel covers, weighted by alpha; growing interpolates.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/ImageScale.h"

using platform::ResizeImage;

namespace {

constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

std::vector<uint32_t> Resize(const std::vector<uint32_t>& src, int sw, int sh, int dw, int dh) {
    std::vector<uint32_t> out(static_cast<size_t>(dw) * dh, 0xdeadbeef);
    ResizeImage(src.data(), sw, sh, sw, out.data(), dw, dh, dw);
    return out;
}

}  // namespace

TEST(ResizeImage, ShrinkingAveragesEveryCoveredPixel) {
    // Thin black and white stripes one pixel wide: a quarter-size copy is an even grey, where
    // sampling would give all black or all white.
    std::vector<uint32_t> stripes(8 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            stripes[y * 8 + x] = x % 2 ? Argb(255, 255, 255, 255) : Argb(255, 0, 0, 0);
    for (uint32_t p : Resize(stripes, 8, 8, 2, 2)) EXPECT_EQ(p, Argb(255, 128, 128, 128));
    // A size that does not divide: 3 source pixels into 2 share the middle one.
    std::vector<uint32_t> row = {Argb(255, 0, 0, 0), Argb(255, 90, 90, 90),
                                 Argb(255, 180, 180, 180)};
    auto two = Resize(row, 3, 1, 2, 1);
    EXPECT_EQ(two[0], Argb(255, 30, 30, 30));     // (0 * 1 + 90 * 0.5) / 1.5
    EXPECT_EQ(two[1], Argb(255, 150, 150, 150));  // (90 * 0.5 + 180 * 1) / 1.5
}

TEST(ResizeImage, TransparentPixelsLendNoColourToAnEdge) {
    // Opaque red beside fully transparent green: the mix is half see-through red, not brown.
    std::vector<uint32_t> edge = {Argb(255, 255, 0, 0), Argb(0, 0, 255, 0)};
    EXPECT_EQ(Resize(edge, 2, 1, 1, 1)[0], Argb(128, 255, 0, 0));
    // What is wholly transparent stays so.
    std::vector<uint32_t> clear(4 * 4, Argb(0, 10, 20, 30));
    for (uint32_t p : Resize(clear, 4, 4, 3, 2)) EXPECT_EQ(p, 0u);
}

TEST(ResizeImage, GrowingAndKeepingTheSizeKeepTheColours) {
    const uint32_t teal = Argb(200, 0, 128, 128);
    std::vector<uint32_t> flat(3 * 3, teal);
    for (uint32_t p : Resize(flat, 3, 3, 7, 5)) EXPECT_EQ(p, teal);
    std::vector<uint32_t> mixed = {Argb(255, 1, 2, 3), Argb(255, 4, 5, 6), Argb(10, 7, 8, 9),
                                   Argb(255, 10, 11, 12)};
    EXPECT_EQ(Resize(mixed, 2, 2, 2, 2), mixed);
    // Growing between two colours passes through the colours between them.
    std::vector<uint32_t> ramp = {Argb(255, 0, 0, 0), Argb(255, 200, 200, 200)};
    auto grown = Resize(ramp, 2, 1, 4, 1);
    EXPECT_EQ(grown.front(), Argb(255, 0, 0, 0));
    EXPECT_EQ(grown.back(), Argb(255, 200, 200, 200));
    EXPECT_EQ(grown[1], Argb(255, 50, 50, 50));
    EXPECT_EQ(grown[2], Argb(255, 150, 150, 150));
}
