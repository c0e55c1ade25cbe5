// Components: the behaviour attached to scene objects.
//
// Lifecycle hooks, called by the engine on the main thread:
//   Awake()       once, when the object is created (after the whole scene is bound, on load)
//   Start()       once, before the first Update, on the first frame the object is active
//   EarlyUpdate() every frame before Update (scene controllers dispatch the frame's tap here)
//   Update()      every frame while the component is enabled and its object active
//   OnDestroy()   once, when the object is destroyed (its routines are stopped right after)
// Pointer and contact hooks are called for the object whose collider was hit or touched.
//
// Each component class declares its type for the scene loader with ESCAPE_COMPONENT in the
// class and ESCAPE_REGISTER_COMPONENT in its .cpp (see Reflection.h).
#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/core/Routine.h"
#include "platform/scene/GameObject.h"

namespace platform {

class TypeInfo;
class Engine;

struct PointerEvent {
    Vec2 screen;  // reference-screen pixels, origin top left
    Vec2 delta;   // movement since the last frame, in screen pixels
    GameObject* target = nullptr;
};

class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject* game_object() const { return game_object_; }
    Engine& GetEngine() const;
    virtual const TypeInfo& GetType() const = 0;
    static const TypeInfo& StaticType();  // the root of every component type
    const std::string& TypeName() const;

    bool enabled = true;
    bool IsActiveAndEnabled() const {
        return enabled && game_object_ && game_object_->ActiveInHierarchy();
    }

    virtual void Awake() {}
    virtual void Start() {}
    virtual void EarlyUpdate() {}
    virtual void Update() {}
    virtual void OnDestroy() {}
    // The app was paused (true) or resumed (false).
    virtual void OnApplicationPause(bool /*paused*/) {}

    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerDrag(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerExit(const PointerEvent&) {}
    // Contacts between 3D colliders; `trigger` when either collider is a trigger. Only objects
    // with a component that wants contacts are tested against the others.
    virtual bool WantsContacts() const { return false; }
    virtual void OnContactEnter(GameObject* /*other*/, bool /*trigger*/) {}
    virtual void OnContactStay(GameObject* /*other*/, bool /*trigger*/) {}
    virtual void OnContactExit(GameObject* /*other*/, bool /*trigger*/) {}

    // Routines owned by this component: they die with it.
    RoutineHandle StartRoutine(Routine routine, std::string name = {});
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

private:
    friend class GameObject;
    friend class Engine;
    GameObject* game_object_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
};

}  // namespace platform
