// The ad manager: a persistent singleton that brings the ad-mediation service up (AdsInit) and
// holds the ad components once the service reports itself initialised. Created in the app's
// first scene ("ServerCheck"), it runs the app's start-up sequence (start-up cover, tracking
// consent, init request, in-house ad page, attribution), which the app installs as `start_up`
// and which ends in AdsInit; created anywhere else, or with no start-up installed, it runs
// AdsInit at once.
#pragma once

#include <functional>
#include <memory>

#include "platform/scene/Reflection.h"
#include "platform/scene/Singleton.h"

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

    static constexpr const char* FIRST_SCENE = "ServerCheck";
    // The app's start-up sequence, run in place of AdsInit when the manager is created in the
    // first scene. Set by the app layer before any scene loads.
    static inline std::function<void(AdManager&)> start_up;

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
