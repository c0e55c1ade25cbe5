// The analytics component: a persistent singleton that stands in for an analytics service by
// writing what it is given to the debug log, and nothing else.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/scene/Reflection.h"
#include "platform/scene/Singleton.h"

namespace ads {

class Analytics : public platform::Singleton<Analytics> {
    ESCAPE_COMPONENT(Analytics)
public:
    using Parameters = std::vector<std::pair<std::string, std::string>>;

    void Awake() override;
    // Writes "Analytics event NAME" with the parameters as key=value.
    void LogEvent(const std::string& name, const Parameters& parameters = {});
};

}  // namespace ads
