// Ready-made objects: small scene files under assets/scenes/prefabs/ that code creates at run
// time (the in-house ad view). Create() builds the file's first root node with the scene loader
// (so it is checked like any scene: a broken file creates nothing) and puts it under `parent`,
// or at the root of the active scene; its components' creation hooks run at once.
#pragma once

#include <string>

namespace platform {
class GameObject;
}

namespace ads {

class ReadyMade {
public:
    static constexpr const char* FOLDER = "prefabs/";

    // The new object, or nullptr (logged) when the file is missing or does not load.
    static platform::GameObject* Create(const std::string& name, platform::GameObject* parent);
};

}  // namespace ads
