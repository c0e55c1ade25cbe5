#include "platform/headless/AssetCheck.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Config.h"
#include "platform/core/Paths.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Prefab.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/AudioCatalogue.h"
#include "platform/services/AudioKit.h"

namespace platform {

namespace {
std::vector<std::pair<std::string, AssetCheck::Fn>>& Registry() {
    static std::vector<std::pair<std::string, AssetCheck::Fn>> checks;
    return checks;
}

// Every scene file must parse and bind (fragments are checked through the scenes that include
// them, since their references only resolve there). An error names its file and line, the path
// of its node and the field, an extend's or instance's own file and line included.
const AssetCheck scene_check("scenes", [](Engine& engine, std::vector<std::string>& problems) {
    namespace fs = std::filesystem;
    fs::path dir = Paths::AssetsDir() / "scenes";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        problems.push_back(dir.string() + ": the scenes folder does not exist");
        return;
    }
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(dir, ec))
        if (entry.path().extension() == ".scene") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    for (auto& name : names) {
        std::vector<SceneError> errors;
        SceneLoader::Check(engine, name, errors);
        for (auto& e : errors) problems.push_back(e.Format());
    }
});

// Every prefab must load on its own, as code creates it; the scenes that place one with
// `instance` check it again where it stands.
const AssetCheck prefab_check("prefabs", [](Engine& engine, std::vector<std::string>& problems) {
    for (auto& name : Prefab::Names()) {
        std::vector<SceneError> errors;
        Prefab::Check(engine, name, errors);
        for (auto& e : errors) problems.push_back(e.Format());
    }
});

// The catalogue the audio kit loads at start-up, read by the same parser: a bad line there
// leaves the game without any sound, so it is reported here with its file and line instead.
const AssetCheck audio_catalogue_check("audio catalogue", [](Engine&,
                                                             std::vector<std::string>& problems) {
    std::filesystem::path file = AudioKit::OptionsFrom(Config::App()).catalogue;
    if (file.empty()) file = Paths::AssetsDir() / "audio" / "catalogue.txt";
    std::string error;
    if (!AudioCatalogue::LoadFile(file, &error)) problems.push_back(error);
});
}  // namespace

AssetCheck::AssetCheck(const char* name, Fn fn) {
    Registry().emplace_back(name, std::move(fn));
}

std::vector<std::string> AssetCheck::RunAll(Engine& engine) {
    std::vector<std::string> problems;
    for (auto& [name, fn] : Registry()) fn(engine, problems);
    return problems;
}

std::vector<std::string> AssetCheck::Names() {
    std::vector<std::string> out;
    for (auto& [name, fn] : Registry()) out.push_back(name);
    return out;
}

}  // namespace platform
