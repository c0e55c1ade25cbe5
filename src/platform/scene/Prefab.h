// Prefabs: ready-made nodes, each the one root node of a small scene file under
// assets/scenes/prefabs/. A scene places a copy with `instance "prefabs/NAME.scene" ...` (see
// SceneFile.h); code makes one at run time with Create (the in-house ad page, the start-up
// cover). Create builds the node with the scene loader, so it is checked like any scene and a
// broken file creates nothing, puts it under `parent` (or at the root of the active scene) and
// runs its components' creation hooks at once.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/SceneFile.h"

namespace platform {

class Engine;
class GameObject;

class Prefab {
public:
    static constexpr const char* FOLDER = "prefabs/";

    // The new object, or nullptr (logged) when the file is missing or does not load.
    static GameObject* Create(const std::string& name, GameObject* parent);
    // Reads and binds the prefab NAME as Create would, without creating it; true when sound.
    // With `sprites`, the sprite names its fields give are gathered there.
    static bool Check(Engine& engine, const std::string& name, std::vector<SceneError>& errors,
                      std::vector<SceneSpriteUse>* sprites = nullptr);
    // The names of the prefab files (without folder and extension), sorted.
    static std::vector<std::string> Names();
};

}  // namespace platform
