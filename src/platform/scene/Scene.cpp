/*
 * Keeps a scene's root objects and searches the trees below them. The scene owns its roots through
 * roots_; CreateObject and AddRoot add to them, and DetachRoot hands one back to the caller. The
 * searches and ForEach pass over destroyed objects together with all that is below them.
 */
#include "platform/scene/Scene.h"

namespace platform {

// Roots go last first, while the scene's other members still exist.
Scene::~Scene() {
    while (!roots_.empty()) roots_.pop_back();
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(std::move(name), this);
    if (parent) return parent->AddChild(std::move(obj));
    return AddRoot(std::move(obj));
}

GameObject* Scene::AddRoot(std::unique_ptr<GameObject> object) {
    object->SetSceneRecursive(this);
    roots_.push_back(std::move(object));
    return roots_.back().get();
}

std::unique_ptr<GameObject> Scene::DetachRoot(GameObject* object) {
    for (auto it = roots_.begin(); it != roots_.end(); ++it) {
        if (it->get() == object) {
            // Moved out before the erase, which would otherwise destroy the object.
            auto out = std::move(*it);
            roots_.erase(it);
            return out;
        }
    }
    return nullptr;
}

GameObject* Scene::Find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->Name() != first || r->IsDestroyed()) continue;
        if (slash == std::string_view::npos) return r.get();
        // A root that lacks the rest of the path does not end the search; a later root of the same
        // name may have it.
        if (auto* found = r->FindPath(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

namespace {
GameObject* FindIn(GameObject& obj, std::string_view name, bool active_only) {
    // An inactive object ends the search of its subtree, so testing ActiveSelf at each step
    // amounts to active in the hierarchy.
    if (obj.IsDestroyed() || (active_only && !obj.ActiveSelf())) return nullptr;
    if (obj.Name() == name) return &obj;
    for (auto& c : obj.Children())
        if (auto* f = FindIn(*c, name, active_only)) return f;
    return nullptr;
}
void Walk(GameObject& obj, const std::function<void(GameObject&)>& fn) {
    if (obj.IsDestroyed()) return;
    fn(obj);
    // By index, with the size read again each time, because fn may add children and so move the
    // vector's storage.
    for (size_t i = 0; i < obj.Children().size(); ++i) Walk(*obj.Children()[i], fn);
}
}  // namespace

GameObject* Scene::FindByName(std::string_view name, bool active_only) const {
    for (auto& r : roots_)
        if (auto* f = FindIn(*r, name, active_only)) return f;
    return nullptr;
}

void Scene::ForEach(const std::function<void(GameObject&)>& fn) const {
    for (size_t i = 0; i < roots_.size(); ++i) Walk(*roots_[i], fn);
}

}  // namespace platform
