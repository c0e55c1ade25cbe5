/*
 * Runs the game: it queues input, steps the components frame by frame, sends pointer and contact
 * events, and owns the scenes. Pushed input and posted actions wait until RunFrame takes them in
 * near its start. Removal is put off too: objects are first only marked, a component that goes
 * away leaves a null slot in the lists, and CommitDestroyed sweeps both late in the frame, before
 * the queued scene loads. Drawing and hit tests share UIDrawOrder and the screen conversions, so
 * what is seen and what is touched agree.
 */
#include "platform/scene/Engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Component.h"
#include "platform/scene/Replay.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/TextInput.h"
#include "platform/scene/Tween.h"
#include "platform/scene/UIPanel.h"
#include "platform/scene/UIScrollView.h"
#include "platform/scene/UIWidget.h"
#include "platform/services/AudioKit.h"

namespace platform {

namespace {
Engine* g_instance = nullptr;  // the one running engine, behind Engine::Instance()
}

// --- Input ------------------------------------------------------------------------------------

void Input::PushPointerDown(Vec2 screen) {
    // Events keep their order of arrival and change no state until BeginFrame takes them.
    pending_.push_back({PendingEvent::Kind::Down, screen});
}
void Input::PushPointerUp(Vec2 screen) {
    pending_.push_back({PendingEvent::Kind::Up, screen});
}
void Input::PushPointerMove(Vec2 screen) {
    pending_.push_back({PendingEvent::Kind::Move, screen});
}
void Input::PushKey(std::string key) {
    pending_keys_.push_back(std::move(key));
}

// Queued like the pointer events, so KeyHeld does not change in the middle of a frame.
void Input::SetKeyHeld(const std::string& key, bool held) {
    pending_held_.emplace_back(key, held);
}

bool Input::KeyHeld(std::string_view key) const {
    return std::find(held_keys_.begin(), held_keys_.end(), key) != held_keys_.end();
}

// Takes in at most one press or release per frame. With Move, Down and Up queued, this frame
// applies the move and the press, and the release waits for the next, so even a very quick tap is
// seen as pressed and then as released.
void Input::BeginFrame() {
    down_ = up_ = false;
    Vec2 before = position_;
    // Moves are applied up to the first press or release; that one ends this frame's events.
    size_t used = 0;
    for (; used < pending_.size(); ++used) {
        const auto& e = pending_[used];
        position_ = e.position;
        if (e.kind == PendingEvent::Kind::Down) {
            // The position of an ignored event has already been applied, so it still counts as a
            // move.
            if (held_) continue;  // a second press without a release: ignore it
            down_ = held_ = true;
            ++used;
            break;
        }
        if (e.kind == PendingEvent::Kind::Up) {
            if (!held_) continue;
            up_ = true;
            held_ = false;
            ++used;
            break;
        }
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(used));
    // Covers all the moves applied in this frame together, not just the last one.
    delta_ = position_ - before;
    keys_ = std::move(pending_keys_);
    pending_keys_.clear();
    held_changed_.clear();
    // A key pressed and released between two frames ends up not held, but both changes are listed
    // in held_changed_, in order.
    for (auto& [key, held] : pending_held_) {
        // A key's repeats while it is down change nothing.
        if (KeyHeld(key) == held) continue;
        std::erase(held_keys_, key);
        if (held) held_keys_.push_back(key);
        // The key is moved from here, so this has to come after the push_back above, which copies
        // it.
        held_changed_.emplace_back(std::move(key), held);
    }
    pending_held_.clear();
}

// Forgets only what has not been taken in yet; a pointer or key already held stays held.
void Input::DropPending() {
    pending_.clear();
    pending_keys_.clear();
    pending_held_.clear();
}

// Also ends what is held, without reporting a release: PointerUp stays false, and a release that
// arrives later is ignored because held_ is already off. The position is kept.
void Input::Cancel() {
    pending_.clear();
    pending_keys_.clear();
    pending_held_.clear();
    held_keys_.clear();
    held_changed_.clear();
    keys_.clear();
    down_ = up_ = held_ = false;
    delta_ = {};
}

// --- Main-thread queue, random ---------------------------------------------------------------

MainThreadQueue::MainThreadQueue() : main_thread_(std::this_thread::get_id()) {}

// An action counts as async when it is posted from any thread other than the one that constructed
// the queue. Only async actions can be held back and planned.
void MainThreadQueue::Post(std::function<void()> action) {
    Add(std::move(action), std::this_thread::get_id() != main_thread_);
}

// Never counts as async, whatever the calling thread, so HoldAsync does not delay it.
void MainThreadQueue::PostUpkeep(std::function<void()> action) {
    Add(std::move(action), false);
}

void MainThreadQueue::Add(std::function<void()> action, bool async) {
    std::function<void()> waker;
    {
        std::lock_guard lock(mutex_);
        actions_.push_back({std::move(action), async});
        // Copied under the lock and called after it is released, so a waker may use the queue
        // itself without locking the mutex twice.
        waker = waker_;
    }
    if (waker) waker();
}

void MainThreadQueue::SetWaker(std::function<void()> waker) {
    std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
}

// Fixes the set of actions for this frame. Whatever is posted later stays in actions_ until the
// next BeginFrame.
void MainThreadQueue::BeginFrame() {
    std::lock_guard lock(mutex_);
    for (Item& item : actions_) (hold_ && item.async ? held_ : due_).push_back(std::move(item));
    actions_.clear();
}

// Runs the due actions on the calling thread. Without a plan the held ones stay where they are;
// with a plan they are merged in at the given positions.
void MainThreadQueue::RunPending() {
    std::vector<Item> run;
    {
        std::lock_guard lock(mutex_);
        if (plan_.empty()) {
            run.swap(due_);
        } else {
            // The held actions at their planned places, the others around them in order.
            size_t next_due = 0, next_held = 0, plan = 0;
            // With A and B due, X held and a plan of {1}, the order becomes A, X, B. The counter
            // only goes up, so the planned positions must be ascending. A planned place with no
            // held action left goes to the next due one, and held actions beyond the plan wait for
            // a later frame.
            for (std::uint32_t at = 0; next_due < due_.size() || plan < plan_.size(); ++at) {
                if (plan < plan_.size() && plan_[plan] == at) {
                    ++plan;
                    if (next_held < held_.size()) {
                        run.push_back(std::move(held_[next_held++]));
                        continue;
                    }
                }
                if (next_due < due_.size()) run.push_back(std::move(due_[next_due++]));
            }
            held_.erase(held_.begin(), held_.begin() + static_cast<long>(next_held));
            due_.clear();
            plan_.clear();
        }
    }
    // Notes where the async actions stood in this run, in the same form that PlanAsync takes.
    async_positions_.clear();
    for (size_t i = 0; i < run.size(); ++i)
        if (run[i].async) async_positions_.push_back(static_cast<std::uint32_t>(i));
    // The lock is no longer held here, so an action can post further ones; those run in a later
    // frame.
    for (auto& item : run) item.action();
}

size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return actions_.size() + due_.size() + held_.size();
}

// Turning the hold off does not run anything by itself: the held actions go back to actions_ and
// become due at the next BeginFrame.
void MainThreadQueue::HoldAsync(bool hold) {
    std::lock_guard lock(mutex_);
    hold_ = hold;
    if (hold) return;
    // What was held is due before anything posted since.
    actions_.insert(actions_.begin(), std::make_move_iterator(held_.begin()),
                    std::make_move_iterator(held_.end()));
    held_.clear();
}

// The plan serves a single RunPending, which clears it after use.
void MainThreadQueue::PlanAsync(std::vector<std::uint32_t> positions) {
    std::lock_guard lock(mutex_);
    plan_ = std::move(positions);
}

// Leaves out due_, whose actions are already set to run in the current frame.
size_t MainThreadQueue::WaitingAsync() const {
    std::lock_guard lock(mutex_);
    size_t n = held_.size();
    for (const Item& item : actions_) n += item.async;
    return n;
}

// The upper end is left out: Range(1, 4) gives 1, 2 or 3. An empty range returns min and draws
// nothing from the generator, so the random sequence does not move on.
int Random::Range(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(gen_);
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    return std::uniform_real_distribution<float>(min, max)(gen_);
}

// --- Engine -----------------------------------------------------------------------------------

Engine::Engine(EngineOptions options)
    : options_(options),
      routines_(&clock_),
      text_input_(std::make_unique<TextInput>()),
      audio_(std::make_unique<AudioKit>()),
      replay_(std::make_unique<Replay>(*this)) {
    assert(!g_instance && "only one engine at a time");
    g_instance = this;
    // This scene stays outside scenes_, so replacing the loaded scenes leaves it alone. It is
    // marked live by hand because it does not go through CommitLoadedScene.
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", this);
    persistent_->live_ = true;
    uint32_t seed = options.random_seed;
    // A seed of 0 asks for one from the clock. The seed really used is kept in seed_.
    if (seed == 0)
        seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    random_.Seed(seed);
    seed_ = seed;
}

Engine::~Engine() {
    // Scene objects go first (their components stop their routines), then the routines left.
    while (!scenes_.empty()) {
        // Taken out of the list before its hooks run, so a lookup made from OnDestroy no longer
        // finds this scene.
        auto s = std::move(scenes_.back());
        scenes_.pop_back();
        DestroyScene(std::move(s));
    }
    DestroyScene(std::move(persistent_));
    replay_.reset();
    audio_.reset();
    // Cleared last, so that OnDestroy hooks run above can still reach Engine::Instance().
    g_instance = nullptr;
}

Engine& Engine::Instance() {
    assert(g_instance && "no engine is running");
    return *g_instance;
}

Engine* Engine::TryInstance() {
    return g_instance;
}

// The returned id is what RemoveFrameHook needs. The due function may be empty; such a hook runs
// in every frame but never asks for one.
int Engine::AddFrameHook(std::function<void(double)> hook, std::function<double()> due) {
    int id = next_hook_++;
    hooks_.push_back({id, std::move(hook), std::move(due)});
    return id;
}

void Engine::RemoveFrameHook(int id) {
    std::erase_if(hooks_, [id](auto& h) { return h.id == id; });
}

// Gives the seconds until a frame is needed, 0 meaning at once. Queued work, a waiting replay or a
// running tween needs one immediately. Otherwise the nearest time wins: a routine due in 2
// seconds, audio in 0.5 and a hook in 1.2 give 0.5.
double Engine::NextDueIn() const {
    if (!pending_loads_.empty() || input_.HasPending() || main_queue_.Pending() > 0) return 0;
    if (replay_->Waiting()) return 0;  // a playback's frames are due one after the other
    for (const Tween* t : tweens_)
        if (t && t->enabled && !t->game_object_->IsDestroyed() &&
            t->game_object_->ActiveInHierarchy())
            return 0;
    double due = routines_.NextDueIn(time_.time_scale);
    if (due <= 0) return 0;
    due = std::min(due, audio_->NextChangeIn());
    for (const FrameHook& h : hooks_)
        if (h.due) due = std::min(due, h.due());
    return std::max(0.0, due);
}

// Setting the same state again does nothing, so components are told only of real changes. The
// replay is told only when this happens outside a frame.
void Engine::SetAppPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (!in_frame_) replay_->BetweenFrames(ReplayEvent::Of(ReplayEvent::Kind::Pause, {}, paused));
    auto snapshot = components_;
    for (Component* c : snapshot)
        if (c && c->game_object_ && !c->game_object_->IsDestroyed()) c->OnApplicationPause(paused);
}

// When StandIn returns true the replay has taken over this call, and no frame is run here.
void Engine::Frame(double frame_seconds) {
    if (replay_->StandIn(frame_seconds)) return;
    RunFrame(frame_seconds);
}

// The order of the steps matters: input comes first, then component updates, then whatever reads
// their results, and removal and loading come last, when no component loop is running.
void Engine::RunFrame(double frame_seconds) {
    in_frame_ = true;
    replay_->FrameBegun(frame_seconds);
    time_.frame += 1;
    time_.unscaled_delta = frame_seconds;
    // Only delta and time follow the time scale. At scale 0.5 a frame of 0.02 seconds adds 0.01 to
    // time and 0.02 to real_time.
    time_.delta = frame_seconds * time_.time_scale;
    time_.real_time += frame_seconds;
    time_.time += time_.delta;
    // The routines hold a pointer to this clock, so it must be up to date before they step.
    clock_ = {time_.frame, time_.time, time_.real_time};
    main_queue_.BeginFrame();

    input_.BeginFrame();
    // Placed after the input is taken in and before the pointer and text dispatch read it.
    replay_->FrameInput();
    DispatchPointer();
    text_input_->Dispatch();

    // Components added during the frame wait for the next one.
    const size_t count = components_.size();
    // Components that have not started are skipped, so in its first frame a component gets Start
    // and Update but no EarlyUpdate.
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (c && c->started_ && c->IsActiveAndEnabled() && !c->game_object_->IsDestroyed())
            c->EarlyUpdate();
    }
    // The size is checked as well because an immediate scene load from Start or Update calls
    // CommitDestroyed, which removes the null slots and can shorten the list.
    for (size_t i = 0; i < count && i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c || !c->IsActiveAndEnabled() || c->game_object_->IsDestroyed()) continue;
        if (!c->started_) {
            // Set before the call, so Start runs only once, even if it disables the component.
            c->started_ = true;
            c->Start();
            // Start may have removed the component. The slot is compared first, because c must not
            // be read once its slot no longer holds it.
            if (components_[i] != c || !c->IsActiveAndEnabled()) continue;
        }
        c->Update();
    }
    // Runs after the updates, so overlaps are tested at this frame's positions.
    UpdateContacts();
    audio_->Update(frame_seconds);
    for (size_t i = 0; i < hooks_.size(); ++i) hooks_[i].hook(frame_seconds);
    routines_.Step();
    // Tweens come after the routines and the size is read anew each time, so a tween that a
    // routine registers takes its first step in this same frame. Each gets both the scaled and the
    // real time.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        Tween* t = tweens_[i];
        if (t && t->enabled && !t->game_object_->IsDestroyed() &&
            t->game_object_->ActiveInHierarchy())
            t->Step(time_.delta, frame_seconds);
    }
    // Comes before CommitDestroyed, so objects destroyed by a posted action are removed in this
    // frame too.
    main_queue_.RunPending();
    CommitDestroyed();
    // Loads run after the sweep and with in_frame_ still set, so LoadSceneNow does not report them
    // to the replay as happening between frames.
    ProcessPendingLoads();
    in_frame_ = false;
    replay_->FrameEnded();
}

// --- Pointer events ---------------------------------------------------------------------------

void Engine::DispatchPointer() {
    auto send = [](GameObject* obj, auto method, const PointerEvent& ev) {
        if (!obj || obj->IsDestroyed()) return;
        // Loops by index and reads the size each time, because a handler may add components to the
        // object.
        for (size_t i = 0; i < obj->Components().size(); ++i) {
            Component* c = obj->Components()[i].get();
            if (c->IsActiveAndEnabled()) (c->*method)(ev);
        }
    };
    PointerEvent ev{input_.PointerPosition(), input_.PointerDelta(), nullptr};
    bool pointer_present = input_.PointerDown() || input_.PointerHeld() || input_.PointerUp();
    GameObject* under = nullptr;
    if (pointer_present) {
        // The UI lies over the world, so 3D colliders are tried only when no UI object is hit.
        under = HitTest2D(ev.screen);
        if (!under) under = Raycast3D(ev.screen);
    }
    // An object that went away or became inactive loses the hover without an exit event. A pressed
    // one is dropped only when destroyed, so it still gets its release after being deactivated.
    if (hovered_ && (hovered_->IsDestroyed() || !hovered_->ActiveInHierarchy())) hovered_ = nullptr;
    if (pressed_ && pressed_->IsDestroyed()) pressed_ = nullptr;
    if (under != hovered_) {
        ev.target = hovered_;
        send(hovered_, &Component::OnPointerExit, ev);
        ev.target = under;
        send(under, &Component::OnPointerEnter, ev);
        hovered_ = under;
    }
    if (input_.PointerDown()) {
        text_input_->PointerPressed(under);
        pressed_ = under;
        ev.target = under;
        send(under, &Component::OnPointerDown, ev);
    } else if (input_.PointerHeld() && pressed_) {
        // Drags go to the object that was pressed, even when the pointer has left it. They start
        // the frame after the press and are sent while the pointer is held, even if it did not
        // move.
        ev.target = pressed_;
        send(pressed_, &Component::OnPointerDrag, ev);
    }
    if (input_.PointerUp()) {
        GameObject* was = pressed_;
        pressed_ = nullptr;
        ev.target = was;
        send(was, &Component::OnPointerUp, ev);
        // A click needs press and release on the same object. Pressing on one and letting go over
        // another sends the first an up event but no click.
        if (was && was == under) send(was, &Component::OnPointerClick, ev);
        // The pointer is gone after a release (touch screens have no hover).
        if (hovered_) {
            ev.target = hovered_;
            send(hovered_, &Component::OnPointerExit, ev);
            hovered_ = nullptr;
        }
    }
}

// --- Contacts ---------------------------------------------------------------------------------

void Engine::UpdateContacts() {
    // Only objects with a component that wants contacts are tested, against every enabled 3D
    // collider; enter, stay and exit come from the difference with the last step.
    std::vector<std::pair<GameObject*, GameObject*>> now;
    std::vector<GameObject*> listeners;
    for (Component* c : contact_listeners_) {
        if (!c || !c->IsActiveAndEnabled() || c->game_object()->IsDestroyed()) continue;
        GameObject* o = c->game_object();
        // An object with several listening components is entered once, or its pairs would be
        // reported more than once.
        if (std::find(listeners.begin(), listeners.end(), o) == listeners.end())
            listeners.push_back(o);
    }
    // With no listeners left, old contacts still have to be worked through so that their exits can
    // be sent.
    if (listeners.empty() && contacts_.empty()) return;
    std::vector<BoxCollider*> colliders;
    for (BoxCollider* b : colliders3d_)
        if (b && b->IsActiveAndEnabled() && !b->game_object()->IsDestroyed())
            colliders.push_back(b);
    // Bounds are computed once per collider and shared by all the listeners.
    std::vector<std::pair<Vec3, Vec3>> bounds(colliders.size());
    for (size_t i = 0; i < colliders.size(); ++i)
        colliders[i]->WorldBounds(bounds[i].first, bounds[i].second);
    for (GameObject* a : listeners) {
        auto* own = a->GetComponent<BoxCollider>();
        if (!own || !own->IsActiveAndEnabled()) continue;
        Vec3 amin, amax;
        own->WorldBounds(amin, amax);
        for (size_t j = 0; j < colliders.size(); ++j) {
            GameObject* b = colliders[j]->game_object();
            if (b == a) continue;
            auto& [bmin, bmax] = bounds[j];
            // Boxes that only touch count as overlapping: 0 to 1 and 1 to 2 meet on that axis. All
            // three axes must overlap.
            bool overlap = amin.x <= bmax.x && amax.x >= bmin.x && amin.y <= bmax.y &&
                           amax.y >= bmin.y && amin.z <= bmax.z && amax.z >= bmin.z;
            if (overlap) now.emplace_back(a, b);
        }
    }
    auto trigger_of = [](GameObject* x, GameObject* y) {
        auto* cx = x->GetComponent<BoxCollider>();
        auto* cy = y->GetComponent<BoxCollider>();
        return (cx && cx->is_trigger) || (cy && cy->is_trigger);
    };
    auto send = [](GameObject* obj, GameObject* other, int what, bool trigger) {
        if (obj->IsDestroyed()) return;
        for (size_t i = 0; i < obj->Components().size(); ++i) {
            Component* c = obj->Components()[i].get();
            if (!c->IsActiveAndEnabled()) continue;
            if (what == 0)
                c->OnContactEnter(other, trigger);
            else if (what == 1)
                c->OnContactStay(other, trigger);
            else
                c->OnContactExit(other, trigger);
        }
    };
    // Exits go out before enters and stays. If the other object is destroyed its colliders are not
    // asked, and the contact is reported as no trigger.
    for (auto& p : contacts_) {
        if (std::find(now.begin(), now.end(), p) == now.end() && !p.first->IsDestroyed())
            send(p.first, p.second, 2, !p.second->IsDestroyed() && trigger_of(p.first, p.second));
    }
    for (auto& p : now) {
        bool was = std::find(contacts_.begin(), contacts_.end(), p) != contacts_.end();
        send(p.first, p.second, was ? 1 : 0, trigger_of(p.first, p.second));
    }
    // Replaced only after sending, because the loops above need the old pairs to tell enter, stay
    // and exit apart.
    contacts_ = std::move(now);
}

// --- Components -------------------------------------------------------------------------------

void Engine::RegisterComponent(Component* c) {
    components_.push_back(c);
    if (auto* t = dynamic_cast<Tween*>(c)) tweens_.push_back(t);
    if (auto* b = dynamic_cast<BoxCollider*>(c)) colliders3d_.push_back(b);
    if (c->WantsContacts()) contact_listeners_.push_back(c);
    if (auto* cam = dynamic_cast<Camera*>(c)) cameras_.push_back(cam);
}

// Slots are set to null and not erased, because this can happen while RunFrame walks the lists by
// index. CommitDestroyed closes the gaps.
void Engine::UnregisterComponent(Component* c) {
    for (size_t i = components_.size(); i-- > 0;)
        if (components_[i] == c) {
            components_[i] = nullptr;
            break;
        }
    // Called from ~Component, when the dynamic type is gone: compare base addresses.
    for (auto& t : tweens_)
        if (t && static_cast<Component*>(t) == c) t = nullptr;
    for (auto& b : colliders3d_)
        if (b && static_cast<Component*>(b) == c) b = nullptr;
    std::replace(contact_listeners_.begin(), contact_listeners_.end(), c,
                 static_cast<Component*>(nullptr));
    for (auto& cam : cameras_)
        if (cam && static_cast<Component*>(cam) == c) cam = nullptr;
    if (pressed_ && c->game_object_ == pressed_) pressed_ = nullptr;
    if (hovered_ && c->game_object_ == hovered_) hovered_ = nullptr;
}

// The flag is set before the call, so each component is awoken at most once.
void Engine::AwakeComponent(Component* c) {
    if (c->awoken_) return;
    c->awoken_ = true;
    c->Awake();
}

void Engine::CommitDestroyed() {
    if (destroy_pending_) {
        // Cleared before the sweep, so that if a hook raises it again it stays set for the next
        // call.
        destroy_pending_ = false;
        auto sweep = [&](Scene& scene) {
            // Roots and children marked destroyed: hooks first (whole subtree), then removal.
            std::function<void(GameObject&)> hooks = [&](GameObject& o) {
                for (auto& c : o.Components()) {
                    c->OnDestroy();
                    routines_.StopAll(c.get());
                }
                for (auto& ch : o.Children()) hooks(*ch);
            };
            std::function<void(GameObject&)> remove_children = [&](GameObject& o) {
                // Goes backwards, so erasing a child does not shift those still to be visited.
                // Erasing frees its whole subtree.
                for (size_t i = o.children_.size(); i-- > 0;) {
                    GameObject& ch = *o.children_[i];
                    if (ch.destroyed_) {
                        hooks(ch);
                        pressed_ = (pressed_ == &ch) ? nullptr : pressed_;
                        o.children_.erase(o.children_.begin() + static_cast<long>(i));
                    } else {
                        remove_children(ch);
                    }
                }
            };
            for (size_t i = scene.roots_.size(); i-- > 0;) {
                GameObject& r = *scene.roots_[i];
                if (r.destroyed_) {
                    hooks(r);
                    scene.roots_.erase(scene.roots_.begin() + static_cast<long>(i));
                } else {
                    remove_children(r);
                }
            }
        };
        for (auto& s : scenes_) sweep(*s);
        sweep(*persistent_);
        // The pairs hold bare pointers that may now be dangling. With the list empty, contacts
        // that continue are reported as entered again at the next step.
        contacts_.clear();
        hovered_ = nullptr;
        pressed_ = nullptr;
    }
    // Comes after the sweep, whose erased objects have just left null slots, and runs even without
    // a sweep, because unloading a scene leaves them too.
    std::erase(components_, nullptr);
    std::erase(tweens_, nullptr);
    std::erase(colliders3d_, nullptr);
    std::erase(contact_listeners_, nullptr);
    std::erase(cameras_, nullptr);
}

// --- Scenes -----------------------------------------------------------------------------------

std::string Engine::SceneFilePath(const std::string& name) const {
    // Only joins the path; LoadSceneNow checks the name before it opens the file.
    return (Paths::AssetsDir() / "scenes" / (name + ".scene")).string();
}

// Only queues the request, so the caller's own scene lives on until the end of the frame.
void Engine::LoadScene(const std::string& name, bool additive) {
    pending_loads_.push_back({name, additive});
}

void Engine::ProcessPendingLoads() {
    // The list is taken over first, so a load requested from an Awake during this loop waits for
    // the next frame. Requests run in order: of two that are not additive, the second replaces the
    // first.
    auto loads = std::move(pending_loads_);
    pending_loads_.clear();
    for (auto& l : loads) {
        std::vector<SceneError> errors;
        LoadSceneNow(l.name, l.additive, &errors);
    }
}

// Loads at once and returns true only when the scene is in place. The old scenes are not touched
// before CommitLoadedScene, so a failed load leaves the running game as it was.
bool Engine::LoadSceneNow(const std::string& name, bool additive, std::vector<SceneError>* errors) {
    std::vector<SceneError> local;
    auto& errs = errors ? *errors : local;
    // The caller's list may already hold errors; only those added from here on are logged.
    size_t before = errs.size();
    // Scene names come from scene data and code; keep them inside the scenes folder.
    if (!Paths::Confine(Paths::AssetsDir() / "scenes", name + ".scene")) {
        errs.push_back({name, 0, "", "", "not a scene name"});
    } else if (!std::filesystem::exists(SceneFilePath(name))) {
        errs.push_back({name + ".scene", 0, "", "", "scene '" + name + "' does not exist"});
    } else {
        if (!in_frame_) replay_->BetweenFrames(ReplayEvent::Of(ReplayEvent::Kind::Scene, name));
        std::vector<SceneNodeDecl> nodes;
        bool parsed = SceneFile::ParseFile(SceneFilePath(name), name + ".scene",
                                           (Paths::AssetsDir() / "scenes").string(), nodes, errs);
        // Built even after a failed parse, so that errors from both steps are reported together.
        // The result is used only if both succeeded.
        auto scene = SceneLoader::Build(*this, name, nodes, errs);
        if (parsed && scene) return CommitLoadedScene(std::move(scene), additive);
    }
    for (size_t i = before; i < errs.size(); ++i)
        Log::Error("scene load failed: " + errs[i].Format());
    return false;
}

// Works like LoadSceneNow but takes the scene's text directly; name serves as the scene's name and
// as the source name given to the parser.
bool Engine::LoadSceneFromText(const std::string& name, const std::string& text, bool additive,
                               std::vector<SceneError>* errors) {
    std::vector<SceneError> local;
    auto& errs = errors ? *errors : local;
    size_t before = errs.size();
    std::vector<SceneNodeDecl> nodes;
    bool parsed =
        SceneFile::Parse(text, name, (Paths::AssetsDir() / "scenes").string(), nodes, errs);
    auto scene = SceneLoader::Build(*this, name, nodes, errs);
    if (parsed && scene) return CommitLoadedScene(std::move(scene), additive);
    for (size_t i = before; i < errs.size(); ++i)
        Log::Error("scene load failed: " + errs[i].Format());
    return false;
}

bool Engine::CommitLoadedScene(std::unique_ptr<Scene> scene, bool additive) {
    if (!additive) {
        while (!scenes_.empty()) {
            auto old = std::move(scenes_.back());
            scenes_.pop_back();
            DestroyScene(std::move(old));
        }
        // Clears the null slots the old scenes left, and objects marked destroyed in the
        // persistent scene, before the new components are registered.
        CommitDestroyed();
        active_ = nullptr;
    }
    Scene* raw = scene.get();
    scenes_.push_back(std::move(scene));
    // An additive scene becomes active only when there is no active one.
    if (!active_) active_ = raw;
    raw->live_ = true;
    // Collected before any hook runs, so objects created by an Awake do not disturb the walk over
    // the tree.
    std::vector<Component*> added;
    raw->ForEach([&](GameObject& o) {
        for (auto& c : o.Components()) added.push_back(c.get());
    });
    // All are registered before the first Awake, so a hook can already find cameras and colliders
    // from anywhere in the new scene.
    for (Component* c : added) RegisterComponent(c);
    // Creation hooks in tree order; a hook may destroy its own object (a second singleton).
    for (Component* c : added)
        if (!c->game_object_->IsDestroyed()) AwakeComponent(c);
    Log::Debug("scene loaded: " + raw->Name());
    return true;
}

// Takes ownership and frees the scene at the end, after every hook has run, so a hook still finds
// its sibling objects. OnDestroy goes only to components that were awoken.
void Engine::DestroyScene(std::unique_ptr<Scene> scene) {
    if (!scene) return;
    scene->ForEach([&](GameObject& o) {
        for (auto& c : o.Components()) {
            if (c->awoken_) c->OnDestroy();
            routines_.StopAll(c.get());
        }
    });
    if (active_ == scene.get()) active_ = nullptr;
    // These are bare pointers and might lead into this scene, so they are dropped before it is
    // freed.
    hovered_ = pressed_ = nullptr;
    contacts_.clear();
    scene.reset();
}

Scene* Engine::ActiveScene() const {
    return active_;
}

std::string Engine::ActiveSceneName() const {
    return active_ ? active_->Name() : std::string();
}

// New objects without a parent go to the active scene. Null is allowed: CreateObject then uses the
// persistent scene.
void Engine::SetActiveScene(Scene* scene) {
    active_ = scene;
}

// A slash makes the argument a path. Scenes are searched in load order and the persistent one
// last, and the first match wins. With active_only, an inactive object found by path sends the
// search on to the next scene.
GameObject* Engine::Find(std::string_view name_or_path, bool active_only) const {
    auto check = [&](GameObject* o) {
        return o && (!active_only || o->ActiveInHierarchy()) ? o : nullptr;
    };
    bool is_path = name_or_path.find('/') != std::string_view::npos;
    for (auto& s : scenes_) {
        GameObject* o =
            is_path ? check(s->Find(name_or_path)) : s->FindByName(name_or_path, active_only);
        if (o) return o;
    }
    return is_path ? check(persistent_->Find(name_or_path))
                   : persistent_->FindByName(name_or_path, active_only);
}

// The visiting order is the loaded scenes and then the persistent one; the draw list uses it to
// settle ties.
void Engine::ForEachObject(const std::function<void(GameObject&)>& fn) const {
    for (auto& s : scenes_) s->ForEach(fn);
    persistent_->ForEach(fn);
}

GameObject* Engine::CreateObject(std::string name, GameObject* parent) {
    Scene* scene = parent ? parent->GetScene() : active_;
    if (!scene) scene = persistent_.get();
    return scene->CreateObject(std::move(name), parent);
}

// --- Cameras and hit tests --------------------------------------------------------------------

Camera* Engine::FindCamera(int kind) const {
    for (Camera* cam : cameras_)
        if (cam && static_cast<int>(cam->kind) == kind && cam->IsActiveAndEnabled()) return cam;
    return nullptr;
}

Camera* Engine::MainCamera() const {
    return FindCamera(static_cast<int>(CameraKind::Main));
}

Vec3 Engine::ScreenToUI(Vec2 s) const {
    // UI space has its origin at the screen centre with y up, so on a 1080 x 1920 screen the top
    // left corner becomes (-540, 960).
    return {s.x - SCREEN_WIDTH / 2.f, SCREEN_HEIGHT / 2.f - s.y, 0};
}

Vec2 Engine::UIToScreen(Vec3 ui) const {
    return {ui.x + SCREEN_WIDTH / 2.f, SCREEN_HEIGHT / 2.f - ui.y};
}

// The view has no perspective: z does not affect x or y and is passed through. Without a main
// camera a view at (0, 0, -10), 10.8 units wide and 19.2 high, stands in, so the top right corner
// (1080, 0) gives (5.4, 9.6).
Vec3 Engine::ScreenToWorld(Vec2 s, float z) const {
    Camera* cam = MainCamera();
    Vec3 c = cam ? cam->game_object()->WorldPosition() : Vec3{0, 0, -10};
    float hh = cam ? cam->HalfHeight() : 9.6f, hw = cam ? cam->HalfWidth() : 5.4f;
    return {c.x + (s.x / SCREEN_WIDTH - 0.5f) * 2 * hw, c.y + (0.5f - s.y / SCREEN_HEIGHT) * 2 * hh,
            z};
}

Vec2 Engine::WorldToScreen(Vec3 w) const {
    Camera* cam = MainCamera();
    Vec3 c = cam ? cam->game_object()->WorldPosition() : Vec3{0, 0, -10};
    float hh = cam ? cam->HalfHeight() : 9.6f, hw = cam ? cam->HalfWidth() : 5.4f;
    return {((w.x - c.x) / (2 * hw) + 0.5f) * SCREEN_WIDTH,
            (0.5f - (w.y - c.y) / (2 * hh)) * SCREEN_HEIGHT};
}

// Lists the active UI objects from back to front. Panel depth outranks widget depth: a widget of
// depth 0 in a panel of depth 1 comes after one of depth 50 in a panel of depth 0. Ties keep tree
// order.
std::vector<GameObject*> Engine::UIDrawOrder() const {
    struct Entry {
        GameObject* obj;
        int panel_depth;
        int widget_depth;
        size_t index;
    };
    std::vector<Entry> entries;
    size_t index = 0;
    // The depth is passed by value, so a panel affects its own object and its descendants but not
    // its siblings. An inactive object hides its whole subtree, while an object outside the UI
    // layer is left out but its children are still visited.
    std::function<void(GameObject&, int)> walk = [&](GameObject& o, int panel_depth) {
        if (!o.ActiveSelf() || o.IsDestroyed()) return;
        if (o.GetLayer() == Layer::UI) {
            UIWidget* w = nullptr;
            for (auto& c : o.Components()) {
                if (auto* p = dynamic_cast<UIPanel*>(c.get()); p && p->enabled)
                    panel_depth = p->depth;
                else if (!w)
                    w = dynamic_cast<UIWidget*>(c.get());
            }
            // An object has one place in the order, set by its first widget, or by 0 if it has
            // none.
            entries.push_back({&o, panel_depth, w ? w->depth : 0, index++});
        }
        for (auto& ch : o.Children()) walk(*ch, panel_depth);
    };
    for (auto& s : scenes_)
        for (auto& r : s->Roots()) walk(*r, 0);
    for (auto& r : persistent_->Roots()) walk(*r, 0);
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.panel_depth != b.panel_depth) return a.panel_depth < b.panel_depth;
        if (a.widget_depth != b.widget_depth) return a.widget_depth < b.widget_depth;
        return a.index < b.index;
    });
    std::vector<GameObject*> out;
    out.reserve(entries.size());
    for (auto& e : entries) out.push_back(e.obj);
    return out;
}

GameObject* Engine::HitTest2D(Vec2 screen) const {
    Vec3 ui = ScreenToUI(screen);
    auto order = UIDrawOrder();
    // Walks the draw order backwards, so the object painted last, on top, is asked first.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto* col = (*it)->GetComponent<BoxCollider2D>();
        if (!col || !col->enabled || !col->Contains(ui)) continue;
        // What a scroll view clips away is not there to be hit.
        if (Rect clip; UIScrollView::ClipOf(**it, clip) &&
                       !(clip.w > 0 && clip.h > 0 && clip.Contains(screen)))
            continue;
        return *it;
    }
    return nullptr;
}

// Returns the object with the nearest hit, starting from the camera's depth. UI objects are left
// to HitTest2D. On equal distances the collider registered first wins.
GameObject* Engine::Raycast3D(Vec2 screen) const {
    Camera* cam = MainCamera();
    float cam_z = cam ? cam->game_object()->WorldPosition().z : -10.f;
    Vec3 origin = ScreenToWorld(screen, cam_z);
    GameObject* best = nullptr;
    float best_d = std::numeric_limits<float>::max();
    for (BoxCollider* box : colliders3d_) {
        if (!box || !box->IsActiveAndEnabled() || box->game_object()->IsDestroyed()) continue;
        if (box->game_object()->GetLayer() == Layer::UI) continue;
        float d = 0;
        if (box->RayHit(origin, d) && d < best_d) {
            best_d = d;
            best = box->game_object();
        }
    }
    return best;
}

// Gives the screen position of a collider's centre. A 2D collider comes first and is read in UI
// space, a 3D one through the main camera. Without either it returns false and leaves out
// unchanged.
bool Engine::ColliderScreenPoint(const GameObject& object, Vec2& out) const {
    if (auto* c2 = object.GetComponent<BoxCollider2D>()) {
        out = UIToScreen(object.WorldMatrix().TransformPoint({c2->center.x, c2->center.y, 0}));
        return true;
    }
    if (auto* c3 = object.GetComponent<BoxCollider>()) {
        out = WorldToScreen(object.WorldMatrix().TransformPoint(c3->center));
        return true;
    }
    return false;
}

}  // namespace platform
