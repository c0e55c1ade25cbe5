/*
 * Turns a problem reported by the settings store into one timed notice in the engine's persistent
 * scene. The listener may be called on another thread, so it only records the problem under the
 * mutex; the frame hook picks it up, builds the notice and later destroys it. Both callbacks hold
 * the same State through a shared_ptr, so it lives as long as either of them does. `shown` goes up
 * once and is not lowered again, which limits a run to a single notice.
 */
#include "app/SaveNotice.h"

#include <memory>
#include <mutex>
#include <optional>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/UILabel.h"
#include "platform/scene/UIPanel.h"
#include "platform/scene/UISprite.h"

namespace app {

namespace {

using platform::GameObject;

// Shared by the store's listener (any thread) and the frame hook (the main thread).
struct State {
    // Guards `pending` and `shown`, which both threads touch. `notice` and `shown_for` belong to
    // the frame hook alone and are used without the lock.
    std::mutex mutex;
    std::optional<platform::StoreProblem> pending;
    bool shown = false;
    GameObject* notice = nullptr;
    double shown_for = 0;
};

GameObject* Child(platform::Scene& scene, GameObject* parent, const char* name, float y) {
    GameObject* o = scene.CreateObject(name, parent);
    o->SetLayer(platform::Layer::UI);
    o->SetLocalPosition({0, y, 0});
    return o;
}

platform::UILabel* Label(GameObject* o, const std::string& text, int size) {
    auto* label = o->AddComponent<platform::UILabel>();
    label->text = text;
    label->font_size = size;
    label->alignment = platform::TextAlign::Center;
    label->width = 860;
    label->height = 80;
    label->depth = 2;
    return label;
}

// Above the scenes' own panels (their notices use 20), at the top of the reference screen.
constexpr int PANEL_DEPTH = 40;
constexpr float TOP_Y = 810;

GameObject* Build(platform::Engine& engine, platform::StoreProblem problem) {
    platform::Scene& scene = engine.Persistent();
    GameObject* root = Child(scene, nullptr, SaveNotice::OBJECT_NAME, TOP_Y);
    root->AddComponent<platform::UIPanel>()->depth = PANEL_DEPTH;
    auto* frame = Child(scene, root, "Frame", 0)->AddComponent<platform::UISprite>();
    frame->sprite = "notice_frame";
    frame->width = 940;
    frame->height = 230;
    frame->depth = 1;
    frame->color = platform::Color{0x2d / 255.0f, 0x3e / 255.0f, 0x50 / 255.0f, 1};
    auto [heading, message] = SaveNotice::Texts(problem);
    // Taking the boxes as centred on their objects, the heading spans 15 to 95 (55 ± 40) and the
    // message -100 to 10 (-45 ± 55): they do not overlap and stay inside the frame's ±115. A
    // longer message needs all three sizes looked at together.
    Label(Child(scene, root, "Heading", 55), heading, 46);
    Label(Child(scene, root, "Message", -45), message, 32)->height = 110;
    return root;
}

}  // namespace

// CannotSave leaves the switch for the return below it, so a value outside the enum also gets a
// text. With no default case, a compiler that checks enum switches can point out a newly added
// problem.
std::pair<std::string, std::string> SaveNotice::Texts(platform::StoreProblem problem) {
    switch (problem) {
        case platform::StoreProblem::Recovered:
            return {"Saved progress was damaged",
                    "It was set aside and a new save started.\nThe old file stays in the data "
                    "folder."};
        case platform::StoreProblem::CannotSave:
            break;
    }
    return {"Progress cannot be saved",
            "The data folder is read-only or full.\nYou can play on, but nothing will be kept."};
}

void SaveNotice::Install(platform::Engine& engine) {
    auto state = std::make_shared<State>();
    platform::Settings::App().SetProblemListener(
        [state](platform::StoreProblem problem, const std::string&) {
            std::lock_guard lock(state->mutex);
            // The first problem wins: if Recovered and then CannotSave arrive before the next
            // frame, Recovered is shown and the other is dropped.
            if (!state->shown && !state->pending) state->pending = problem;
        });
    engine.AddFrameHook([state, &engine](double seconds) {
        // The problem is copied out so that the lock is released before Build and the log run.
        // Were a problem reported from inside them on this thread, the listener would lock a mutex
        // this thread already holds.
        std::optional<platform::StoreProblem> problem;
        {
            std::lock_guard lock(state->mutex);
            if (state->pending && !state->shown) {
                problem = state->pending;
                state->shown = true;
            }
        }
        if (problem) {
            state->notice = Build(engine, *problem);
            state->shown_for = 0;
            platform::Log::Info("the player is told: " + Texts(*problem).first);
        } else if (state->notice) {
            // Counting starts on the frame after the one that built the notice. At 60 frames a
            // second, 8 seconds are about 480 further frames.
            state->shown_for += seconds;
            if (state->shown_for >= SHOW_SECONDS) {
                GameObject::Destroy(state->notice);
                // Without this the next frame would count on and destroy the same object again.
                state->notice = nullptr;
            }
        }
    });
}

}  // namespace app
