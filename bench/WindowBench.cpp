// Milliseconds per frame of the window showing the stage-sized scene (StageFixture.h) at
// 1080x1920 while it changes every frame (a cover fading over it, as a scene change does): the
// draw list built, painted and presented, through each of the desktop's two ways of drawing:
// SDL's OpenGL renderer (without vsync, to time the drawing itself) and the software painter
// into the window's own pixels. Needs a display: under Xvfb, with Mesa's software OpenGL,
//
//   xvfb-run -s '-screen 0 1200x2000x24' build/bin/escape-bench --benchmark_filter=Window
//
// A way of drawing that cannot be set up (no display, no OpenGL) is reported as skipped.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "StageFixture.h"
#include "platform/scene/DrawList.h"
#include "platform/scene/UISprite.h"
#include "platform/sdl/Letterbox.h"
#include "platform/sdl/SdlRenderer.h"

namespace {

using bench_support::Fixture;

struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // the window's pixels, when painted in software
    std::unique_ptr<platform::SdlRenderer> painter;
    std::string error;

    explicit Window(bool software) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return;
        }
        window = SDL_CreateWindow("Escape bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  1080, 1920, 0);
        if (!window) {
            error = SDL_GetError();
            return;
        }
        if (software) {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            surface = SDL_GetWindowSurface(window);
            renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        } else {
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        }
        if (!renderer) {
            error = SDL_GetError();
            return;
        }
        painter = std::make_unique<platform::SdlRenderer>(renderer, surface);
    }
    ~Window() {
        painter.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void Show(const platform::DrawList& list) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        painter->Draw(list, platform::Letterbox::Fit(w, h));
        SDL_RenderPresent(renderer);
        if (surface) SDL_UpdateWindowSurface(window);
    }
};

void WindowFrame(benchmark::State& state, bool software) {
    Fixture f;
    Window window(software);
    if (!window.painter) {
        state.SkipWithError(("no window: " + window.error).c_str());
        return;
    }
    platform::GameObject* cover = f.engine->CreateObject("Cover");
    cover->SetLayer(platform::Layer::UI);
    auto* sprite = cover->AddComponent<platform::UISprite>();
    sprite->width = 1080;
    sprite->height = 1920;
    sprite->color = {0, 0, 0, 0};
    window.Show(platform::DrawList::Build(*f.engine));  // pictures loaded, glyphs cached
    int tick = 0;
    for (auto _ : state) {
        sprite->color.a = static_cast<float>(tick++ % 60) / 120.f;
        f.engine->Frame(1.0 / 60);
        window.Show(platform::DrawList::Build(*f.engine));
        SDL_PumpEvents();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void WindowFrameSoftware(benchmark::State& state) {
    WindowFrame(state, true);
}
BENCHMARK(WindowFrameSoftware)->Unit(benchmark::kMillisecond)->UseRealTime();

void WindowFrameOpenGL(benchmark::State& state) {
    WindowFrame(state, false);
}
BENCHMARK(WindowFrameOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
