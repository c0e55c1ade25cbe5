// Fades the start-up cover out: takes the cover sprite's colour when it starts, then every frame
// writes that colour with the current alpha and lowers the alpha by FADE_STEP; at alpha 0 or
// less it destroys the cover (about 34 frames from opaque).
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Reflection.h"

namespace app {

class InitBgFader : public platform::Component {
    ESCAPE_COMPONENT(InitBgFader)
public:
    static constexpr float FADE_STEP = 0.03f;

    float alpha = 1;
    int frames = 0;  // frames faded so far

    void Start() override;
    void Update() override;

private:
    platform::Color color_{1, 1, 1, 1};
};

}  // namespace app
