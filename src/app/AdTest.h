// The ad data test screen: runs the remote settings download, then the refresh of the ad
// configuration files, showing the refresh's progress in `rate` ("12.50%") and as the width of
// `progressbar` (its object's x scale, 0 to 1), and "Completed!" at the end.
#pragma once

#include "platform/core/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace platform {
class UILabel;
}

namespace app {

class AdTest : public platform::Component {
    ESCAPE_COMPONENT(AdTest)
public:
    platform::UILabel* rate = nullptr;
    platform::GameObject* progressbar = nullptr;

    void Start() override;

private:
    platform::Routine Run();
    void Show(const char* text);
};

}  // namespace app
