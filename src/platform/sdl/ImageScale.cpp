#include "platform/sdl/ImageScale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// The source pixels an output pixel is made of, with their weights (summing to 1), for one
// axis: every pixel of the covered span, weighted by how much of it is covered, when shrinking;
// the two nearest pixel centres, linearly, when growing.
struct Taps {
    std::vector<int> first;     // per output pixel: index of its first tap
    std::vector<int> count;     // per output pixel: number of taps
    std::vector<int> source;    // per tap: source pixel
    std::vector<float> weight;  // per tap
};

Taps MakeTaps(int from, int to) {
    Taps t;
    t.first.resize(to);
    t.count.resize(to);
    const double scale = static_cast<double>(from) / to;
    for (int o = 0; o < to; ++o) {
        t.first[o] = static_cast<int>(t.source.size());
        if (scale > 1) {
            const double a = o * scale, b = (o + 1) * scale;
            for (int s = static_cast<int>(a); s < from && s < b; ++s) {
                double cover = std::min<double>(s + 1, b) - std::max<double>(s, a);
                if (cover <= 1e-9) continue;
                t.source.push_back(s);
                t.weight.push_back(static_cast<float>(cover / scale));
            }
        } else {
            const double c = (o + 0.5) * scale - 0.5;
            const int s0 = static_cast<int>(std::floor(c));
            const float f = static_cast<float>(c - s0);
            t.source.push_back(std::clamp(s0, 0, from - 1));
            t.weight.push_back(1 - f);
            t.source.push_back(std::clamp(s0 + 1, 0, from - 1));
            t.weight.push_back(f);
        }
        t.count[o] = static_cast<int>(t.source.size()) - t.first[o];
    }
    return t;
}

}  // namespace

void ResizeImage(const uint32_t* src, int sw, int sh, int sstride, uint32_t* dst, int dw, int dh,
                 int dstride) {
    const Taps across = MakeTaps(sw, dw), down = MakeTaps(sh, dh);
    // One source row resized across, premultiplied: a, r*a, g*a, b*a per output pixel. Rows
    // are made as the output rows ask for them; neighbouring output rows share some.
    std::vector<float> cache;
    std::vector<int> cached_row;
    const int slots = 1 + *std::max_element(down.count.begin(), down.count.end());
    cache.resize(static_cast<size_t>(slots) * dw * 4);
    cached_row.assign(slots, -1);
    auto row = [&](int s) -> const float* {
        const int slot = s % slots;
        float* out = &cache[static_cast<size_t>(slot) * dw * 4];
        if (cached_row[slot] == s) return out;
        cached_row[slot] = s;
        const uint32_t* in = src + static_cast<long>(s) * sstride;
        for (int o = 0; o < dw; ++o) {
            float a = 0, r = 0, g = 0, b = 0;
            for (int k = across.first[o], end = k + across.count[o]; k < end; ++k) {
                const uint32_t p = in[across.source[k]];
                const float pa = static_cast<float>(p >> 24) * across.weight[k];
                a += pa;
                r += pa * static_cast<float>((p >> 16) & 0xff);
                g += pa * static_cast<float>((p >> 8) & 0xff);
                b += pa * static_cast<float>(p & 0xff);
            }
            out[o * 4] = a, out[o * 4 + 1] = r, out[o * 4 + 2] = g, out[o * 4 + 3] = b;
        }
        return out;
    };
    std::vector<float> acc(static_cast<size_t>(dw) * 4);
    for (int y = 0; y < dh; ++y) {
        std::fill(acc.begin(), acc.end(), 0.f);
        for (int k = down.first[y], end = k + down.count[y]; k < end; ++k) {
            const float* r = row(down.source[k]);
            const float w = down.weight[k];
            for (int i = 0; i < dw * 4; ++i) acc[i] += r[i] * w;
        }
        uint32_t* out = dst + static_cast<long>(y) * dstride;
        for (int x = 0; x < dw; ++x) {
            const float a = acc[x * 4];
            if (a < 0.5f) {
                out[x] = 0;
                continue;
            }
            auto channel = [&](int i) {
                return static_cast<uint32_t>(std::clamp(acc[x * 4 + i] / a + 0.5f, 0.f, 255.f));
            };
            const uint32_t alpha = static_cast<uint32_t>(std::min(a + 0.5f, 255.f));
            out[x] = (alpha << 24) | (channel(1) << 16) | (channel(2) << 8) | channel(3);
        }
    }
}

}  // namespace platform
