// A loaded scene: its name and its root objects. The engine keeps the loaded scenes and one
// persistent scene for the objects that survive scene loads.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/GameObject.h"

namespace platform {

class Engine;

class Scene {
public:
    Scene(std::string name, Engine* engine) : name_(std::move(name)), engine_(engine) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    Engine* GetEngine() const { return engine_; }
    // True once the scene is part of the running engine (its components get their hooks).
    bool IsLive() const { return live_; }

    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }
    // A new root object (or a child of `parent`), created at once.
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    GameObject* AddRoot(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> DetachRoot(GameObject* object);

    // "Name" or "Root/Child/..." from the roots; the first match in tree order.
    GameObject* Find(std::string_view path) const;
    // Depth-first search of the whole scene for an object with that name; when
    // `active_only`, only objects active in the hierarchy count.
    GameObject* FindByName(std::string_view name, bool active_only) const;
    void ForEach(const std::function<void(GameObject&)>& fn) const;

private:
    friend class Engine;
    std::string name_;
    Engine* engine_;
    bool live_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace platform
