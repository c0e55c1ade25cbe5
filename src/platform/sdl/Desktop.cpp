#include "platform/sdl/Desktop.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessClock.h"
#include "platform/scene/DrawList.h"
#include "platform/scene/KeyShortcuts.h"
#include "platform/sdl/Letterbox.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlTextInput.h"
#include "platform/services/AudioKit.h"

namespace platform {

namespace {

constexpr double DEFAULT_REFRESH_HZ = 60;
constexpr double VSYNC_SLACK_SECONDS = 0.003;
// Beyond the wait the loop chose, a stall (dragging the window, a debugger) is one short step.
constexpr double MAX_FRAME_SECONDS = 0.1;
// How long frames keep the display's rate after the picture or the sound last changed: game
// code that steps something frame by frame, unseen for a few frames, still runs smoothly.
constexpr double SETTLE_SECONDS = 0.5;
// A still screen runs a frame this often: components that count time in Update() (time-outs,
// fades by hand) are not known to the engine's due times.
constexpr double POLL_SECONDS = 0.1;

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib's default error handler ends the process. An error it reports comes in after the request
// that caused it, and such a request can be one the desktop sends to a window that is already
// gone (SDL makes the window again for its renderer, the window manager closes it): a reason to
// log, not to lose the player's game.
int LogXError(Display*, XErrorEvent* e) {
    Log::Warn("desktop: X error " + std::to_string(e->error_code) + " on request " +
              std::to_string(e->request_code) + " ignored");
    return 0;
}

void KeepXErrorsFromEndingTheGame() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string_view(driver) != "x11") return;
    // Xlib is SDL's, already loaded; asked for by name so the program does not link it, and
    // kept loaded while the handler is set.
    static void* xlib = SDL_LoadObject("libX11.so.6");
    using SetHandler = int (*(*)(int (*)(Display*, XErrorEvent*)))(Display*, XErrorEvent*);
    auto set =
        xlib ? reinterpret_cast<SetHandler>(SDL_LoadFunction(xlib, "XSetErrorHandler")) : nullptr;
    if (set) set(LogXError);
}
#else
void KeepXErrorsFromEndingTheGame() {}
#endif

struct KeyName {
    SDL_Keycode key;
    const char* name;
};
constexpr KeyName KEY_NAMES[] = {
    {SDLK_LEFT, "Left"},
    {SDLK_RIGHT, "Right"},
    {SDLK_UP, "Up"},
    {SDLK_DOWN, "Down"},
    {SDLK_SPACE, "Space"},
    {SDLK_RETURN, "Return"},
    {SDLK_KP_ENTER, "Return"},
    {SDLK_ESCAPE, "Escape"},
    {SDLK_BACKSPACE, "BackSpace"},
    {SDLK_AC_BACK, "Escape"},
    {SDLK_m, "M"},
    {SDLK_h, "H"},
    {SDLK_s, "S"},
    {SDLK_l, "L"},
    {SDLK_TAB, "Tab"},
};

const char* NameOf(SDL_Keycode key) {
    for (const KeyName& k : KEY_NAMES)
        if (k.key == key) return k.name;
    return nullptr;
}

class DesktopWindow {
public:
    explicit DesktopWindow(Engine& engine) : engine_(engine) {}
    ~DesktopWindow() {
        engine_.MainQueue().SetWaker({});
        // SDL's start and end of a subsystem are not to overlap another's.
        engine_.Audio().FinishDeviceOpen();
        painter_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Open(const DesktopOptions& options) {
        // The first frame runs before the window opens, and its pictures are decoded while it
        // does (at their own size when the window's size is not known yet).
        first_start_ = Now();
        engine_.Frame(1.0 / DEFAULT_REFRESH_HZ);
        first_list_ = DrawList::Build(engine_);
        const bool sized = options.width > 0 && options.height > 0;
        auto ahead = SdlRenderer::LoadAhead(
            *first_list_, sized ? Letterbox::Fit(options.width, options.height)
                                : Letterbox::Fit(Engine::SCREEN_WIDTH, Engine::SCREEN_HEIGHT));
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::Error(std::string("desktop: cannot start the video system: ") + SDL_GetError());
            return false;
        }
        video_ = true;
        KeepXErrorsFromEndingTheGame();
        // Without a usable display SDL falls back to drivers that draw nowhere: the game would
        // run on unseen. Unless someone asked for such a driver, that is no window at all.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if (driver &&
            (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy") &&
            !(asked && *asked)) {
            Log::Error(std::string("desktop: no display can show the window (only SDL's '") +
                       driver + "' video driver started; is DISPLAY or WAYLAND_DISPLAY right?)");
            return false;
        }
        int w = options.width, h = options.height;
        if (w <= 0 || h <= 0) DefaultSize(w, h);

        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // The GPU renderer draws in 2D: no depth or stencil buffer, which would take as much
        // memory as the picture itself.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        window_ =
            SDL_CreateWindow("Escape", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!window_) {
            Log::Error(std::string("desktop: cannot open the window: ") + SDL_GetError());
            return false;
        }
        SDL_SetWindowMinimumSize(window_, 90, 160);
        if (!MakeRenderer()) return false;
        painter_->Adopt(std::move(ahead));
        text_input_ = std::make_unique<SdlTextInput>(engine_, window_);
        fullscreen_ = options.fullscreen;
        quit_after_ = options.quit_after;
        ReadRefreshRate();
        // Actions posted from other threads (the ad network's notifications) wake the loop.
        wake_event_ = SDL_RegisterEvents(1);
        if (wake_event_ != static_cast<Uint32>(-1)) {
            auto pending = wake_pending_;
            const Uint32 type = wake_event_;
            engine_.MainQueue().SetWaker([pending, type] {
                if (pending->exchange(true)) return;
                SDL_Event e{};
                e.type = type;
                SDL_PushEvent(&e);
            });
        }
        // Opening a window reports it hidden and shown again on some systems; the app starts
        // active, and only what happens to the window from now on pauses it.
        SDL_PumpEvents();
        SDL_FlushEvent(SDL_WINDOWEVENT);
        return true;
    }

    int Run() {
        double quit_at = std::numeric_limits<double>::infinity();
        if (quit_after_ > 0) {
            double since = SecondsSinceProcessStart();
            quit_at = Now() + quit_after_ - std::max(0.0, since);
        }
        double frame_start = first_start_;
        double dt = frame_seconds_;
        while (true) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) Handle(e);
            if (quit_ || engine_.QuitRequested() || frame_start >= quit_at) break;
            // Judged once per batch of events: a window being mapped reports hidden and shown
            // in one go, which is no pause.
            UpdatePause();
            const uint64_t sound_before = engine_.Audio().OutputChanges();
            DrawList list;
            if (first_list_) {
                list = std::move(*first_list_);  // its frame ran as the window opened
                first_list_.reset();
            } else {
                engine_.Frame(dt);
                list = DrawList::Build(engine_);
            }
            text_input_->Sync(CurrentBox());
            const bool presented = Present(std::move(list));
            if (presented || engine_.Audio().OutputChanges() != sound_before)
                last_change_ = frame_start;
            if (presented && !first_presented_) {
                first_presented_ = true;
                char line[80];
                std::snprintf(line, sizeof line, "first frame presented after %.3f s",
                              SecondsSinceProcessStart());
                Log::Info(line);
                // Off the way to the first frame: a device that is slow to open, or to fail,
                // keeps no frame waiting.
                engine_.Audio().StartDeviceOpen();
            }

            // When the next frame is due, counted from this one's start (the engine's now).
            const double due = engine_.NextDueIn();
            double next;
            if (EveryFrame(frame_start, due)) {
                const bool paced = presented && vsync_;
                next = frame_start + frame_seconds_ - (paced ? VSYNC_SLACK_SECONDS : 0);
            } else {
                next = frame_start + std::min(due, POLL_SECONDS);
            }
            next = std::min(next, quit_at);
            WaitForEvent(next);
            const double now = Now();
            dt = std::clamp(now - frame_start, 0.0, next - frame_start + MAX_FRAME_SECONDS);
            frame_start = now;
        }
        return 0;
    }

private:
    // The GPU renderer (SDL's OpenGL one, with vsync), unless the only GL at hand rasterises on
    // the processor (Mesa's llvmpipe, as under Xvfb or over a remote X connection): then the
    // frame is painted straight into the window's own pixels (SurfacePainter, the screenshots'
    // painter), which costs a fraction of the time and memory of going through such a GL and
    // needs no GL at all. The setting render.driver = auto | gpu | software chooses by hand.
    bool MakeRenderer() {
        const std::string asked = Config::App().Get("render.driver", "auto");
        if (asked != "auto" && asked != "gpu" && asked != "software")
            Log::Warn("desktop: render.driver \"" + asked + "\" is not auto, gpu or software");
        bool software = asked == "software" || (asked == "auto" && GlIsSoftware());
        if (!software) {
            renderer_ = SDL_CreateRenderer(window_, -1,
                                           SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            if (!renderer_)
                Log::Warn(std::string("desktop: no accelerated renderer (") + SDL_GetError() +
                          "), drawing in software");
            software = !renderer_;
        }
        if (software) {
            software_ = true;
            if (!TargetWindowSurface()) return false;
            Log::Info("desktop: renderer software, painting the window's own pixels");
            return true;
        }
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer_, &info) == 0) {
            vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
            Log::Info(std::string("desktop: renderer ") + info.name +
                      (vsync_ ? " with vsync" : ""));
        }
        painter_ = std::make_unique<SdlRenderer>(renderer_);
        return true;
    }

    // Whether SDL's OpenGL would be drawn by the processor: Mesa told so, or an X display that
    // offers no direct rendering (neither DRI nor NVIDIA's GLX).
    bool GlIsSoftware() const {
        auto set = [](const char* name) {
            const char* v = SDL_getenv(name);
            return v && *v && std::string_view(v) != "0" && std::string_view(v) != "false";
        };
        if (set("LIBGL_ALWAYS_SOFTWARE")) return true;
        if (const char* g = SDL_getenv("GALLIUM_DRIVER");
            g && (std::string_view(g) == "llvmpipe" || std::string_view(g) == "softpipe"))
            return true;
        SDL_SysWMinfo wm;
        SDL_VERSION(&wm.version);
        if (!SDL_GetWindowWMInfo(window_, &wm) || wm.subsystem != SDL_SYSWM_X11) return false;
        // Xlib is SDL's, already loaded; asked for by name so the program does not link it.
        void* xlib = SDL_LoadObject("libX11.so.6");
        using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
        auto query =
            xlib ? reinterpret_cast<QueryExtension>(SDL_LoadFunction(xlib, "XQueryExtension"))
                 : nullptr;
        bool direct = true;
        if (query) {
            int op = 0, event = 0, error = 0;
            direct = false;
            for (const char* ext : {"DRI3", "DRI2", "NV-GLX"})
                direct = direct || query(wm.info.x11.display, ext, &op, &event, &error);
        }
        if (xlib) SDL_UnloadObject(xlib);
        return !direct;
    }

    // (Re)binds the software painter to the window's pixels, which SDL makes anew when the
    // window changes size.
    bool TargetWindowSurface() {
        retarget_ = false;
        // The window's own pixels, as the X server's shared memory image: without the hint SDL
        // would first make a GL context to see whether a GL texture could serve instead.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (!renderer) {
            Log::Error(std::string("desktop: cannot draw into the window: ") + SDL_GetError());
            return false;
        }
        if (painter_)
            painter_->SetTarget(renderer, surface);
        else
            painter_ = std::make_unique<SdlRenderer>(renderer, surface);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        renderer_ = renderer;
        return true;
    }

    static double Now() {
        static const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
        return static_cast<double>(SDL_GetPerformanceCounter()) / freq;
    }

    void ReadRefreshRate() {
        SDL_DisplayMode mode{};
        int display = SDL_GetWindowDisplayIndex(window_);
        double hz = DEFAULT_REFRESH_HZ;
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
            hz = mode.refresh_rate;
        frame_seconds_ = 1.0 / hz;
    }

    // Whether the next frame runs at the display's rate: something is due at once, the pointer
    // is held (a drag, a held button repeating), the screen is not as it should be yet, or the
    // picture or the sound changed a moment ago.
    bool EveryFrame(double frame_start, double due) const {
        return due <= 0 || redraw_ || held_ || frame_start - last_change_ < SETTLE_SECONDS;
    }

    // Sleeps until `until` (seconds on Now()'s clock) or the first event, which it handles.
    void WaitForEvent(double until) {
        const double left = until - Now();
        if (left <= 0) return;
        int ms = std::isfinite(left) ? static_cast<int>(std::min(std::ceil(left * 1000), 1e9)) : -1;
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, ms)) Handle(e);
    }

    // Draws and presents the frame when it differs from the one on screen (or the window needs
    // it painted again). Whether it presented.
    bool Present(DrawList list) {
        if (minimized_) return false;
        if (retarget_ && !TargetWindowSurface()) return false;
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        const Letterbox box = Letterbox::Fit(ow, oh);
        if (!redraw_ && box == shown_box_ && list.SamePainting(shown_)) return false;
        // A picture drawn from a stand-in raster this time is drawn again on the next frame.
        redraw_ = !painter_->Draw(list, box);
        SDL_RenderPresent(renderer_);
        if (software_) SDL_UpdateWindowSurface(window_);
        shown_ = std::move(list);
        shown_box_ = box;
        return true;
    }

    void DefaultSize(int& w, int& h) {
        w = 540, h = 960;
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) {
            h = std::min(960, usable.h * 9 / 10);
            w = h * 9 / 16;
            if (w > usable.w) w = usable.w * 9 / 10, h = w * 16 / 9;
        }
    }

    Letterbox CurrentBox() const {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        return Letterbox::Fit(ow, oh);
    }

    // Window coordinates (screen units) to output pixels, which differ on high-density displays.
    Vec2 WindowToOutput(float x, float y) const {
        int ww = 0, wh = 0, ow = 0, oh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        float fx = ww > 0 ? static_cast<float>(ow) / ww : 1.f,
              fy = wh > 0 ? static_cast<float>(oh) / wh : 1.f;
        return {x * fx, y * fy};
    }

    void PointerDown(Vec2 output) {
        Vec2 ref;
        if (held_ || !CurrentBox().ToReference(output, ref)) return;  // the bars are not the screen
        held_ = true;
        engine_.GetInput().PushPointerDown(ref);
    }
    void PointerUp(Vec2 output) {
        if (!held_) return;
        held_ = false;
        engine_.GetInput().PushPointerUp(CurrentBox().ClampedReference(output));
    }
    void PointerMove(Vec2 output) {
        Vec2 ref;
        Letterbox box = CurrentBox();
        if (held_)
            engine_.GetInput().PushPointerMove(box.ClampedReference(output));
        else if (box.ToReference(output, ref))
            engine_.GetInput().PushPointerMove(ref);
    }

    void UpdatePause() {
        bool paused = !focused_ || minimized_;
        if (paused == paused_) return;
        paused_ = paused;
        engine_.SetAppPaused(paused);
    }

    // Every event of the window, in one place.
    void Handle(const SDL_Event& e) {
        if (e.type == wake_event_) {
            wake_pending_->store(false);
            return;
        }
        // Typing into a text field comes first: its keys press no shortcut.
        if (text_input_->Handle(e)) return;
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                redraw_ = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_EXPOSED:
                        redraw_ = true;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        redraw_ = true;
                        retarget_ = software_;
                        break;
                    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                        ReadRefreshRate();
                        redraw_ = true;
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        quit_ = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        focused_ = false;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        focused_ = true;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        minimized_ = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SHOWN:
                        minimized_ = false;
                        redraw_ = true;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                minimized_ = true;
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                minimized_ = false;
                redraw_ = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Touches come as finger events; SDL's mouse copies of them would press twice.
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    PointerDown(WindowToOutput(static_cast<float>(e.button.x),
                                               static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                    PointerUp(WindowToOutput(static_cast<float>(e.button.x),
                                             static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    PointerMove(WindowToOutput(static_cast<float>(e.motion.x),
                                               static_cast<float>(e.motion.y)));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION:
                HandleFinger(e.tfinger, e.type);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Control is held, not pressed: it fast-forwards text while it is down.
                if (e.key.keysym.sym == SDLK_LCTRL || e.key.keysym.sym == SDLK_RCTRL)
                    engine_.GetInput().SetKeyHeld("Ctrl", e.type == SDL_KEYDOWN);
                else if (e.type == SDL_KEYDOWN && !e.key.repeat)
                    HandleKey(e.key.keysym.sym);
                break;
            default:
                break;
        }
    }

    void HandleFinger(const SDL_TouchFingerEvent& f, Uint32 type) {
        // The first finger down is the primary pointer until it lifts; other fingers are ignored.
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        Vec2 output{f.x * ow, f.y * oh};
        if (type == SDL_FINGERDOWN) {
            if (finger_active_) return;
            PointerDown(output);
            if (held_) finger_active_ = true, finger_ = f.fingerId;
        } else if (finger_active_ && f.fingerId == finger_) {
            if (type == SDL_FINGERUP) {
                finger_active_ = false;
                PointerUp(output);
            } else {
                PointerMove(output);
            }
        }
    }

    void HandleKey(SDL_Keycode key) {
        if (key == SDLK_F11) {
            fullscreen_ = !fullscreen_;
            SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            return;
        }
        const char* name = NameOf(key);
        if (!name) return;
        engine_.GetInput().PushKey(name);
        KeyShortcuts::Press(engine_, name);
    }

    Engine& engine_;
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderer> painter_;
    std::unique_ptr<SdlTextInput> text_input_;
    bool vsync_ = false;
    bool software_ = false;  // painting into the window's pixels
    bool retarget_ = false;  // they were made anew
    double frame_seconds_ = 1.0 / DEFAULT_REFRESH_HZ;
    bool fullscreen_ = false;
    bool quit_ = false;
    double quit_after_ = 0;
    // What is on screen: the list last presented and the box it was drawn into.
    DrawList shown_;
    Letterbox shown_box_;
    bool redraw_ = true;
    bool first_presented_ = false;
    double first_start_ = 0;
    std::optional<DrawList> first_list_;  // the first frame's, built before the window opened
    double last_change_ = 0;
    Uint32 wake_event_ = static_cast<Uint32>(-1);
    std::shared_ptr<std::atomic<bool>> wake_pending_ = std::make_shared<std::atomic<bool>>(false);
    bool focused_ = true, minimized_ = false, paused_ = false;
    bool held_ = false;
    bool finger_active_ = false;
    SDL_FingerID finger_ = 0;
};

}  // namespace

int RunDesktop(Engine& engine, const DesktopOptions& options) {
    InstallTextMetrics();
    DesktopWindow window(engine);
    if (!window.Open(options)) return NO_WINDOW_EXIT;
    return window.Run();
}

}  // namespace platform
