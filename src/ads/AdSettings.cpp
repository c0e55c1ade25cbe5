/*
 * Looks up the ad unit ids and the SDK key by name in the app configuration. Nothing is kept here:
 * each call asks again, and whatever the configuration returns goes to the caller unchanged.
 */
#include "ads/AdSettings.h"

#include "platform/core/Config.h"

namespace ads {

namespace {
std::string Setting(const char* name) {
    return platform::Config::App().Get(name);
}
}  // namespace

std::string AdSettings::MEDIATION_ANDROID_BANNER() {
    return Setting("MEDIATION_ANDROID_BANNER");
}
std::string AdSettings::MEDIATION_ANDROID_MREC() {
    return Setting("MEDIATION_ANDROID_MREC");
}
std::string AdSettings::MEDIATION_ANDROID_REWARD() {
    return Setting("MEDIATION_ANDROID_REWARD");
}
std::string AdSettings::MEDIATION_ANDROID_INTERSTITIAL() {
    return Setting("MEDIATION_ANDROID_INTERSTITIAL");
}
std::string AdSettings::MEDIATION_SDK_KEY() {
    return Setting("MEDIATION_SDK_KEY");
}

}  // namespace ads
