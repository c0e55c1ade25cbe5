// Scene objects: the tree that is the model of every scene.
//
// A GameObject has a name, an active flag, a local transform (position, Euler rotation in
// degrees, scale), a layer (world, close-up or UI), children and components. It belongs to one
// Scene and dies with it, unless it is marked to survive scene loads, in which case it moves to
// the engine's persistent scene. Objects are created by the scene loader or by code through
// Scene::CreateObject; they are destroyed with Destroy(), which takes effect at the end of the
// frame (so pointers stay valid during the frame that asked for it).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Component;
class Scene;
class Engine;

enum class Layer { World, CloseUp, UI };
const char* LayerName(Layer layer);

class GameObject {
public:
    GameObject(std::string name, Scene* scene);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // The object's own flag, and whether it and every ancestor are active.
    bool ActiveSelf() const { return active_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active) { active_ = active; }

    Layer GetLayer() const { return layer_; }
    void SetLayer(Layer layer) { layer_ = layer; }

    // Transform. Positions of UI objects are in UI pixels, of world objects in world units.
    Vec3 LocalPosition() const { return position_; }
    void SetLocalPosition(Vec3 p) { position_ = p; }
    Vec3 LocalRotation() const { return rotation_; }
    void SetLocalRotation(Vec3 euler_deg) { rotation_ = euler_deg; }
    Vec3 LocalScale() const { return scale_; }
    void SetLocalScale(Vec3 s) { scale_ = s; }
    Mat4 LocalMatrix() const { return Mat4::TRS(position_, rotation_, scale_); }
    Mat4 WorldMatrix() const;
    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 p);

    // Tree.
    GameObject* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }
    // Adds a new child at the end; the object keeps its local transform.
    GameObject* AddChild(std::unique_ptr<GameObject> child);
    std::unique_ptr<GameObject> DetachChild(GameObject* child);
    // Direct child by name (first match), or nullptr.
    GameObject* FindChild(std::string_view name) const;
    // Descendant by path "a/b/c" below this object, or nullptr.
    GameObject* FindPath(std::string_view path) const;
    // First descendant (depth first, this object excluded) with that name.
    GameObject* FindDescendant(std::string_view name) const;
    // Path from the scene root, "Stage/Location0".
    std::string Path() const;

    Scene* GetScene() const { return scene_; }
    void SetSceneRecursive(Scene* scene);
    Engine* GetEngine() const;

    // Components. AddComponent runs the component's creation hook at once when the object is
    // already part of a running scene (scene loading runs them after the whole tree is bound).
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    Component* Attach(std::unique_ptr<Component> component);
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->GetComponentsInChildren(out);
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Marks this object and its subtree to be destroyed at the end of the frame.
    static void Destroy(GameObject* object);
    bool IsDestroyed() const { return destroyed_; }
    // Moves this root object to the persistent scene, which survives every scene load.
    void DontDestroyOnLoad();

private:
    friend class Scene;
    friend class Engine;
    void MarkDestroyed();

    std::string name_;
    bool active_ = true;
    bool destroyed_ = false;
    Layer layer_ = Layer::World;
    Vec3 position_{};
    Vec3 rotation_{};
    Vec3 scale_{1, 1, 1};
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace platform
