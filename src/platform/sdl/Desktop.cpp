#include "platform/sdl/Desktop.h"

#include <string_view>

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/scene/DrawList.h"
#include "platform/scene/KeyShortcuts.h"
#include "platform/sdl/Letterbox.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlTextInput.h"

namespace platform {

namespace {

constexpr double FRAME_SECONDS = 1.0 / 60.0;
constexpr double VSYNC_SLACK_SECONDS = 0.003;
constexpr double MAX_FRAME_SECONDS = 0.1;  // a stall (dragging the window, a debugger) is one step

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
        painter_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Open(const DesktopOptions& options) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::Error(std::string("desktop: cannot start the video system: ") + SDL_GetError());
            return false;
        }
        video_ = true;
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
        window_ =
            SDL_CreateWindow("Escape", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!window_) {
            Log::Error(std::string("desktop: cannot open the window: ") + SDL_GetError());
            return false;
        }
        SDL_SetWindowMinimumSize(window_, 90, 160);
        renderer_ =
            SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) {
            Log::Warn(std::string("desktop: no accelerated renderer (") + SDL_GetError() +
                      "), drawing in software");
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!renderer_) {
            Log::Error(std::string("desktop: cannot make a renderer: ") + SDL_GetError());
            return false;
        }
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(renderer_, &info) == 0) {
            vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
            Log::Info(std::string("desktop: renderer ") + info.name +
                      (vsync_ ? " with vsync" : ""));
        }
        painter_ = std::make_unique<SdlRenderer>(renderer_);
        text_input_ = std::make_unique<SdlTextInput>(engine_, window_);
        fullscreen_ = options.fullscreen;
        // Opening a window reports it hidden and shown again on some systems; the app starts
        // active, and only what happens to the window from now on pauses it.
        SDL_PumpEvents();
        SDL_FlushEvent(SDL_WINDOWEVENT);
        return true;
    }

    int Run() {
        const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
        Uint64 last = SDL_GetPerformanceCounter();
        double dt = FRAME_SECONDS;
        while (!quit_ && !engine_.QuitRequested()) {
            Uint64 start = SDL_GetPerformanceCounter();
            SDL_Event e;
            while (SDL_PollEvent(&e)) Handle(e);
            if (quit_) break;
            // Judged once per batch of events: a window being mapped reports hidden and shown
            // in one go, which is no pause.
            UpdatePause();
            engine_.Frame(dt);
            text_input_->Sync(CurrentBox());
            bool drawn = false;
            if (!minimized_) {
                int ow = 0, oh = 0;
                SDL_GetRendererOutputSize(renderer_, &ow, &oh);
                painter_->Draw(DrawList::Build(engine_), Letterbox::Fit(ow, oh));
                SDL_RenderPresent(renderer_);
                drawn = true;
            }
            // Vsync paces a 60 Hz display; without it (some drivers ignore it, a faster display,
            // nothing shown) the loop keeps to 60 Hz by itself.
            double spent = (SDL_GetPerformanceCounter() - start) / freq;
            double budget = vsync_ && drawn ? FRAME_SECONDS - VSYNC_SLACK_SECONDS : FRAME_SECONDS;
            if (spent < budget) SDL_Delay(static_cast<Uint32>((FRAME_SECONDS - spent) * 1000));
            Uint64 now = SDL_GetPerformanceCounter();
            dt = std::clamp((now - last) / freq, 0.0, MAX_FRAME_SECONDS);
            last = now;
        }
        return 0;
    }

private:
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

    void Handle(const SDL_Event& e) {
        // Typing into a text field comes first: its keys press no shortcut.
        if (text_input_->Handle(e)) return;
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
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
    bool fullscreen_ = false;
    bool quit_ = false;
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
