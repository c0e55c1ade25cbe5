// Look-ups over a scene while the loader binds it: node paths as Scene::Find resolves them,
// children by name as GameObject::FindChild finds them, and the first component of a type in
// the order of a depth-first walk. Each takes constant time per path step, so a file holding a
// great many references binds in time proportional to its size. Built once the whole tree of
// the scene exists; valid while no object is added, renamed or removed.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

class Component;
class GameObject;
class Scene;
class TypeInfo;

class SceneIndex {
public:
    void Build(const Scene& scene);
    bool Built() const { return built_; }

    // "Root/Child/..." from the roots, as Scene::Find.
    GameObject* Find(std::string_view path) const;
    // "a/b/c" below `from`, as GameObject::FindPath.
    GameObject* FindPath(const GameObject* from, std::string_view path) const;
    // The first component of the type (or a type derived from it) in the scene, or nullptr.
    Component* FirstOfType(const TypeInfo& type) const;
    // Every object of the scene with that name, in walk order.
    const std::vector<GameObject*>& Named(std::string_view name) const;

private:
    template <class Parent>
    struct Key {
        Parent parent;
        std::string_view name;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        template <class Parent>
        size_t operator()(const Key<Parent>& k) const {
            return std::hash<Parent>()(k.parent) * 31 + std::hash<std::string_view>()(k.name);
        }
    };
    GameObject* Child(const GameObject* parent, std::string_view name) const;
    void AddPaths(const GameObject& obj, size_t trie);

    bool built_ = false;
    std::unordered_map<Key<const GameObject*>, GameObject*, KeyHash> children_;  // first by name
    // Paths from the roots as a trie: (trie node, name) -> trie node. Node 0 is above the
    // roots; each node holds the object Scene::Find gives for its path.
    std::unordered_map<Key<size_t>, size_t, KeyHash> trie_;
    std::vector<GameObject*> trie_objects_;
    std::vector<Component*> components_;  // in walk order
    std::unordered_map<std::string_view, std::vector<GameObject*>> named_;
    mutable std::unordered_map<const TypeInfo*, Component*> first_of_type_;
};

}  // namespace platform
