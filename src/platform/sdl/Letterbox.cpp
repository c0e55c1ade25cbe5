/*
 * Finds the largest centred rectangle of the reference aspect that an output can hold, and maps
 * points through it both ways. The mappings use the rounded view size rather than `scale`, so they
 * match the whole-pixel rectangle that is drawn.
 */
#include "platform/sdl/Letterbox.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"

namespace platform {

Letterbox Letterbox::Fit(int output_w, int output_h) {
    Letterbox box;
    box.output_w = std::max(output_w, 0);
    box.output_h = std::max(output_h, 0);
    constexpr float W = Engine::SCREEN_WIDTH, H = Engine::SCREEN_HEIGHT;
    if (box.output_w == 0 || box.output_h == 0) {
        box.scale = 0;
        return box;
    }
    // The tighter side decides: a 1920x1080 output gives min(1.78, 0.5625), so a view of 608x1080
    // (607.5 rounded up) with view_x 656.
    box.scale = std::min(box.output_w / W, box.output_h / H);
    box.view_w = std::clamp(static_cast<int>(std::lround(W * box.scale)), 1, box.output_w);
    box.view_h = std::clamp(static_cast<int>(std::lround(H * box.scale)), 1, box.output_h);
    box.view_x = (box.output_w - box.view_w) / 2;
    box.view_y = (box.output_h - box.view_h) / 2;
    return box;
}

Vec2 Letterbox::ToOutput(Vec2 r) const {
    return {view_x + r.x * view_w / Engine::SCREEN_WIDTH,
            view_y + r.y * view_h / Engine::SCREEN_HEIGHT};
}

bool Letterbox::ToReference(Vec2 o, Vec2& reference) const {
    if (view_w <= 0 || view_h <= 0) return false;
    // The far edges are exclusive: the first pixel past the view is already bar.
    if (o.x < view_x || o.y < view_y || o.x >= view_x + view_w || o.y >= view_y + view_h)
        return false;
    reference = {(o.x - view_x) * Engine::SCREEN_WIDTH / view_w,
                 (o.y - view_y) * Engine::SCREEN_HEIGHT / view_h};
    return true;
}

Vec2 Letterbox::ClampedReference(Vec2 o) const {
    // An empty view would mean dividing by zero, so the middle of the screen is returned.
    if (view_w <= 0 || view_h <= 0)
        return {Engine::SCREEN_WIDTH / 2.f, Engine::SCREEN_HEIGHT / 2.f};
    Vec2 r{(o.x - view_x) * Engine::SCREEN_WIDTH / view_w,
           (o.y - view_y) * Engine::SCREEN_HEIGHT / view_h};
    return {std::clamp(r.x, 0.f, static_cast<float>(Engine::SCREEN_WIDTH)),
            std::clamp(r.y, 0.f, static_cast<float>(Engine::SCREEN_HEIGHT))};
}

}  // namespace platform
