// The desktop backend: a real window showing the reference screen letterboxed (never
// stretched), drawn at the window's pixel size so it stays sharp on high-density displays.
//
// The window's loop: events -> Engine::Frame(dt) -> draw -> present, at the display's refresh
// (vsync) or 60 Hz. Left mouse button and touch are the primary pointer, mapped into the
// reference screen (presses on the bars are ignored). Keys go to Input::PushKey and press their
// on-screen buttons (KeyShortcuts); F11 toggles fullscreen; the close button quits. Losing the
// focus or being minimised pauses the app (Engine::SetAppPaused), coming back resumes it.
#pragma once

#include "platform/scene/Engine.h"
#include "platform/sdl/SoftwareRenderer.h"

namespace platform {

struct DesktopOptions {
    int width = 0, height = 0;  // window size in screen units; 0: a portrait size that fits
    bool fullscreen = false;
};

// The exit status when no window could be opened (no display, no video system): scripts tell
// it from the game's own failures and fall back to the headless run.
constexpr int NO_WINDOW_EXIT = 3;

// Runs until the window is closed or the engine asks to quit. Returns the exit status (0, or
// NO_WINDOW_EXIT when the window could not be opened).
int RunDesktop(Engine& engine, const DesktopOptions& options);

}  // namespace platform
