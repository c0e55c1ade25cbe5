// The desktop backend: a real window showing the reference screen letterboxed (never
// stretched), drawn at the window's pixel size so it stays sharp on high-density displays.
//
// The window's loop sleeps until something happens: an event (input, the window shown or
// resized, an action posted to the main-thread queue from another thread), or the moment the
// engine says something is due (Engine::NextDueIn: a tween, a routine's wait, a sound's end, a
// web request, the ad network). Then it runs Engine::Frame with the real time elapsed, so game
// time keeps pace with the clock however long it slept, builds the frame's draw list, and
// draws and presents it only when it differs from the one on screen. While the picture or the
// sound changes, and for a moment after, frames run at the display's refresh (vsync, or its
// rate by the clock); a still screen runs a frame a few times a second for game code that
// counts time in Update(), and draws nothing.
//
// Drawing: SDL's OpenGL renderer, or, where the only OpenGL rasterises on the processor (Mesa's
// llvmpipe under Xvfb, a remote X display) or the render.driver setting asks for "software",
// the software painter of the screenshots straight into the window's pixels. The first frame
// runs before the window opens and its pictures are decoded while it does; the sound device
// opens once that frame is shown.
//
// Left mouse button and touch are the primary pointer, mapped into the reference screen
// (presses on the bars are ignored). Keys go to Input::PushKey and press their on-screen
// buttons (KeyShortcuts); F11 toggles fullscreen; the close button quits. Losing the focus or
// being minimised pauses the app (Engine::SetAppPaused), coming back resumes it. The first
// presented frame is logged with the time since the process started.
#pragma once

#include "platform/scene/Engine.h"
#include "platform/sdl/SoftwareRenderer.h"

namespace platform {

struct DesktopOptions {
    int width = 0, height = 0;  // window size in screen units; 0: a portrait size that fits
    bool fullscreen = false;
    double quit_after = 0;  // > 0: quit cleanly once the process has run this many seconds
};

// The exit status when no window could be opened (no display, no video system): scripts tell
// it from the game's own failures and fall back to the headless run.
constexpr int NO_WINDOW_EXIT = 3;

// Runs until the window is closed or the engine asks to quit. Returns the exit status (0, or
// NO_WINDOW_EXIT when the window could not be opened).
int RunDesktop(Engine& engine, const DesktopOptions& options);

}  // namespace platform
