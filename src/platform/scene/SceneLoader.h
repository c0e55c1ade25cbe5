// Turns parsed scene declarations into a scene of objects and components, binding every field
// from the file. All errors are collected (file, line, node path, field); a scene with any
// error is discarded whole, so nothing of a broken scene is ever loaded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneFile.h"

namespace platform {

class Engine;

class SceneLoader {
public:
    // Builds a scene that is not yet live (no component hooks have run). With `sprites`, the
    // names its picture-naming fields give are gathered there with where they are written.
    static std::unique_ptr<Scene> Build(Engine& engine, const std::string& scene_name,
                                        const std::vector<SceneNodeDecl>& nodes,
                                        std::vector<SceneError>& errors,
                                        std::vector<SceneSpriteUse>* sprites = nullptr);
    // Parses and builds the scene file of `scene_name` without loading it; true when clean.
    static bool Check(Engine& engine, const std::string& scene_name,
                      std::vector<SceneError>& errors,
                      std::vector<SceneSpriteUse>* sprites = nullptr);
};

}  // namespace platform
