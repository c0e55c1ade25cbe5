// The location controller of a stage scene: which of the numbered locations is shown. Showing a
// location is done by moving it: the location shown sits at `center_pos`, and a move trades the
// places of the old and the new location, so nothing is created or destroyed.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace game {

// One location: its root object and the name shown in the toolbar's location label.
struct ScreenSetting {
    platform::GameObject* obj = nullptr;
    std::string name;

    static void Reflect(platform::StructBuilder<ScreenSetting>& b);
};

class ScreenManager : public platform::Component {
    ESCAPE_COMPONENT(ScreenManager)
public:
    std::vector<ScreenSetting> settings;  // indexed by location number
    platform::Vec3 center_pos;
    int now_screen = 0;
    int prev_screen = 0;
    platform::GameObject* blocker = nullptr;  // lies in front of the locations: takes their taps
    platform::GameObject* limiter = nullptr;
    // Shared-world objects of the locations, switched by the shared gimmicks and stage code.
    platform::GameObject* sc00_ship = nullptr;
    platform::GameObject* sc01_gear = nullptr;
    platform::GameObject* sc03_lens = nullptr;
    std::vector<platform::GameObject*> sc04_river;
    platform::GameObject* sc06_bigstone = nullptr;

    void InitScreen();
    // Swaps location `screen_num` into the centre. A number outside `settings` is refused with
    // a log line and changes nothing.
    void ScreenMove(int screen_num);
    // The name of the location shown (empty when it is not in `settings`).
    std::string GetLocationName() const;
    bool HasLocation(int screen_num) const {
        return screen_num >= 0 && static_cast<size_t>(screen_num) < settings.size();
    }
};

}  // namespace game
