/*
 * Turns a small scene file into a live object tree while the game runs, and checks the folder of
 * such files through a registered asset check. Create() parses the file, builds a temporary scene,
 * moves its first root into the running tree, registers the components and finally awakens them.
 * Ownership travels with the unique_ptr to the new parent or scene, so the returned pointer does
 * not own the object.
 */
#include "ads/ReadyMade.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/headless/AssetCheck.h"
#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneLoader.h"

namespace ads {

using platform::Engine;
using platform::GameObject;
using platform::Log;

namespace {

// Every ready-made object must load (the scenes check does not look into the subfolder).
const platform::AssetCheck ready_made_check(
    "ready-made objects", [](Engine& engine, std::vector<std::string>& problems) {
        namespace fs = std::filesystem;
        fs::path dir = platform::Paths::AssetsDir() / "scenes" / "prefabs";
        std::error_code ec;
        // With the error code given, a folder that cannot be opened yields no entries instead of
        // an exception.
        for (auto& entry : fs::directory_iterator(dir, ec)) {
            if (entry.path().extension() != ".scene") continue;
            std::vector<platform::SceneError> errors;
            // The stem drops the extension: "JishaAdsView.scene" is checked as
            // "prefabs/JishaAdsView", the same form of name that Create() builds.
            platform::SceneLoader::Check(engine, ReadyMade::FOLDER + entry.path().stem().string(),
                                         errors);
            for (auto& e : errors) problems.push_back(e.Format());
        }
    });

// Walks the tree depth first, a parent before its children, and collects the components in that
// order for the later awakening.
void Register(Engine& engine, GameObject& object, std::vector<platform::Component*>& out) {
    for (auto& c : object.Components()) {
        engine.RegisterComponent(c.get());
        out.push_back(c.get());
    }
    for (auto& child : object.Children()) Register(engine, *child, out);
}

}  // namespace

GameObject* ReadyMade::Create(const std::string& name, GameObject* parent) {
    Engine* engine = Engine::TryInstance();
    if (!engine) return nullptr;
    const std::string scene_name = FOLDER + name;
    const std::string path = engine->SceneFilePath(scene_name);
    std::vector<platform::SceneError> errors;
    std::vector<platform::SceneNodeDecl> nodes;
    std::unique_ptr<platform::Scene> built;
    // Confine() is asked first, and a refused name is never parsed. In that case errors stays
    // empty and built stays null, so the fallback message below is logged.
    if (platform::Paths::Confine(platform::Paths::AssetsDir() / "scenes", scene_name + ".scene") &&
        platform::SceneFile::ParseFile(path, scene_name + ".scene",
                                       (platform::Paths::AssetsDir() / "scenes").string(), nodes,
                                       errors))
        built = platform::SceneLoader::Build(*engine, scene_name, nodes, errors);
    if (!built || built->Roots().empty()) {
        for (auto& e : errors) Log::Error("ready-made object failed: " + e.Format());
        if (errors.empty()) Log::Error("ready-made object failed: " + scene_name + " is empty");
        return nullptr;
    }
    // The first root alone is taken over; further roots in the file are destroyed together with
    // built when the function returns.
    std::unique_ptr<GameObject> root = built->DetachRoot(built->Roots().front().get());
    GameObject* object = nullptr;
    if (parent) {
        object = parent->AddChild(std::move(root));
    } else if (platform::Scene* active = engine->ActiveScene()) {
        object = active->AddRoot(std::move(root));
    } else {
        object = engine->Persistent().AddRoot(std::move(root));
    }
    // Registering and awakening are two passes, so the whole tree is registered before the first
    // hook runs and may look for its neighbours.
    std::vector<platform::Component*> added;
    Register(*engine, *object, added);
    for (auto* c : added)
        if (!object->IsDestroyed()) engine->AwakeComponent(c);
    return object;
}

}  // namespace ads
