// Resizing a picture (ARGB8888, straight alpha) in memory, for pictures drawn at another size
// than the one they were rendered at. Shrinking averages every source pixel the output pixel
// covers (an area filter), so a picture drawn at a quarter of its size in a small window keeps
// its thin lines instead of the sparkle that sampling four pixels gives; growing interpolates
// linearly. Colour is averaged weighted by alpha, so the invisible colour of transparent pixels
// never bleeds into an edge.
#pragma once

#include <cstdint>

namespace platform {

// Writes `src` (sw x sh, rows `sstride` pixels apart) resized to dw x dh into `dst` (rows
// `dstride` pixels apart). Sizes must be positive.
void ResizeImage(const uint32_t* src, int sw, int sh, int sstride, uint32_t* dst, int dw, int dh,
                 int dstride);

}  // namespace platform
