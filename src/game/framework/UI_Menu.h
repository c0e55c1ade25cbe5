// The pause menu panel, with the stage number shown on it.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/UISprite.h"

namespace game {

class UI_Menu : public platform::Component {
    ESCAPE_COMPONENT(UI_Menu)
public:
    platform::GameObject* obj = nullptr;    // the panel
    platform::GameObject* close = nullptr;  // its close button
    platform::UISprite* st_num_01 = nullptr;

    // Shows the stage number as the picture "stage_num_0" + its last digit.
    void Init();
    void MenuChange(bool enable);
};

}  // namespace game
