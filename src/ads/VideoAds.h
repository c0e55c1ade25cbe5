// The interstitial and the rewarded video of the ad-mediation service: loading with bounded
// retries and a 10 s pause, readiness, showing, and the hand-back of each result through
// onInterstitialHandler / onRewardHandler. A persistent singleton. The service's notifications
// may arrive on another thread; the steps that reach the game are posted to the main thread.
#pragma once

#include <string>

#include "ads/AdEvent.h"
#include "ads/AdResults.h"
#include "platform/Reflection.h"
#include "platform/Singleton.h"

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

    void Awake() override;
    void Start() override;

    bool isAvailable_Interstitial();
    static void InterstitialShow();
    bool isAvailable_Reward();
    static void RewardShow();

    void VideoAdsInit();
    void LoadRewardedAd();
    void LoadInterstitial();
    void dispatchRewardEvent();
    void dispatchInterstitialEvent();
};

}  // namespace ads
