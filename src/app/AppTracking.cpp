/*
 * Settles the consent step entirely within Awake: the answer is stored before isDone is raised.
 */
#include "app/AppTracking.h"

#include "platform/core/Log.h"
#include "storage/Prefs.h"

namespace app {

ESCAPE_REGISTER_COMPONENT(AppTracking, platform::Component) {}

void AppTracking::Awake() {
    storage::Prefs::Set(storage::PrefKeys::OPTIN, 9);
    isDone = true;
    platform::Log::Info("tracking consent: done");
}

}  // namespace app
