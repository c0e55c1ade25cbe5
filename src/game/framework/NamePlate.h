// The speaker's name plate: its picture shows only while its name label has a text, so lines
// without a named speaker (narration, system lines) do not show an empty plate.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/UILabel.h"

namespace game {

class NamePlate : public platform::Component {
    ESCAPE_COMPONENT(NamePlate)
public:
    platform::UILabel* label = nullptr;

    void Update() override;
};

}  // namespace game
