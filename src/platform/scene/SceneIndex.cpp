/*
 * Fills hash tables from a finished scene and answers look-ups by path, name and type from them.
 * Paths from the roots go through a trie of numbered nodes, paths below an object through a table
 * of children keyed by parent and name. The keys are views of names, not copies, so Build has to
 * run again once objects or names change.
 */
#include "platform/scene/SceneIndex.h"

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Scene.h"

namespace platform {

void SceneIndex::Build(const Scene& scene) {
    children_.clear();
    trie_.clear();
    trie_objects_.assign(1, nullptr);
    components_.clear();
    first_of_type_.clear();
    named_.clear();
    scene.ForEach([this](GameObject& obj) {
        named_[obj.Name()].push_back(&obj);
        for (auto& c : obj.Components()) components_.push_back(c.get());
        for (auto& child : obj.Children())
            children_.try_emplace({&obj, child->Name()}, child.get());
    });
    for (auto& root : scene.Roots()) {
        if (root->IsDestroyed()) continue;
        // Roots of one name share a trie node, which keeps the first root's object, and AddPaths
        // merges their children under it. With roots A{x} and A{y}, "A" gives the first root, yet
        // "A/y" is found under the second.
        auto [it, added] = trie_.try_emplace({0, root->Name()}, trie_objects_.size());
        if (added) trie_objects_.push_back(root.get());
        AddPaths(*root, it->second);
    }
    built_ = true;
}

// Below a root, a path step takes the first child of its name: the later ones of the same name
// are out of reach, and so is everything under them.
void SceneIndex::AddPaths(const GameObject& obj, size_t trie) {
    for (auto& child : obj.Children()) {
        if (Child(&obj, child->Name()) != child.get()) continue;
        auto [it, added] = trie_.try_emplace({trie, child->Name()}, trie_objects_.size());
        if (added) trie_objects_.push_back(child.get());
        AddPaths(*child, it->second);
    }
}

GameObject* SceneIndex::Child(const GameObject* parent, std::string_view name) const {
    auto it = children_.find({parent, name});
    return it == children_.end() ? nullptr : it->second;
}

GameObject* SceneIndex::Find(std::string_view path) const {
    size_t trie = 0;
    while (true) {
        auto slash = path.find('/');
        auto it = trie_.find({trie, path.substr(0, slash)});
        if (it == trie_.end()) return nullptr;
        trie = it->second;
        if (slash == std::string_view::npos) return trie_objects_[trie];
        path = path.substr(slash + 1);
    }
}

GameObject* SceneIndex::FindPath(const GameObject* from, std::string_view path) const {
    const GameObject* cur = from;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        cur = Child(cur, path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    // An empty path leaves cur at `from` and gives nullptr. A trailing slash is ignored: "a/b/"
    // ends at b, while Find would look for a child with an empty name.
    return const_cast<GameObject*>(cur == from ? nullptr : cur);
}

const std::vector<GameObject*>& SceneIndex::Named(std::string_view name) const {
    static const std::vector<GameObject*> none;
    auto it = named_.find(name);
    return it == named_.end() ? none : it->second;
}

Component* SceneIndex::FirstOfType(const TypeInfo& type) const {
    // A miss is kept as nullptr too, so components_ is scanned once per type until the next Build.
    auto [it, added] = first_of_type_.try_emplace(&type, nullptr);
    if (added)
        for (Component* c : components_)
            if (c->GetType().IsA(type)) {
                it->second = c;
                break;
            }
    return it->second;
}

}  // namespace platform
