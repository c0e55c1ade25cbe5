/*
 * Follows the name of the topmost scene from frame to frame and leaves the taking of the picture
 * to the Shooter callback. AfterFrame has to run after each frame and Finish once at the end;
 * `taken_` says whether the present scene still lacks its picture.
 */
#include "app/SceneShots.h"

#include <cstdio>
#include <ostream>

#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

namespace app {

SceneShots::SceneShots(std::filesystem::path folder, Shooter shooter, std::ostream& out)
    : folder_(std::move(folder)), shooter_(std::move(shooter)), out_(out) {
    // An empty folder switches the whole class off, so no directory is made.
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec)
        platform::Log::Warn("screenshots: cannot make " + folder_.string() + ": " + ec.message());
    if (!shooter_) platform::Log::Warn("screenshots are not available in this build");
}

void SceneShots::AfterFrame(platform::Engine& engine) {
    if (folder_.empty() || !shooter_) return;
    const auto& scenes = engine.Scenes();
    std::string top = scenes.empty() ? std::string() : scenes.back()->Name();
    uint64_t frame = engine.Time().frame;
    if (top != scene_) {
        // Must come before `scene_` changes, because Shoot names the file after `scene_`.
        if (!taken_) Shoot(engine);
        scene_ = top;
        arrived_ = frame;
        // Having no scene counts as already taken, so no picture without a name is made.
        taken_ = top.empty();
        return;
    }
    // A scene that arrived at frame 100 is shot at frame 500.
    if (!taken_ && frame - arrived_ >= SETTLE_FRAMES) Shoot(engine);
}

void SceneShots::Finish(platform::Engine& engine) {
    if (!folder_.empty() && shooter_ && !taken_) Shoot(engine);
}

void SceneShots::Shoot(platform::Engine& engine) {
    // Set before the attempt, so a failed shot is not tried again on the following frames. The
    // number is used up as well.
    taken_ = true;
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%02d-", ++count_);
    std::string path = (folder_ / (prefix + scene_ + ".png")).string();
    std::string error;
    if (shooter_(engine, path, platform::Engine::SCREEN_WIDTH, platform::Engine::SCREEN_HEIGHT,
                 error))
        out_ << "screenshot: " << path << "\n" << std::flush;
    else
        platform::Log::Warn("screenshot of " + scene_ + " failed: " + error);
}

}  // namespace app
