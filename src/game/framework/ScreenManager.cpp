/*
 * Shows one location at a time by swapping positions: InitScreen takes the position of location 0
 * as the centre, and ScreenMove trades places between the shown and the requested location.
 * InitScreen belongs before the first move, while location 0 still sits at its starting place.
 */
#include "game/framework/ScreenManager.h"

#include "platform/core/Log.h"

namespace game {

void ScreenSetting::Reflect(platform::StructBuilder<ScreenSetting>& b) {
    b.Field("obj", &ScreenSetting::obj);
    b.Field("name", &ScreenSetting::name);
}

ESCAPE_REGISTER_COMPONENT(ScreenManager, platform::Component) {
    type.Field("settings", &ScreenManager::settings);
    type.Field("blocker", &ScreenManager::blocker);
    type.Field("limiter", &ScreenManager::limiter);
    type.Field("sc00_ship", &ScreenManager::sc00_ship);
    type.Field("sc01_gear", &ScreenManager::sc01_gear);
    type.Field("sc03_lens", &ScreenManager::sc03_lens);
    type.Field("sc04_river", &ScreenManager::sc04_river);
    type.Field("sc06_bigstone", &ScreenManager::sc06_bigstone);
    type.Method("ScreenMove", &ScreenManager::ScreenMove);
}

void ScreenManager::InitScreen() {
    if (!settings.empty() && settings[0].obj) center_pos = settings[0].obj->LocalPosition();
    now_screen = 0;
}

void ScreenManager::ScreenMove(int screen_num) {
    if (!HasLocation(screen_num)) {
        platform::Log::Warn("location " + std::to_string(screen_num) + " does not exist");
        return;
    }
    prev_screen = now_screen;
    now_screen = screen_num;
    platform::GameObject* from = HasLocation(prev_screen) ? settings[prev_screen].obj : nullptr;
    platform::GameObject* to = settings[now_screen].obj;
    if (!to) return;
    // Read before anything moves, or the swap would lose it. With location 0 at x=0 and location 2
    // at x=2000, ScreenMove(2) puts 0 at x=2000 and 2 at x=0. Asking for the location already
    // shown leaves it at the centre.
    platform::Vec3 p = to->LocalPosition();
    if (from) from->SetLocalPosition(p);
    to->SetLocalPosition(center_pos);
}

std::string ScreenManager::GetLocationName() const {
    return HasLocation(now_screen) ? settings[now_screen].name : std::string();
}

}  // namespace game
