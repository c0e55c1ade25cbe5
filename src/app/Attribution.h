// The attribution component: a persistent singleton standing in for an attribution service. It
// "connects" with the API key of the setting "attribution.api_key" by writing to the log that
// it did (never the key itself); nothing leaves the machine.
#pragma once

#include "platform/scene/Reflection.h"
#include "platform/scene/Singleton.h"

namespace app {

class Attribution : public platform::Singleton<Attribution> {
    ESCAPE_COMPONENT(Attribution)
public:
    bool connected = false;

    void Awake() override;
};

}  // namespace app
