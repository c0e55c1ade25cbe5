/*
 * Holds the root type description and ties a component to its engine: routines start with the
 * component as their owner, and the destructor uses that same owner to stop them.
 */
#include "platform/scene/Component.h"

#include "platform/scene/Engine.h"
#include "platform/scene/Reflection.h"

namespace platform {

const TypeInfo& Component::StaticType() {
    static const TypeInfo* info = [] {
        auto* t = new TypeInfo();  // lives for the whole run
        t->name = "Component";
        t->fields.push_back(FieldInfo{
            "enabled", "boolean", [](void* obj, const SceneValue& v, BindContext& ctx) {
                return FieldCodec<bool>::Bind(static_cast<Component*>(obj)->enabled, v, ctx);
            }});
        return t;
    }();
    return *info;
}

Component::~Component() {
    // A component may outlive the engine; TryInstance lets it be destroyed then without one.
    if (Engine* e = Engine::TryInstance()) {
        e->UnregisterComponent(this);
        e->Routines().StopAll(this);
    }
}

Engine& Component::GetEngine() const {
    Engine* e = game_object_ ? game_object_->GetEngine() : nullptr;
    // A component not yet attached to an object falls back to the global engine.
    return e ? *e : Engine::Instance();
}

const std::string& Component::TypeName() const {
    return GetType().name;
}

RoutineHandle Component::StartRoutine(Routine routine, std::string name) {
    if (name.empty()) name = TypeName();
    return GetEngine().Routines().Start(this, std::move(routine), std::move(name));
}

void Component::StopRoutine(RoutineHandle& handle) {
    handle.Stop();
    // Clearing the caller's handle keeps it from referring to the stopped routine.
    handle = {};
}

void Component::StopAllRoutines() {
    GetEngine().Routines().StopAll(this);
}

}  // namespace platform
