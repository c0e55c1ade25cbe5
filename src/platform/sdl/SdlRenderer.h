// Paints a DrawList with an SDL renderer: the window's (hardware) or one over a surface
// (software, for screenshots and the headless backend). The reference screen is drawn into the
// letterbox of the output, the bars are black. A command with a clip paints only inside it.
//
// Pictures are found by SpriteFiles: the PNG the build rendered from assets/sprites/NAME.svg,
// or NAME.png, at the picture's size on the reference screen. A picture drawn at that size or
// larger (a window larger than the reference screen) is drawn from it scaled with linear
// filtering; drawn smaller, from a copy resized to the drawn size with an area filter, so it
// stays crisp and alias-free in a small window. Nothing is decoded until it is first drawn. A
// name without a picture is drawn as a placeholder: a rectangle in a colour made from the name,
// a border, and the name written on it. Every texture (pictures, placeholders, pieces of text)
// is cached; pictures not drawn for a while, or drawn longest ago once the cache is full, are
// let go and loaded again when next drawn.
#pragma once

#include <cstddef>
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

    // Pictures decoded ahead on worker threads. LoadAhead starts on those `list` draws into
    // `box` (the first frame's, before any renderer exists: the window opens meanwhile); a
    // renderer that Adopts them draws its next frame with them.
    class Preload;
    static std::shared_ptr<Preload> LoadAhead(const DrawList& list, const Letterbox& box);
    void Adopt(std::shared_ptr<Preload> preload);
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Draws from now on with `renderer` into `target` (a software renderer's surface, such as
    // the window's pixels made anew after a resize). The pictures already loaded are kept
    // when both old and new targets are painted directly.
    void SetTarget(SDL_Renderer* renderer, SDL_Surface* target);

    // Clears the whole output and draws the list into `box`. Does not present. False when a
    // picture was drawn from a stand-in of another size (the raster budget was spent): drawing
    // the same list again on a later frame finishes it.
    bool Draw(const DrawList& list, const Letterbox& box);

    // How many pixels of pictures already drawn at another size may be rasterised anew in one
    // frame (the rest draw scaled for a while); negative: no limit, every frame exact.
    void SetRasterBudget(long pixels_per_frame);

    // Pictures are looked up here (default: the assets folder's sprites/), and their rendered
    // PNGs in the rendered folder (default: SpriteFiles::FromConfig).
    void SetSpriteDir(std::filesystem::path dir);
    void SetRenderedDir(std::filesystem::path dir);
    // Whether a picture file exists for the name (false draws the placeholder).
    bool HasPicture(std::string_view sprite);
    // The bytes of pictures held after the last frame drawn (tests, tools).
    size_t PictureBytes() const;

    // The placeholder colour of a sprite name (opaque, never near black or white).
    static Color PlaceholderColor(std::string_view sprite);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
