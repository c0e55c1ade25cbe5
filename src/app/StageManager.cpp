#include "app/StageManager.h"

namespace app {

ESCAPE_REGISTER_COMPONENT(StageManager, platform::Component) {
    type.Field("stageno", &StageManager::stageno);
}

void StageManager::Awake() {
    CheckInstance();
}

// Marked to survive scene loads when its scene starts, not at creation.
void StageManager::Start() {
    if (Instance() == this && !game_object()->Parent()) game_object()->DontDestroyOnLoad();
}

}  // namespace app
