// Drawing without a display: the frame painted by SDL's software renderer into a surface in
// memory, for screenshots, the headless backend and pixel tests. Needs no window and no video
// driver. The output is 1080x1920 by default; any other size shows the reference screen
// letterboxed in it, exactly as a window of that size would.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/scene/DrawList.h"
#include "platform/scene/Engine.h"

namespace platform {

class SdlRenderer;

class SoftwareRenderer {
public:
    struct Pixel {
        uint8_t r = 0, g = 0, b = 0, a = 0;
        friend bool operator==(Pixel, Pixel) = default;
    };

    explicit SoftwareRenderer(int width = Engine::SCREEN_WIDTH, int height = Engine::SCREEN_HEIGHT);
    ~SoftwareRenderer();
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

    // False (with the reason in Error()) when the surface or renderer could not be made.
    bool Ok() const;
    const std::string& Error() const;
    int Width() const;
    int Height() const;

    // Paints the engine's current frame (or a list); the result stays until the next call.
    void Render(const Engine& engine);
    void Render(const DrawList& list);
    // The renderer, for its sprite folder and picture look-ups.
    SdlRenderer& Painter();

    Pixel At(int x, int y) const;  // {0,0,0,0} outside the output
    bool SavePng(const std::string& path, std::string& error) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Renders the current frame in software and writes it as a PNG (the headless runner's
// `screenshot FILE [WxH]`): at the reference size, or letterboxed into width x height as a
// window of that size shows it. False with a message when it cannot.
bool SaveScreenshot(Engine& engine, const std::string& png_path, std::string& error);
bool SaveScreenshot(Engine& engine, const std::string& png_path, int width, int height,
                    std::string& error);

// Makes label wrapping and growth measure with the fonts that draw them. Call once at start-up,
// before scenes are loaded, in every backend that may draw (desktop and headless alike).
void InstallTextMetrics();

}  // namespace platform
