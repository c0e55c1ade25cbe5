#include "platform/headless/AssetCheck.h"

#include <algorithm>
#include <filesystem>
#include <map>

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

// Every sprite name a scene gives must have its picture, sprites/NAME.svg or NAME.png: without
// one the game draws a placeholder, which only the tests' own fixtures may rely on (a folder of
// assets with no sprites folder at all, drawn in placeholders throughout, is such a fixture). A
// name written in a fragment or a prefab is reported once, at the line that writes it, with the
// scenes that use it there.
class MissingPictures {
public:
    MissingPictures() {
        std::error_code ec;
        checked_ = std::filesystem::is_directory(dir_, ec);
    }

    void Add(const std::string& scene_file, const std::vector<SceneSpriteUse>& uses) {
        if (!checked_) return;
        for (const SceneSpriteUse& use : uses) {
            if (HasPicture(use.sprite)) continue;
            SceneError where{use.file, use.line, use.node_path, use.field,
                             "no picture for sprite '" + use.sprite + "' (sprites/" + use.sprite +
                                 ".svg or .png)"};
            std::string key = where.Format();
            auto it = std::find_if(missing_.begin(), missing_.end(),
                                   [&](const Missing& m) { return m.key == key; });
            if (it == missing_.end()) it = missing_.insert(missing_.end(), {key, where.file, {}});
            if (std::find(it->scenes.begin(), it->scenes.end(), scene_file) == it->scenes.end())
                it->scenes.push_back(scene_file);
        }
    }

    void Report(std::vector<std::string>& problems) const {
        for (const Missing& m : missing_) {
            std::string used;
            if (m.scenes.size() != 1 || m.scenes.front() != m.file)
                for (const std::string& scene : m.scenes)
                    used += (used.empty() ? "" : ", ") + scene;
            problems.push_back(used.empty() ? m.key : m.key + " (in " + used + ")");
        }
    }

private:
    struct Missing {
        std::string key;  // the formatted error
        std::string file;
        std::vector<std::string> scenes;
    };

    bool HasPicture(const std::string& name) {
        auto it = known_.find(name);
        if (it != known_.end()) return it->second;
        // As the renderer looks them up: a name that would leave the folder has no picture.
        bool found = false;
        for (const char* ext : {".svg", ".png"}) {
            std::error_code ec;
            auto file = Paths::Confine(dir_, name + ext);
            if (file && std::filesystem::is_regular_file(*file, ec)) found = true;
        }
        return known_[name] = found;
    }

    const std::filesystem::path dir_ = Paths::AssetsDir() / "sprites";
    bool checked_ = false;
    std::vector<Missing> missing_;
    std::map<std::string, bool> known_;
};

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
    MissingPictures pictures;
    for (auto& name : names) {
        std::vector<SceneError> errors;
        std::vector<SceneSpriteUse> sprites;
        SceneLoader::Check(engine, name, errors, &sprites);
        for (auto& e : errors) problems.push_back(e.Format());
        pictures.Add(name + ".scene", sprites);
    }
    pictures.Report(problems);
});

// Every prefab must load on its own, as code creates it; the scenes that place one with
// `instance` check it again where it stands.
const AssetCheck prefab_check("prefabs", [](Engine& engine, std::vector<std::string>& problems) {
    MissingPictures pictures;
    for (auto& name : Prefab::Names()) {
        std::vector<SceneError> errors;
        std::vector<SceneSpriteUse> sprites;
        Prefab::Check(engine, name, errors, &sprites);
        for (auto& e : errors) problems.push_back(e.Format());
        pictures.Add(std::string(Prefab::FOLDER) + name + ".scene", sprites);
    }
    pictures.Report(problems);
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
