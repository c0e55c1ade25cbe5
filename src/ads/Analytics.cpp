/*
 * Writes analytics events to the log as single text lines, from one instance kept across scene
 * loads.
 */
#include "ads/Analytics.h"

#include "platform/core/Log.h"

namespace ads {

ESCAPE_REGISTER_COMPONENT(Analytics, platform::Component) {}

void Analytics::Awake() {
    // Leaving here keeps a rejected instance from being made persistent.
    if (!CheckInstance()) return;
    game_object()->DontDestroyOnLoad();
    platform::Log::Info("Analytics started");
}

void Analytics::LogEvent(const std::string& name, const Parameters& parameters) {
    std::string line = "Analytics event " + name;
    for (auto& [key, value] : parameters) line += " " + key + "=" + value;
    platform::Log::Info(line);
}

}  // namespace ads
