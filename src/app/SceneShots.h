// Screenshots of the scenes a scripted run reaches, into the folder of the setting
// "script.screenshots" (nothing when it is empty): one picture per scene arrival, taken once the
// scene has settled (SETTLE_FRAMES after it became the topmost scene), or when the next scene
// arrives first, or when the run ends. Files are numbered in order: "01-ServerCheck.png", ...
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

namespace platform {
class Engine;
}

namespace app {

class SceneShots {
public:
    static constexpr uint64_t SETTLE_FRAMES =
        400;  // about 6.7 s at 60 frames a second: past the start-up cover
    using Shooter = std::function<bool(platform::Engine&, const std::string& path, int width,
                                       int height, std::string& error)>;

    SceneShots(std::filesystem::path folder, Shooter shooter, std::ostream& out);
    void AfterFrame(platform::Engine& engine);
    void Finish(platform::Engine& engine);

private:
    void Shoot(platform::Engine& engine);

    std::filesystem::path folder_;
    Shooter shooter_;
    std::ostream& out_;
    std::string scene_;
    uint64_t arrived_ = 0;
    bool taken_ = true;
    int count_ = 0;
};

}  // namespace app
