// A button that brings the questionnaire up: it shows the panel and hides its own object. It is
// the questionnaire's way in (its `entry`, unless the scene gives another), shown once a
// definition is ready and again when the player puts the answers off for later.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace share {

class AppliQuestionnaire;

class Test : public platform::Component {
    ESCAPE_COMPONENT(Test)
public:
    AppliQuestionnaire* answer = nullptr;

    void Awake() override;
    void OnAnswer();
};

}  // namespace share
