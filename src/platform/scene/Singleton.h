// The base of components that exist once for the whole run (the app settings holder, the ad
// manager, the sound manager, ...). Instance() finds the one instance in the loaded scenes or,
// when no scene holds one, creates it on a new object "__" + type name that survives scene
// loads. A copy placed in a later scene calls CheckInstance() in its creation hook, finds that
// it is not the instance and destroys its own object.
//
//   class SoundManager : public platform::Singleton<SoundManager> { ESCAPE_COMPONENT(SoundManager)
//   ... }; void SoundManager::Awake() { if (!CheckInstance()) return;
//   game_object()->DontDestroyOnLoad(); ... }
#pragma once

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Reflection.h"

namespace platform {

template <class T>
class Singleton : public Component {
public:
    static T* Instance() {
        if (!slot_) {
            Engine& engine = Engine::Instance();
            T* found = nullptr;
            engine.ForEachObject([&](GameObject& o) {
                if (!found && !o.IsDestroyed()) found = o.GetComponent<T>();
            });
            if (found) {
                slot_ = found;
            } else {
                GameObject* obj = engine.Persistent().CreateObject("__" + T::StaticType().name);
                // The new component's creation hook runs inside AddComponent and finds itself
                // through CheckInstance, so the slot is set before it returns.
                slot_ = obj->AddComponent<T>();
            }
        }
        return static_cast<T*>(slot_);
    }
    // True when the instance exists (without creating it).
    static bool Exists() { return slot_ != nullptr; }

    // Keeps this component as the instance, or destroys its object when another one is.
    bool CheckInstance() {
        if (!slot_) {
            slot_ = this;
            return true;
        }
        if (slot_ != this) {
            GameObject::Destroy(game_object());
            return false;
        }
        return true;
    }

protected:
    ~Singleton() override {
        if (slot_ == this) slot_ = nullptr;
    }

private:
    static inline Singleton* slot_ = nullptr;
};

}  // namespace platform
