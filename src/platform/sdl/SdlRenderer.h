// Paints a DrawList with an SDL renderer: the window's (hardware) or one over a surface
// (software, for screenshots and the headless backend). The reference screen is drawn into the
// letterbox of the output, the bars are black. A command with a clip paints only inside it.
//
// Pictures are assets/sprites/NAME.svg or NAME.png. An SVG is rasterised at the size it is
// drawn, so it stays sharp at any window size; a PNG is loaded once and scaled. A name without
// a picture is drawn as a placeholder: a rectangle in a colour made from the name, a border, and
// the name written on it. Every texture (pictures, placeholders, pieces of text) is cached and
// dropped after a while unused.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/scene/DrawList.h"
#include "platform/sdl/Letterbox.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace platform {

class SdlRenderer {
public:
    // `renderer` is not owned and must outlive this object (its textures are freed here). A
    // software renderer's ARGB8888 target surface, when given, is painted straight into, much
    // faster than through SDL's software blits (which then draw only missing-glyph boxes).
    explicit SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target = nullptr);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears the whole output and draws the list into `box`. Does not present.
    void Draw(const DrawList& list, const Letterbox& box);

    // How many pixels of pictures already drawn at another size may be rasterised anew in one
    // frame (the rest draw scaled for a while); negative: no limit, every frame exact.
    void SetRasterBudget(long pixels_per_frame);

    // Pictures are looked up here (default: the assets folder's sprites/).
    void SetSpriteDir(std::filesystem::path dir);
    // Whether a picture file exists for the name (false draws the placeholder).
    bool HasPicture(std::string_view sprite);

    // The placeholder colour of a sprite name (opaque, never near black or white).
    static Color PlaceholderColor(std::string_view sprite);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
