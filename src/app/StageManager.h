// A persistent singleton that carries one stage number across scene loads.
#pragma once

#include "platform/scene/Reflection.h"
#include "platform/scene/Singleton.h"

namespace app {

class StageManager : public platform::Singleton<StageManager> {
    ESCAPE_COMPONENT(StageManager)
public:
    int stageno = 0;

    void Awake() override;
    void Start() override;
};

}  // namespace app
