// The remote settings document refreshes the ad settings table. The request layer and the ad
// layer know nothing of each other, so the app joins them here, once for the run.
#pragma once

namespace app {

// Subscribes the ad settings table to every settings document read; calling it again does
// nothing.
void LinkRemoteSettings();

}  // namespace app
