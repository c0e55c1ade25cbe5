/*
 * Implements the object tree: transforms composed through the parents, lookups by name and path,
 * moves between parents and scenes, attaching components and deferred destruction. Ownership runs
 * downward through children_ and components_, while parent_ and scene_ are plain back pointers
 * that must be updated whenever an object moves. Destroy() only flags a subtree and tells the
 * engine, so flagged objects can still sit in children_ and the name lookups skip them.
 */
#include "platform/scene/GameObject.h"

#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"

namespace platform {

const char* LayerName(Layer layer) {
    switch (layer) {
        case Layer::World:
            return "world";
        case Layer::CloseUp:
            return "closeup";
        case Layer::UI:
            return "ui";
    }
    return "world";
}

GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene) {}

// The order is spelled out because implicit destruction would take components_ first, as the
// member declared last.
GameObject::~GameObject() {
    // Children first, then our own components, newest first.
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

Mat4 GameObject::WorldMatrix() const {
    Mat4 m = LocalMatrix();
    // The parent goes on the left, so a point passes through the object's own transform first and
    // the root's last.
    for (const GameObject* p = parent_; p; p = p->parent_) m = p->LocalMatrix() * m;
    return m;
}

Vec3 GameObject::WorldPosition() const {
    return parent_ ? parent_->WorldMatrix().TransformPoint(position_) : position_;
}

void GameObject::SetWorldPosition(Vec3 p) {
    // Inverse of WorldPosition(): under an unrotated root parent at x = 10 with scale 2, world x =
    // 16 is stored as 3.
    position_ = parent_ ? parent_->WorldMatrix().InverseAffine().TransformPoint(p) : p;
}

GameObject* GameObject::AddChild(std::unique_ptr<GameObject> child) {
    child->parent_ = this;
    child->SetSceneRecursive(scene_);
    children_.push_back(std::move(child));
    return children_.back().get();
}

std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == child) {
            auto out = std::move(*it);
            children_.erase(it);
            // scene_ keeps naming the old scene until AddChild() or SetSceneRecursive() changes
            // it.
            out->parent_ = nullptr;
            return out;
        }
    }
    return nullptr;
}

GameObject* GameObject::FindChild(std::string_view name) const {
    for (auto& c : children_)
        if (c->name_ == name && !c->destroyed_) return c.get();
    return nullptr;
}

// Follows the first live match at each step and does not back up: with two children "a", "a/b"
// looks only in the first. An empty path gives nullptr, and "a/" finds "a".
GameObject* GameObject::FindPath(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        cur = cur->FindChild(part);
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<GameObject*>(cur == this ? nullptr : cur);
}

GameObject* GameObject::FindDescendant(std::string_view name) const {
    for (auto& c : children_) {
        if (c->destroyed_) continue;
        if (c->name_ == name) return c.get();
        if (auto* found = c->FindDescendant(name)) return found;
    }
    return nullptr;
}

std::string GameObject::Path() const {
    std::string p = name_;
    for (const GameObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

void GameObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) c->SetSceneRecursive(scene);
}

Engine* GameObject::GetEngine() const {
    return scene_ ? scene_->GetEngine() : Engine::TryInstance();
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
    component->game_object_ = this;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    // In a scene that is not live the component is only stored here, neither registered nor
    // awakened.
    if (scene_ && scene_->IsLive()) {
        if (Engine* e = scene_->GetEngine()) {
            e->RegisterComponent(raw);
            e->AwakeComponent(raw);
        }
    }
    return raw;
}

void GameObject::MarkDestroyed() {
    destroyed_ = true;
    for (auto& c : children_) c->MarkDestroyed();
}

void GameObject::Destroy(GameObject* object) {
    if (!object || object->destroyed_) return;
    object->MarkDestroyed();
    if (Engine* e = object->GetEngine()) e->destroy_pending_ = true;
}

void GameObject::DontDestroyOnLoad() {
    Engine* e = GetEngine();
    // Only a root can move, since its scene must hand over ownership; a child or an already
    // persistent object stays put.
    if (!e || parent_ || !scene_ || scene_ == &e->Persistent()) return;
    auto self = scene_->DetachRoot(this);
    if (self) e->Persistent().AddRoot(std::move(self));
}

}  // namespace platform
