#include "platform/sdl/SurfacePainter.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Rows are painted LANES pixels at a time in vectors of 16-bit channel lanes: every product
// below (a channel times an alpha, at most 255 * 255, plus the rounding) fits 16 bits, so one
// vector multiply does 16 channels. Each row function is also built for AVX2, picked at run
// time, which does twice as many per instruction.
constexpr int LANES = 8;
using U32v = uint32_t __attribute__((vector_size(4 * LANES)));
using U16v = uint16_t __attribute__((vector_size(4 * LANES)));

// The helpers below return vectors wider than the default target's registers, which the AVX2
// and the default builds of a row function would pass differently: they are always inlined
// (even without optimisation), so no call between the two ever happens.
#pragma GCC diagnostic ignored "-Wpsabi"
#define ESCAPE_VECTOR_HELPER [[gnu::always_inline]] inline
#if defined(__clang__)
// clang refuses the wide vector returns between an AVX2 clone and the helpers even though they
// are inlined; its builds (the fuzzers) paint with the default code alone.
#define ESCAPE_ROW_KERNEL
#else
#define ESCAPE_ROW_KERNEL __attribute__((target_clones("avx2", "default")))
#endif

ESCAPE_VECTOR_HELPER U32v Load(const uint32_t* p) {
    U32v v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
ESCAPE_VECTOR_HELPER void Store(uint32_t* p, const U32v& v) {
    std::memcpy(p, &v, sizeof v);
}
// Blue and red of each pixel in two 16-bit lanes; green and alpha in two more.
ESCAPE_VECTOR_HELPER U16v BlueRed(const U32v& v) {
    return __builtin_bit_cast(U16v, v & 0x00ff00ffu);
}
ESCAPE_VECTOR_HELPER U16v GreenAlpha(const U32v& v) {
    return __builtin_bit_cast(U16v, (v >> 8) & 0x00ff00ffu);
}
// The pixels again from lanes that hold values up to 255, made opaque.
ESCAPE_VECTOR_HELPER U32v Join(const U16v& blue_red, const U16v& green_alpha) {
    return __builtin_bit_cast(U32v, blue_red) | (__builtin_bit_cast(U32v, green_alpha) << 8) |
           0xff000000u;
}
// Each pixel's alpha (in the low 16 bits of its 32) in both of its lanes.
ESCAPE_VECTOR_HELPER U16v Spread(const U32v& alpha) {
    return __builtin_bit_cast(U16v, alpha | (alpha << 16));
}
// x / 255 rounded to nearest, exact for x up to 255 * 255.
ESCAPE_VECTOR_HELPER U16v Div255(const U16v& x) {
    const U16v y = x + 128;
    return (y + (y >> 8)) >> 8;
}
inline uint32_t Div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}
// A lane mask (all ones where true) as pixels.
template <class Mask>
ESCAPE_VECTOR_HELPER U32v Bits(const Mask& m) {
    return __builtin_bit_cast(U32v, m);
}

// SDL's blended copy, exactly: s * a / 256 + d * (255 - a) / 256 per channel, each product
// rounded down, and the source itself where it is opaque.
inline uint32_t BlendPixel(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24, inv = 255 - a;
    if (a == 0) return d;
    if (a == 255) return s;
    const uint32_t rb = ((((s & 0x00ff00ffu) * a) >> 8) & 0x00ff00ffu) +
                        ((((d & 0x00ff00ffu) * inv) >> 8) & 0x00ff00ffu);
    const uint32_t g = ((((s >> 8) & 0xffu) * a) >> 8) + ((((d >> 8) & 0xffu) * inv) >> 8);
    return 0xff000000u | rb | (g << 8);
}

// Whether every lane of a comparison is true, or none is.
template <class Mask>
ESCAPE_VECTOR_HELPER bool All(const Mask& m) {
    uint64_t q[sizeof m / 8];
    std::memcpy(q, &m, sizeof m);
    uint64_t all = ~0ull;
    for (uint64_t v : q) all &= v;
    return all == ~0ull;
}

ESCAPE_ROW_KERNEL void BlendRow(uint32_t* __restrict dst, const uint32_t* __restrict src, int n) {
    int i = 0;
    for (; i + LANES <= n; i += LANES) {
        const U32v s = Load(src + i);
        const U32v a = s >> 24;
        // Most of a picture is wholly clear or wholly opaque: those runs need no blending, and
        // clear ones not even a look at the target.
        if (All(a == 0)) continue;
        if (All(a == 255)) {
            Store(dst + i, s);
            continue;
        }
        const U32v d = Load(dst + i);
        const U16v a2 = Spread(a), inv = 255 - a2;
        U32v out = Join(((BlueRed(s) * a2) >> 8) + ((BlueRed(d) * inv) >> 8),
                        ((GreenAlpha(s) * a2) >> 8) + ((GreenAlpha(d) * inv) >> 8));
        const U32v opaque = Bits(a == 255), clear = Bits(a == 0);
        out = (s & opaque) | (out & ~opaque);
        out = (d & clear) | (out & ~clear);
        Store(dst + i, out);
    }
    for (; i < n; ++i) dst[i] = BlendPixel(src[i], dst[i]);
}

// The tint's channels in the lanes of BlueRed and GreenAlpha.
struct TintLanes {
    U16v blue_red, green_alpha;
};

inline uint32_t BlendTintedPixel(uint32_t s, uint32_t d, uint32_t tr, uint32_t tg, uint32_t tb,
                                 uint32_t ta) {
    const uint32_t a = Div255((s >> 24) * ta), inv = 255 - a;
    const uint32_t r = Div255(((s >> 16) & 0xffu) * tr), g = Div255(((s >> 8) & 0xffu) * tg),
                   b = Div255((s & 0xffu) * tb);
    return 0xff000000u | (Div255(r * a + ((d >> 16) & 0xffu) * inv) << 16) |
           (Div255(g * a + ((d >> 8) & 0xffu) * inv) << 8) | Div255(b * a + (d & 0xffu) * inv);
}

// Multiplying by 255 and by an alpha of 255 or 0 round exactly, so one formula serves every
// tint and every source alpha.
ESCAPE_ROW_KERNEL void BlendTintedRow(uint32_t* __restrict dst, const uint32_t* __restrict src,
                                      int n, const TintLanes& tint, const uint32_t (&t)[4]) {
    int i = 0;
    for (; i + LANES <= n; i += LANES) {
        const U32v s = Load(src + i), d = Load(dst + i);
        const U16v br = Div255(BlueRed(s) * tint.blue_red);
        const U16v ga = Div255(GreenAlpha(s) * tint.green_alpha);
        const U16v a2 = Spread(__builtin_bit_cast(U32v, ga) >> 16), inv = 255 - a2;
        Store(dst + i,
              Join(Div255(br * a2 + BlueRed(d) * inv), Div255(ga * a2 + GreenAlpha(d) * inv)));
    }
    for (; i < n; ++i) dst[i] = BlendTintedPixel(src[i], dst[i], t[0], t[1], t[2], t[3]);
}

// `base` holds colour * alpha + 128 per channel in the lanes of BlueRed and GreenAlpha.
ESCAPE_ROW_KERNEL void BlendFillRow(uint32_t* __restrict dst, int n, const TintLanes& base,
                                    uint32_t inv, const uint32_t (&k)[3]) {
    int i = 0;
    const U16v inv2 = U16v{} + static_cast<uint16_t>(inv);
    for (; i + LANES <= n; i += LANES) {
        const U32v d = Load(dst + i);
        U16v br = base.blue_red + BlueRed(d) * inv2, ga = base.green_alpha + GreenAlpha(d) * inv2;
        br = (br + (br >> 8)) >> 8;
        ga = (ga + (ga >> 8)) >> 8;
        Store(dst + i, Join(br, ga));
    }
    for (; i < n; ++i) {
        const uint32_t d = dst[i];
        auto mix = [&](uint32_t base_k, uint32_t v) {
            uint32_t x = base_k + v * inv;
            return (x + (x >> 8)) >> 8;
        };
        dst[i] = 0xff000000u | (mix(k[0], (d >> 16) & 0xffu) << 16) |
                 (mix(k[1], (d >> 8) & 0xffu) << 8) | mix(k[2], d & 0xffu);
    }
}

TintLanes Lanes(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    TintLanes t;
    for (int k = 0; k < 2 * LANES; k += 2) {
        t.blue_red[k] = static_cast<uint16_t>(b), t.blue_red[k + 1] = static_cast<uint16_t>(r);
        t.green_alpha[k] = static_cast<uint16_t>(g),
        t.green_alpha[k + 1] = static_cast<uint16_t>(a);
    }
    return t;
}

}  // namespace

SurfacePainter::SurfacePainter(uint32_t* pixels, int w, int h, int stride)
    : pixels_(pixels), w_(w), h_(h), stride_(stride), clip_{0, 0, w, h} {}

void SurfacePainter::SetClip(PixelRect clip) {
    clip_ = clip;
}

bool SurfacePainter::Visible(int x, int y, int w, int h, PixelRect& area) const {
    const int x0 = std::max({x, clip_.x, 0}), y0 = std::max({y, clip_.y, 0});
    const int x1 = std::min({x + w, clip_.x + clip_.w, w_});
    const int y1 = std::min({y + h, clip_.y + clip_.h, h_});
    if (x0 >= x1 || y0 >= y1) return false;
    area = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

void SurfacePainter::Fill(PixelRect r, Color c) {
    PixelRect area;
    if (!Visible(r.x, r.y, r.w, r.h, area)) return;
    const uint32_t argb =
        0xff000000u | (uint32_t{c.R8()} << 16) | (uint32_t{c.G8()} << 8) | uint32_t{c.B8()};
    for (int y = area.y; y < area.y + area.h; ++y) std::fill_n(Row(y) + area.x, area.w, argb);
}

void SurfacePainter::BlendFill(PixelRect r, Color c) {
    const uint32_t a = c.A8();
    PixelRect area;
    if (a == 0 || !Visible(r.x, r.y, r.w, r.h, area)) return;
    const uint32_t k[3] = {c.R8() * a + 128, c.G8() * a + 128, c.B8() * a + 128};
    const TintLanes base = Lanes(k[0], k[1], k[2], 0);
    for (int y = area.y; y < area.y + area.h; ++y)
        BlendFillRow(Row(y) + area.x, area.w, base, 255 - a, k);
}

void SurfacePainter::Copy(const Image& src, int x, int y) {
    PixelRect area;
    if (!Visible(x, y, src.w, src.h, area)) return;
    for (int row = area.y; row < area.y + area.h; ++row)
        std::memcpy(Row(row) + area.x,
                    src.pixels + static_cast<long>(row - y) * src.stride + (area.x - x),
                    sizeof(uint32_t) * area.w);
}

void SurfacePainter::Blend(const Image& src, int x, int y) {
    PixelRect area;
    if (!Visible(x, y, src.w, src.h, area)) return;
    for (int row = area.y; row < area.y + area.h; ++row)
        BlendRow(Row(row) + area.x,
                 src.pixels + static_cast<long>(row - y) * src.stride + (area.x - x), area.w);
}

void SurfacePainter::BlendTinted(const Image& src, int x, int y, Color tint) {
    const uint32_t t[4] = {tint.R8(), tint.G8(), tint.B8(), tint.A8()};
    PixelRect area;
    if (t[3] == 0 || !Visible(x, y, src.w, src.h, area)) return;
    const TintLanes lanes = Lanes(t[0], t[1], t[2], t[3]);
    for (int row = area.y; row < area.y + area.h; ++row)
        BlendTintedRow(Row(row) + area.x,
                       src.pixels + static_cast<long>(row - y) * src.stride + (area.x - x), area.w,
                       lanes, t);
}

}  // namespace platform
