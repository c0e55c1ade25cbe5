/*
 * Loads a one-root scene file by prefab name, and either brings its node to life or only reports
 * what is wrong with it. Both ways go through the same Build step, which confines the name, parses
 * the file, counts the roots and binds the fields. Creation then moves the root out of the
 * temporary scene into a live tree, registers its components and only after that wakes them.
 */
#include "platform/scene/Prefab.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneLoader.h"

namespace platform {

namespace {

// Depth first, an object's own components before its children's. The collected list fixes the wake
// order before any hook runs.
void Register(Engine& engine, GameObject& object, std::vector<Component*>& out) {
    for (auto& c : object.Components()) {
        engine.RegisterComponent(c.get());
        out.push_back(c.get());
    }
    for (auto& child : object.Children()) Register(engine, *child, out);
}

// The prefab as a scene of one root, not yet live; nullptr with the errors otherwise.
std::unique_ptr<Scene> Build(Engine& engine, const std::string& name,
                             std::vector<SceneError>& errors,
                             std::vector<SceneSpriteUse>* sprites = nullptr) {
    const std::string scene_name = Prefab::FOLDER + name;
    const std::string file = scene_name + ".scene";
    const std::filesystem::path root = Paths::AssetsDir() / "scenes";
    if (!Paths::Confine(root, file)) {
        errors.push_back({file, 0, "", "", "not a prefab name"});
        return nullptr;
    }
    std::vector<SceneNodeDecl> nodes;
    if (!SceneFile::ParseFile(engine.SceneFilePath(scene_name), file, root.string(), nodes, errors))
        return nullptr;
    // Create takes the front root without a test, so an empty file must fail here.
    if (nodes.size() != 1) {
        errors.push_back(
            {file, 0, "", "",
             "a prefab holds one root node, this one holds " + std::to_string(nodes.size())});
        return nullptr;
    }
    return SceneLoader::Build(engine, scene_name, nodes, errors, sprites);
}

}  // namespace

GameObject* Prefab::Create(const std::string& name, GameObject* parent) {
    Engine* engine = Engine::TryInstance();
    if (!engine) return nullptr;
    std::vector<SceneError> errors;
    std::unique_ptr<Scene> built = Build(*engine, name, errors);
    if (!built) {
        for (auto& e : errors) Log::Error("prefab failed: " + e.Format());
        return nullptr;
    }
    // The temporary scene dies when this function returns, so the root has to leave it first.
    std::unique_ptr<GameObject> root = built->DetachRoot(built->Roots().front().get());
    GameObject* object = nullptr;
    if (parent) {
        object = parent->AddChild(std::move(root));
    } else if (Scene* active = engine->ActiveScene()) {
        object = active->AddRoot(std::move(root));
    } else {
        object = engine->Persistent().AddRoot(std::move(root));
    }
    std::vector<Component*> added;
    Register(*engine, *object, added);
    // Checked before each call, because a hook may destroy the new object; the remaining
    // components are then not woken.
    for (auto* c : added)
        if (!object->IsDestroyed()) engine->AwakeComponent(c);
    return object;
}

bool Prefab::Check(Engine& engine, const std::string& name, std::vector<SceneError>& errors,
                   std::vector<SceneSpriteUse>* sprites) {
    size_t before = errors.size();
    // The list may already hold errors of earlier checks, so only growth during this call counts
    // as failure.
    return Build(engine, name, errors, sprites) != nullptr && errors.size() == before;
}

std::vector<std::string> Prefab::Names() {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    for (auto& entry : fs::directory_iterator(Paths::AssetsDir() / "scenes" / "prefabs", ec))
        if (entry.path().extension() == ".scene") names.push_back(entry.path().stem().string());
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace platform
