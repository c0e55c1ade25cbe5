// The chapter joint panel shown after a stage clear, with its next, retry, title and select
// buttons and the stage number.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/UISprite.h"

namespace game {

class UI_Joint : public platform::Component {
    ESCAPE_COMPONENT(UI_Joint)
public:
    platform::GameObject* obj = nullptr;
    platform::UISprite* st_num_01 = nullptr;

    void Init();
};

// "stage_num_0" followed by the last decimal digit of the stage number.
std::string StageNumberSprite(int stage_num);

}  // namespace game
