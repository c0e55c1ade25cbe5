// The ad manager: a persistent singleton that brings the ad-mediation service up (AdsInit) and
// holds the ad components once the service reports itself initialised. The app's start-up
// sequence (start-up cover, tracking consent, init request, in-house ad page, attribution) belongs
// on this object too and ends in AdsInit; until it is here, creation runs AdsInit at once.
#pragma once

#include <memory>

#include "platform/Reflection.h"
#include "platform/Singleton.h"

namespace ads {

class AdBanner;
class Analytics;
class VideoAds;

class AdManager : public platform::Singleton<AdManager> {
    ESCAPE_COMPONENT(AdManager)
public:
    AdBanner* adbanner = nullptr;    // set when the service reports itself initialised
    VideoAds* videoads = nullptr;    // set at the same moment
    Analytics* analytics = nullptr;  // set by AdsInit

    ~AdManager() override;
    void Awake() override;
    void OnDestroy() override;

    // Sets the SDK key, initialises the mediation service and takes the analytics component.
    // The banner and video components are taken when the service reports itself initialised
    // (they are created earlier if the game asks for them first).
    void AdsInit();

private:
    void RemoveListener();

    std::shared_ptr<char> alive_;
    std::weak_ptr<char> alive_token_;
    int init_listener_ = 0;
};

}  // namespace ads
