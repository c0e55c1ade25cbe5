/*
 * Draws frames into a surface in memory and reads them back as single pixels or a PNG. The
 * surface, the SDL renderer and the painter are each built on the one before; construction stops
 * at the first failure and keeps its message. Render sends a draw list through the painter and
 * flushes it, after which At and SavePng read the surface directly. SaveScreenshot runs that whole
 * sequence for one frame.
 */
#include "platform/sdl/SoftwareRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/sdl/FontLibrary.h"
#include "platform/sdl/Letterbox.h"
#include "platform/sdl/SdlRenderer.h"

namespace platform {

struct SoftwareRenderer::Impl {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlRenderer> painter;
    std::string error;

    // Tears down in reverse order of construction. The null checks cover a construction that
    // stopped halfway.
    ~Impl() {
        painter.reset();  // its textures belong to the renderer
        // Freed before the surface it draws into.
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

SoftwareRenderer::SoftwareRenderer(int width, int height) : impl_(std::make_unique<Impl>()) {
    if (width <= 0 || height <= 0) {
        impl_->error = "bad output size " + std::to_string(width) + "x" + std::to_string(height);
        return;
    }
    impl_->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!impl_->surface) {
        impl_->error = std::string("cannot make a surface: ") + SDL_GetError();
        return;
    }
    impl_->renderer = SDL_CreateSoftwareRenderer(impl_->surface);
    if (!impl_->renderer) {
        impl_->error = std::string("cannot make a software renderer: ") + SDL_GetError();
        return;
    }
    impl_->painter = std::make_unique<SdlRenderer>(impl_->renderer, impl_->surface);
    // A screenshot is one frame: every picture exactly at its size.
    impl_->painter->SetRasterBudget(-1);
}

SoftwareRenderer::~SoftwareRenderer() = default;

bool SoftwareRenderer::Ok() const {
    // The painter is made last, so having one means the surface and renderer exist too.
    return impl_->painter != nullptr;
}
const std::string& SoftwareRenderer::Error() const {
    return impl_->error;
}
int SoftwareRenderer::Width() const {
    // The surface can exist while Ok() is false, if only the renderer failed.
    return impl_->surface ? impl_->surface->w : 0;
}
int SoftwareRenderer::Height() const {
    return impl_->surface ? impl_->surface->h : 0;
}
// Call only when Ok(): there is no painter to refer to otherwise.
SdlRenderer& SoftwareRenderer::Painter() {
    return *impl_->painter;
}

void SoftwareRenderer::Render(const Engine& engine) {
    Render(DrawList::Build(engine));
}

void SoftwareRenderer::Render(const DrawList& list) {
    if (!Ok()) return;
    impl_->painter->Draw(list, Letterbox::Fit(Width(), Height()));
    // SDL may queue drawing commands; flushing carries them out before the pixels are read.
    SDL_RenderFlush(impl_->renderer);
}

SoftwareRenderer::Pixel SoftwareRenderer::At(int x, int y) const {
    SDL_Surface* s = impl_->surface;
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return {};
    // The pitch is in bytes and may include padding, so the row is found by bytes and only then
    // indexed by pixel. At width 1080 a row takes at least 4320 bytes.
    Uint32 v =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
    Pixel p;
    SDL_GetRGBA(v, s->format, &p.r, &p.g, &p.b, &p.a);
    return p;
}

bool SoftwareRenderer::SavePng(const std::string& path, std::string& error) const {
    if (!impl_->surface) {
        error = impl_->error;
        return false;
    }
    // IMG_SavePNG returns 0 on success.
    if (IMG_SavePNG(impl_->surface, path.c_str()) != 0) {
        error = "cannot write " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

bool SaveScreenshot(Engine& engine, const std::string& png_path, std::string& error) {
    return SaveScreenshot(engine, png_path, Engine::SCREEN_WIDTH, Engine::SCREEN_HEIGHT, error);
}

bool SaveScreenshot(Engine& engine, const std::string& png_path, int width, int height,
                    std::string& error) {
    // Comes before the frame is drawn, so labels are measured with the drawing fonts.
    InstallTextMetrics();
    SoftwareRenderer renderer(width, height);
    if (!renderer.Ok()) {
        error = renderer.Error();
        return false;
    }
    renderer.Render(engine);
    return renderer.SavePng(png_path, error);
}

void InstallTextMetrics() {
    static bool installed = false;
    if (installed) return;
    // Later calls return at once, so each screenshot can call this freely.
    installed = true;
    FontLibrary::Shared().InstallMetrics();
}

}  // namespace platform
