// The app settings the ad facade reads: the mediation ad unit ids and SDK key (configuration
// settings of the same names) and the ad-suppression flag the app's start-up sets from the
// server's init record. Class-wide, read on any thread.
#pragma once

#include <atomic>
#include <string>

namespace ads {

class AdSettings {
public:
    // Set by the start-up from the init record; while true no banner or rectangle is shown.
    static inline std::atomic<bool> APPLY_CHECK = false;

    static std::string MEDIATION_ANDROID_BANNER();
    static std::string MEDIATION_ANDROID_MREC();
    static std::string MEDIATION_ANDROID_REWARD();
    static std::string MEDIATION_ANDROID_INTERSTITIAL();
    // A secret: hand it to the mediation service only, never to the log.
    static std::string MEDIATION_SDK_KEY();
};

}  // namespace ads
