// The interstitial and the rewarded video of the ad-mediation service: loading with bounded
// retries and a 10 s pause, readiness, showing, and the hand-back of each result through
// onInterstitialHandler / onRewardHandler. A persistent singleton. The service's notifications
// arrive on its own thread: the handlers keep their flags and results under a lock and post every
// step that reaches the game (results, retries, reloads after a close) to the main thread, where
// listeners are called on a later frame.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ads/AdEvent.h"
#include "ads/AdResults.h"
#include "platform/core/Routine.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Singleton.h"

namespace ads {

struct RewardState {
    bool reward = false;
    bool close = false;
    bool failed = false;
};

class VideoAds : public platform::Singleton<VideoAds> {
    ESCAPE_COMPONENT(VideoAds)
public:
    std::string adUnitId;
    std::string Inter_adUnitId;
    REWARD_RESULT isRewardComplete = REWARD_RESULT::FAILED;
    AdEvent<REWARD_RESULT> onRewardHandler;
    REWARD_PLAY_STAT isRewardStat = REWARD_PLAY_STAT::STOP;
    INTERSTITIAL_RESULT isInterstitialComplete = INTERSTITIAL_RESULT::CLOSE;
    AdEvent<INTERSTITIAL_RESULT> onInterstitialHandler;
    RewardState rewardState;
    int retrycnt = 0;
    int interretrycnt = 0;
    int retryAttempt = 0;
    int Inter_retryAttempt = 0;

    ~VideoAds() override;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    bool isAvailable_Interstitial();
    static void InterstitialShow();
    bool isAvailable_Reward();
    static void RewardShow();

    void VideoAdsInit();
    void VideoRewardInit();
    void InterstitialInit();
    void LoadRewardedAd();
    void LoadInterstitial();
    void RetryReward();
    void RetryInter();
    void dispatchRewardEvent();
    void dispatchInterstitialEvent();

    // Notifications of the service, on its thread.
    void OnRewardedAdLoadedEvent(const std::string& unit);
    void OnRewardedAdLoadFailedEvent(const std::string& unit, int error_code);
    void OnRewardedAdDisplayFailedEvent(const std::string& unit, int error_code);
    void OnRewardedAdDisplayedEvent(const std::string& unit);
    void OnRewardedAdClickedEvent(const std::string& unit);
    void OnRewardedAdHiddenEvent(const std::string& unit);
    void OnRewardedAdReceivedRewardEvent(const std::string& unit, const std::string& label,
                                         int amount);
    void OnInterstitialLoadedEvent(const std::string& unit);
    void OnInterstitialLoadFailedEvent(const std::string& unit, int error_code);
    void OnInterstitialDisplayFailedEvent(const std::string& unit, int error_code);
    void OnInterstitialHiddenEvent(const std::string& unit);

    // The lock of the fields the service's thread writes (rewardState, the two results, the
    // unit ids and the retry counters); hold it to read them while ads may be running.
    std::mutex& StateMutex() const { return state_mutex_; }

private:
    platform::Routine RewardRetryPause();
    platform::Routine InterRetryPause();
    // Runs `step` on the main thread on a later frame, unless this component is gone by then.
    void Post(std::function<void()> step);
    void DispatchReward(REWARD_RESULT result);
    void DispatchInterstitial(INTERSTITIAL_RESULT result);
    std::string RewardUnit() const;
    std::string InterUnit() const;
    void RemoveListeners();

    platform::Engine* engine_ = nullptr;
    std::shared_ptr<char> alive_;
    std::weak_ptr<char> alive_token_;
    int reward_listener_ = 0;
    int inter_listener_ = 0;
    mutable std::mutex state_mutex_;
};

}  // namespace ads
