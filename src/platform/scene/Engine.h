// The engine: one object that owns the scenes, the clock, input, routines, the main-thread
// queue and the random numbers, and runs the frame loop. Backends (desktop window, headless
// runner) create one Engine, feed it input and call Frame() with the frame time; they draw what
// DrawList::Build(engine) returns. Game code reaches it through its components (GetEngine()) or,
// where no component is at hand, through Engine::Instance().
//
// Frame order: input (pointer events to the objects under the pointer, then typed text to the
// focused text field, TextInput.h) -> EarlyUpdate (the
// scene controller's tap dispatch) -> Start/Update -> contacts between 3D colliders -> service
// polls (web client, audio) -> routines in start order -> tweens -> main-thread queue -> end of
// frame (destroyed objects removed, requested scene loads done).
//
// Recording and playback (Replay.h): every frame the engine runs is told to the recording, and a
// playback may run its recorded frames in place of the backend's (Frame()).
//
// Coordinates: the screen is the 1080x1920 reference screen in pixels, origin top left, y down.
// The UI layer is in UI pixels with the origin at the screen centre, y up. The world is in units
// of 100 UI pixels, y up, seen by an orthographic main camera looking along +z.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"

namespace platform {

class AudioKit;
class Component;
class Replay;
class Camera;
class TextInput;
class Tween;

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct FrameTime {
    uint64_t frame = 0;
    double time = 0;       // game time: sum of delta
    double real_time = 0;  // unscaled
    double delta = 0;      // this frame's game time step (frame time x time scale)
    double unscaled_delta = 0;
    double time_scale = 1;
};

class Input {
public:
    // Backend side: events between frames, applied in order by the next frames (a press and a
    // release queued together are seen on two frames, so no tap is lost).
    void PushPointerDown(Vec2 screen);
    void PushPointerUp(Vec2 screen);
    void PushPointerMove(Vec2 screen);
    void PushKey(std::string key);  // "Left", "Right", "Space", "Return", "Escape", "M", ...

    // Game side, during a frame.
    bool PointerDown() const { return down_; }
    bool PointerUp() const { return up_; }
    bool PointerHeld() const { return held_; }
    Vec2 PointerPosition() const { return position_; }
    Vec2 PointerDelta() const { return delta_; }
    const std::vector<std::string>& KeysPressed() const { return keys_; }
    // Events pushed and not yet applied by a frame.
    bool HasPending() const { return !pending_.empty() || !pending_keys_.empty(); }
    // Keys the backend reports held down ("Ctrl"), for as long as they are: a change is applied
    // by the next frame, as a key press is.
    void SetKeyHeld(const std::string& key, bool held);
    bool KeyHeld(std::string_view key) const;
    // The held keys this frame's start changed (a recording keeps them), in order.
    const std::vector<std::pair<std::string, bool>>& HeldChanged() const { return held_changed_; }

    void BeginFrame();  // called by the engine
    // Forgets a press that has no release yet, the keys held and every event not yet applied (a
    // playback hands the pointer and keyboard back to the player this way).
    void Cancel();
    // Forgets the events not yet applied, keeping the pointer's and held keys' state (a playback
    // drops the backend's input this way).
    void DropPending();

private:
    struct PendingEvent {
        enum class Kind { Down, Up, Move } kind;
        Vec2 position;
    };
    std::vector<PendingEvent> pending_;
    std::vector<std::string> pending_keys_;
    std::vector<std::string> keys_;
    std::vector<std::string> held_keys_;
    std::vector<std::pair<std::string, bool>> pending_held_;
    std::vector<std::pair<std::string, bool>> held_changed_;
    bool down_ = false, up_ = false, held_ = false;
    Vec2 position_{540, 960};
    Vec2 delta_{};
};

// Actions posted from any thread, run on the main thread on a later frame in posting order.
//
// Actions posted from other threads (a service's notifications) come in on their own time: a
// recording notes at which positions of each frame's run they ran (AsyncPositions), and a
// playback holds them (HoldAsync) until PlanAsync names their positions in the run of the frame
// they ran in when recorded.
class MainThreadQueue {
public:
    MainThreadQueue();
    void Post(std::function<void()> action);
    // A service's own upkeep (a clock step), posted from whichever thread is at hand: it runs on
    // the next frame as a post of the main thread does, and a recording does not count it.
    void PostUpkeep(std::function<void()> action);
    // Called as a frame begins: what was posted until now is due in this frame.
    void BeginFrame();
    // Runs what was due when the frame began, in posting order; whatever is posted during the
    // frame (from a component, or by one of these actions) waits for a later frame.
    void RunPending();
    size_t Pending() const;
    // Called (on the posting thread) after every Post, so that a backend sleeping until the
    // next thing is due wakes for the action. Set it before other threads post.
    void SetWaker(std::function<void()> waker);

    // Where actions of other threads ran in the last RunPending (0 = first action run).
    const std::vector<std::uint32_t>& AsyncPositions() const { return async_positions_; }
    // While held, actions of other threads wait; releasing makes the waiting ones due at the
    // next frame in their posting order.
    void HoldAsync(bool hold);
    // The next RunPending runs held actions (oldest first) at these positions, the others
    // around them in posting order.
    void PlanAsync(std::vector<std::uint32_t> positions);
    // Actions of other threads posted or held and not yet run.
    size_t WaitingAsync() const;

private:
    struct Item {
        std::function<void()> action;
        bool async = false;
    };
    void Add(std::function<void()> action, bool async);
    mutable std::mutex mutex_;
    std::thread::id main_thread_;
    std::function<void()> waker_;
    std::vector<Item> actions_;
    std::vector<Item> due_;
    std::vector<Item> held_;
    bool hold_ = false;
    std::vector<std::uint32_t> plan_;
    std::vector<std::uint32_t> async_positions_;
};

class Random {
public:
    explicit Random(uint32_t seed = 5489u) : gen_(seed) {}
    void Seed(uint32_t seed) { gen_.seed(seed); }
    // [min, max) for integers (min when max <= min); [min, max] for floats.
    int Range(int min, int max);
    float Range(float min, float max);

private:
    std::mt19937 gen_;
};

struct EngineOptions {
    bool headless = true;
    uint32_t random_seed = 0;  // 0: from the clock
};

class Engine {
public:
    static constexpr int SCREEN_WIDTH = 1080;
    static constexpr int SCREEN_HEIGHT = 1920;

    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine; there is at most one at a time.
    static Engine& Instance();
    static Engine* TryInstance();

    // --- Frame loop
    // One frame of the backend. While a playback runs (Replays()), it runs its recorded frames
    // in this one's place and the backend's input is dropped.
    void Frame(double frame_seconds);
    // The recording of the frames run, and their playback.
    Replay& Replays() { return *replay_; }
    // True while a frame runs (its input, updates, routines, ..., its scene loads).
    bool InFrame() const { return in_frame_; }
    const FrameTime& Time() const { return time_; }
    void SetTimeScale(double scale) { time_.time_scale = scale; }
    Input& GetInput() { return input_; }
    // Typed text and the focus of the text fields.
    TextInput& Text() { return *text_input_; }
    RoutineScheduler& Routines() { return routines_; }
    MainThreadQueue& MainQueue() { return main_queue_; }
    Random& Rng() { return random_; }
    // The seed the random numbers started from.
    uint32_t Seed() const { return seed_; }
    // The audio kit: silent with no items until the app opens it; stepped every frame.
    AudioKit& Audio() { return *audio_; }
    bool IsHeadless() const { return options_.headless; }
    // Services polled once a frame before the routines (web client, audio kit). `due`, when
    // given, says in how many real seconds the service next needs a frame (0: the next one;
    // infinity: not until something else happens), see NextDueIn().
    int AddFrameHook(std::function<void(double real_delta)> hook, std::function<double()> due = {});
    void RemoveFrameHook(int id);
    // The app lost (true) or regained (false) the focus: every component's pause hook runs.
    void SetAppPaused(bool paused);
    bool AppPaused() const { return paused_; }
    // Real seconds until the engine has something to do on its own: 0 when the next frame
    // must run (input or a scene load waiting, actions in the main-thread queue, a tween
    // playing, a routine waiting for the next frame or checking a condition, a fade of sound),
    // else the earliest routine wait, end of a sound or service's due time; infinity when
    // nothing is due. A backend that sleeps between frames wakes by then. Components that
    // count time in Update() are not seen here: such a backend still runs a frame now and
    // then.
    double NextDueIn() const;
    void RequestQuit() { quit_ = true; }
    bool QuitRequested() const { return quit_; }

    // --- Scenes
    // Loads at the end of this frame, replacing every scene (or added on top).
    void LoadScene(const std::string& name, bool additive = false);
    // Loads at once; on error nothing of the scene is loaded and the errors are returned.
    bool LoadSceneNow(const std::string& name, bool additive,
                      std::vector<SceneError>* errors = nullptr);
    // Loads a scene from text (fixtures in tests), at once.
    bool LoadSceneFromText(const std::string& name, const std::string& text, bool additive,
                           std::vector<SceneError>* errors = nullptr);
    Scene* ActiveScene() const;
    std::string ActiveSceneName() const;
    void SetActiveScene(Scene* scene);
    const std::vector<std::unique_ptr<Scene>>& Scenes() const { return scenes_; }
    Scene& Persistent() { return *persistent_; }
    // Object by name or path in the loaded scenes, then the persistent scene.
    GameObject* Find(std::string_view name_or_path, bool active_only = true) const;
    void ForEachObject(const std::function<void(GameObject&)>& fn) const;
    // A new object in the active scene (or under `parent`).
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    std::string SceneFilePath(const std::string& name) const;

    // --- Screen, cameras and hit tests
    Rect SafeArea() const { return safe_area_; }
    void SetSafeArea(Rect r) { safe_area_ = r; }
    Camera* MainCamera() const;
    Camera* FindCamera(int kind) const;
    Vec3 ScreenToUI(Vec2 screen) const;
    Vec2 UIToScreen(Vec3 ui) const;
    // World point under the screen point at depth z, through the main camera.
    Vec3 ScreenToWorld(Vec2 screen, float z) const;
    Vec2 WorldToScreen(Vec3 world) const;
    // Topmost enabled 2D collider of the UI layer under the point, where no scroll view above
    // its object clips it away.
    GameObject* HitTest2D(Vec2 screen) const;
    // Nearest enabled 3D collider on the main camera's ray through the point.
    GameObject* Raycast3D(Vec2 screen) const;
    // The screen point at the centre of an object's collider (2D or 3D), if it has one.
    bool ColliderScreenPoint(const GameObject& object, Vec2& out) const;

    // --- Component bookkeeping (called by GameObject and the loader)
    void RegisterComponent(Component* c);
    void UnregisterComponent(Component* c);
    void AwakeComponent(Component* c);
    const std::vector<Component*>& LiveComponents() const { return components_; }
    void CommitDestroyed();
    // UI draw order of every active UI object (later = on top), shared by hit tests and drawing.
    std::vector<GameObject*> UIDrawOrder() const;

private:
    friend class Replay;
    // The frame itself (Frame() unless a playback stands in).
    void RunFrame(double frame_seconds);
    void DispatchPointer();
    void UpdateContacts();
    void ProcessPendingLoads();
    bool CommitLoadedScene(std::unique_ptr<Scene> scene, bool additive);
    void DestroyScene(std::unique_ptr<Scene> scene);

    EngineOptions options_;
    FrameTime time_;
    RoutineClock clock_;
    RoutineScheduler routines_;
    Input input_;
    std::unique_ptr<TextInput> text_input_;
    MainThreadQueue main_queue_;
    Random random_;
    uint32_t seed_ = 0;
    std::unique_ptr<AudioKit> audio_;
    Rect safe_area_{0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* active_ = nullptr;
    std::vector<Component*> components_;
    std::vector<Tween*> tweens_;  // typed views of components_, same lifetime rules
    std::vector<class BoxCollider*> colliders3d_;
    std::vector<Component*> contact_listeners_;
    std::vector<Camera*> cameras_;
    struct FrameHook {
        int id;
        std::function<void(double)> hook;
        std::function<double()> due;
    };
    std::vector<FrameHook> hooks_;
    int next_hook_ = 1;
    struct PendingLoad {
        std::string name;
        bool additive;
    };
    std::vector<PendingLoad> pending_loads_;
    std::unique_ptr<Replay> replay_;
    bool in_frame_ = false;
    bool paused_ = false;
    bool quit_ = false;
    bool destroy_pending_ = false;
    // Pointer state between frames.
    GameObject* pressed_ = nullptr;
    GameObject* hovered_ = nullptr;
    // Contacts seen in the last step: (object with a contact listener, other object).
    std::vector<std::pair<GameObject*, GameObject*>> contacts_;
    friend class GameObject;
};

}  // namespace platform
