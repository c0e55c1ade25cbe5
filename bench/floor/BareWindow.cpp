// The floor the game's window is measured against: a bare SDL2 program that opens a window of
// the same size with the same renderer flags, presents one cleared frame, reports when, then
// waits for events until it is closed or its time is up. It links SDL2 alone.
//
//   escape-bench-floor [--window WxH] [--quit-after SECONDS]
//
// It prints "first frame presented after S s" to stderr, the same words as the game's log line.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/ProcessClock.h"

int main(int argc, char** argv) {
    int w = 1080, h = 1920;
    double quit_after = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--window") && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w < 1 || h < 1) return 2;
        } else if (!std::strcmp(argv[i], "--quit-after") && i + 1 < argc) {
            quit_after = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: escape-bench-floor [--window WxH] [--quit-after S]\n");
            return 2;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 3;
    }
    SDL_Window* window = SDL_CreateWindow("Floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        window
            ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
            : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 3;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    std::fprintf(stderr, "first frame presented after %.3f s\n",
                 platform::SecondsSinceProcessStart());
    bool quit = false;
    while (!quit) {
        int wait_ms = -1;
        if (quit_after > 0) {
            double left = quit_after - platform::SecondsSinceProcessStart();
            if (left <= 0) break;
            wait_ms = static_cast<int>(left * 1000) + 1;
        }
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, wait_ms)) {
            do {
                if (e.type == SDL_QUIT) quit = true;
                if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    SDL_RenderClear(renderer);
                    SDL_RenderPresent(renderer);
                }
            } while (SDL_PollEvent(&e));
        }
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
