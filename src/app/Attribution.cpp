/*
 * Keeps one instance, marks it connected and logs whether a key is set.
 */
#include "app/Attribution.h"

#include "platform/core/Config.h"
#include "platform/core/Log.h"

namespace app {

ESCAPE_REGISTER_COMPONENT(Attribution, platform::Component) {}

void Attribution::Awake() {
    if (!CheckInstance()) return;
    // Only a root object is made persistent here; a nested one is left to its parent.
    if (!game_object()->Parent()) game_object()->DontDestroyOnLoad();
    bool has_key = !platform::Config::App().Get("attribution.api_key").empty();
    connected = true;
    platform::Log::Info(std::string("attribution: connected") +
                        (has_key ? "" : " (no API key set)"));
}

}  // namespace app
