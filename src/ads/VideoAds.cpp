/*
 * Keeps a rewarded and an interstitial ad loading and turns the service's notifications into
 * results for the game. Awake() sets up the token used by Post(), adds one listener per format and
 * requests the first ads; closes and failures then lead to new requests. Handlers on the service's
 * thread change shared fields under state_mutex_ and post the steps that reach the game. A
 * rewarded success needs both the reward and the close, in whichever order they arrive. The mutex
 * is not recursive, so it must be released before any load or show call, which locks it to read
 * the unit id.
 */
#include "ads/VideoAds.h"

#include "ads/AdSettings.h"
#include "platform/core/Log.h"
#include "platform/services/AdNetwork.h"
#include "sound/SoundManager.h"

namespace ads {

using platform::AdFormat;
using platform::AdNetwork;
using platform::Log;

ESCAPE_REGISTER_COMPONENT(VideoAds, platform::Component) {}

namespace {
constexpr int RETRY_LIMIT = 4;  // more attempts than this start the pause
constexpr double RETRY_PAUSE_SECONDS = 10;
}  // namespace

VideoAds::~VideoAds() {
    // Covers an object whose OnDestroy() did not run; after a normal one the ids are already 0 and
    // nothing is removed twice.
    RemoveListeners();
}

void VideoAds::Awake() {
    // A duplicate leaves here with engine_ null and no listeners, so Post() must not be called on
    // it.
    if (!CheckInstance()) return;
    game_object()->DontDestroyOnLoad();
    engine_ = &GetEngine();
    // The token and engine_ must be in place before VideoAdsInit(): it adds the listeners, and a
    // notification on the other thread may call Post() straight away.
    alive_ = std::make_shared<char>();
    alive_token_ = alive_;
    Log::Info("動画初期化");
    VideoAdsInit();
}

// Posted steps go to the engine's main-thread queue, which needs no set-up of its own.
void VideoAds::Start() {}

void VideoAds::OnDestroy() {
    // First make sure no notification is running or will run, then drop the posted steps.
    RemoveListeners();
    alive_.reset();
}

void VideoAds::RemoveListeners() {
    // Asking Exists() first keeps tear-down from reaching for a service that is already gone.
    if (!AdNetwork::Exists()) return;
    AdNetwork* net = AdNetwork::Instance();
    if (reward_listener_) net->RemoveListener(reward_listener_);
    if (inter_listener_) net->RemoveListener(inter_listener_);
    reward_listener_ = inter_listener_ = 0;
}

void VideoAds::Post(std::function<void()> step) {
    // Copies the weak token rather than alive_, because OnDestroy() resets alive_ and this may run
    // on another thread. The steps hold a plain `this`, so the test just before the call is what
    // keeps a queued step from touching a destroyed component.
    std::weak_ptr<char> alive = alive_token_;
    engine_->MainQueue().Post([alive, step = std::move(step)] {
        if (alive.lock()) step();
    });
}

std::string VideoAds::RewardUnit() const {
    // Returns a copy made under the lock, since a failed display rewrites the id on the service's
    // thread. The caller must not hold state_mutex_, or this would deadlock.
    std::lock_guard lock(state_mutex_);
    return adUnitId;
}

std::string VideoAds::InterUnit() const {
    std::lock_guard lock(state_mutex_);
    return Inter_adUnitId;
}

// --- Set-up -----------------------------------------------------------------------------------

void VideoAds::VideoAdsInit() {
    VideoRewardInit();
    InterstitialInit();
}

void VideoAds::VideoRewardInit() {
    {
        std::lock_guard lock(state_mutex_);
        adUnitId = AdSettings::MEDIATION_ANDROID_REWARD();
    }
    // Calling the set-up again renews the unit id and the request but adds no second listener,
    // which would deliver each result twice.
    if (!reward_listener_) {
        AdNetwork::Listener l;
        l.loaded = [this](const std::string& u) { OnRewardedAdLoadedEvent(u); };
        l.load_failed = [this](const std::string& u, int code) {
            OnRewardedAdLoadFailedEvent(u, code);
        };
        l.display_failed = [this](const std::string& u, int code) {
            OnRewardedAdDisplayFailedEvent(u, code);
        };
        l.displayed = [this](const std::string& u) { OnRewardedAdDisplayedEvent(u); };
        l.clicked = [this](const std::string& u) { OnRewardedAdClickedEvent(u); };
        l.hidden = [this](const std::string& u) { OnRewardedAdHiddenEvent(u); };
        l.reward = [this](const std::string& u, const std::string& label, int amount) {
            OnRewardedAdReceivedRewardEvent(u, label, amount);
        };
        reward_listener_ = AdNetwork::Instance()->AddListener(AdFormat::Rewarded, std::move(l));
    }
    // Requested after the listener is in place, so that the answer to the first load is not
    // missed, and after the lock above has been released.
    LoadRewardedAd();
}

void VideoAds::InterstitialInit() {
    {
        std::lock_guard lock(state_mutex_);
        Inter_adUnitId = AdSettings::MEDIATION_ANDROID_INTERSTITIAL();
    }
    if (!inter_listener_) {
        AdNetwork::Listener l;
        l.loaded = [this](const std::string& u) { OnInterstitialLoadedEvent(u); };
        l.load_failed = [this](const std::string& u, int code) {
            OnInterstitialLoadFailedEvent(u, code);
        };
        l.display_failed = [this](const std::string& u, int code) {
            OnInterstitialDisplayFailedEvent(u, code);
        };
        l.hidden = [this](const std::string& u) { OnInterstitialHiddenEvent(u); };
        inter_listener_ = AdNetwork::Instance()->AddListener(AdFormat::Interstitial, std::move(l));
    }
    LoadInterstitial();
}

// Runs on both threads: posted to the main one after a close or a retry, and called directly by
// the display-failed handler.
void VideoAds::LoadRewardedAd() {
    AdNetwork::Instance()->LoadRewarded(RewardUnit());
}

void VideoAds::LoadInterstitial() {
    AdNetwork::Instance()->LoadInterstitial(InterUnit());
}

// --- What the game calls ----------------------------------------------------------------------

bool VideoAds::isAvailable_Interstitial() {
    return AdNetwork::Instance()->IsInterstitialReady(InterUnit());
}

void VideoAds::InterstitialShow() {
    Log::Info("インタースティシャル動画再生します");
    // Readiness is not tested here; callers ask isAvailable_Interstitial() beforehand.
    AdNetwork::Instance()->ShowInterstitial(Instance()->InterUnit());
}

bool VideoAds::isAvailable_Reward() {
    return AdNetwork::Instance()->IsRewardedReady(RewardUnit());
}

void VideoAds::RewardShow() {
    VideoAds* self = Instance();
    {
        std::lock_guard lock(self->state_mutex_);
        // Wiped before the ad starts, so that a reward, close or failure left from an earlier ad
        // cannot be combined with those of this one.
        self->rewardState = RewardState{};
    }
    AdNetwork::Instance()->ShowRewarded(self->RewardUnit());
    // The return to STOP is posted for a later frame, so even an ad that closes at once cannot
    // have its STOP overwritten by this line.
    self->isRewardStat = REWARD_PLAY_STAT::PLAYING;
}

// --- Dispatch (main thread) -------------------------------------------------------------------

void VideoAds::dispatchRewardEvent() {
    REWARD_RESULT result;
    {
        std::lock_guard lock(state_mutex_);
        // Copied out so that the lock is free when listeners run; one that calls RewardShow()
        // would otherwise deadlock. Before the first ad the stored value is FAILED.
        result = isRewardComplete;
    }
    DispatchReward(result);
}

void VideoAds::dispatchInterstitialEvent() {
    INTERSTITIAL_RESULT result;
    {
        std::lock_guard lock(state_mutex_);
        // The same copy for the interstitial, whose stored value is CLOSE until a notification
        // changes it.
        result = isInterstitialComplete;
    }
    DispatchInterstitial(result);
}

// Posted dispatches carry the result they were posted with: a later notification may change
// the stored one before the step runs.
void VideoAds::DispatchReward(REWARD_RESULT result) {
    Log::Info("dispatchRewardEvent 呼ばれた");
    // With no listener attached the result is dropped, not kept for one that is added later.
    if (!onRewardHandler.Empty()) onRewardHandler.Invoke(this, result);
}

void VideoAds::DispatchInterstitial(INTERSTITIAL_RESULT result) {
    if (!onInterstitialHandler.Empty()) onInterstitialHandler.Invoke(this, result);
}

// --- Retries (main thread) --------------------------------------------------------------------

void VideoAds::RetryReward() {
    int count;
    {
        std::lock_guard lock(state_mutex_);
        count = retrycnt;
    }
    Log::Info("リワード広告の読み込みに失敗しているのでリトライ === 回数" + std::to_string(count) +
              "回目");
    // Counts 0 to 4 each request a load and add one, which makes five retries in a row. The sixth
    // call finds 5, and 5 > 4 starts the pause instead.
    if (count > RETRY_LIMIT) {
        Log::Info("リワード広告の読み込み　リトライが5回を超えたので読み込み停止します。");
        StartRoutine(RewardRetryPause(), "RewardRetryPause");
        return;
    }
    Post([this] { LoadRewardedAd(); });
    std::lock_guard lock(state_mutex_);
    retrycnt += 1;
}

platform::Routine VideoAds::RewardRetryPause() {
    co_await platform::WaitSeconds(RETRY_PAUSE_SECONDS);
    Log::Info("リワード 読み込み停止から10秒経過したので再度リクエストします。");
    {
        std::lock_guard lock(state_mutex_);
        // Must come before RetryReward(): with the count still at 5 it would start another pause
        // and never request an ad.
        retrycnt = 0;
    }
    RetryReward();
}

void VideoAds::RetryInter() {
    int count;
    {
        std::lock_guard lock(state_mutex_);
        // Counted apart from the rewarded retries, so failures of one format do not use up the
        // attempts of the other.
        count = interretrycnt;
    }
    Log::Info("インタースティシャル広告の読み込みに失敗しているのでリトライ === 回数" +
              std::to_string(count) + "回目");
    if (count > RETRY_LIMIT) {
        Log::Info(
            "インタースティシャル広告の読み込み　リトライが5回を超えたので読み込み停止します。");
        StartRoutine(InterRetryPause(), "InterRetryPause");
        return;
    }
    Post([this] { LoadInterstitial(); });
    std::lock_guard lock(state_mutex_);
    interretrycnt += 1;
}

platform::Routine VideoAds::InterRetryPause() {
    co_await platform::WaitSeconds(RETRY_PAUSE_SECONDS);
    Log::Info("インタースティシャル読み込み停止から10秒経過したので再度リクエストします。");
    {
        std::lock_guard lock(state_mutex_);
        // Reset first for the same reason as in RewardRetryPause(), so that the call below
        // requests an ad.
        interretrycnt = 0;
    }
    RetryInter();
}

// --- Rewarded notifications (service thread) ---------------------------------------------------

void VideoAds::OnRewardedAdLoadedEvent(const std::string& /*unit*/) {
    Log::Debug("VideoAds rewarded ad loaded");
    std::lock_guard lock(state_mutex_);
    // A successful load ends the run of failures, and the next failure again has five retries
    // before the pause.
    retrycnt = 0;
    retryAttempt = 0;
}

void VideoAds::OnRewardedAdLoadFailedEvent(const std::string& /*unit*/, int error_code) {
    Log::Info("VideoAds 広告の読み込みに失敗 === " + std::to_string(error_code));
    // Posted because RetryReward() may start a routine, which belongs on the main thread.
    Post([this] { RetryReward(); });
}

void VideoAds::OnRewardedAdDisplayFailedEvent(const std::string& /*unit*/, int error_code) {
    Log::Info("VideoAds 広告が表示されませんでした === " + std::to_string(error_code));
    // Stands outside both locked sections because it takes state_mutex_ itself to read the unit
    // id.
    LoadRewardedAd();
    {
        std::lock_guard lock(state_mutex_);
        isRewardComplete = REWARD_RESULT::FAILED;
        adUnitId = AdSettings::MEDIATION_ANDROID_REWARD();
    }
    // Posted like every other result: listeners are game code and run on the main thread only.
    Post([this] { DispatchReward(REWARD_RESULT::FAILED); });
    std::lock_guard lock(state_mutex_);
    // Blocks a success for the same ad: even if reward and close both arrive afterwards, failed
    // keeps the test false until RewardShow() clears the state.
    rewardState.failed = true;
}

void VideoAds::OnRewardedAdDisplayedEvent(const std::string& /*unit*/) {
    Log::Debug("VideoAds rewarded ad displayed");
}

void VideoAds::OnRewardedAdClickedEvent(const std::string& /*unit*/) {
    Log::Debug("VideoAds rewarded ad clicked");
}

void VideoAds::OnRewardedAdHiddenEvent(const std::string& /*unit*/) {
    // Queued ahead of the result below, so the reload and the STOP state are meant to be in place
    // when listeners hear of the success.
    Post([this] {
        LoadRewardedAd();
        isRewardStat = REWARD_PLAY_STAT::STOP;
    });
    bool success;
    {
        std::lock_guard lock(state_mutex_);
        rewardState.close = true;
        // If the reward came first, it is already true and the success is reported here. If not,
        // close stays set and OnRewardedAdReceivedRewardEvent() completes the pair; a close
        // without a reward dispatches nothing.
        success = !rewardState.failed && rewardState.reward;
        if (success) {
            isRewardComplete = REWARD_RESULT::SUCESS;
            // Uses up the pair: a repeated close would find reward false again and could not
            // report a second success.
            rewardState = RewardState{};
        }
    }
    if (success) Post([this] { DispatchReward(REWARD_RESULT::SUCESS); });
}

void VideoAds::OnRewardedAdReceivedRewardEvent(const std::string& /*unit*/,
                                               const std::string& /*label*/, int /*amount*/) {
    Log::Info("VideoAds 広告視聴完了しました。");
    bool success;
    {
        std::lock_guard lock(state_mutex_);
        rewardState.reward = true;
        // The mirror of the test in OnRewardedAdHiddenEvent(): whichever notification comes second
        // sees both flags and reports, and the shared lock prevents both from doing so.
        success = !rewardState.failed && rewardState.close;
        if (success) {
            isRewardComplete = REWARD_RESULT::SUCESS;
            rewardState = RewardState{};
        }
    }
    if (success) Post([this] { DispatchReward(REWARD_RESULT::SUCESS); });
}

// --- Interstitial notifications (service thread) -----------------------------------------------

void VideoAds::OnInterstitialLoadedEvent(const std::string& /*unit*/) {
    Log::Debug("VideoAds interstitial loaded");
    std::lock_guard lock(state_mutex_);
    retryAttempt = 0;
}

void VideoAds::OnInterstitialLoadFailedEvent(const std::string& /*unit*/, int error_code) {
    Log::Debug("VideoAds interstitial load failed === " + std::to_string(error_code));
    {
        std::lock_guard lock(state_mutex_);
        isInterstitialComplete = INTERSTITIAL_RESULT::FAILED;
        retryAttempt += 1;
    }
    Post([this] { RetryInter(); });
    // Sent for each failed load, retries included, so listeners can receive FAILED without having
    // asked for an ad to be shown.
    Post([this] { DispatchInterstitial(INTERSTITIAL_RESULT::FAILED); });
}

void VideoAds::OnInterstitialDisplayFailedEvent(const std::string& /*unit*/, int error_code) {
    // Called before the lock is taken, since reading the unit id locks the same mutex.
    LoadInterstitial();
    Log::Info("VideoAds interstitial display failed === " + std::to_string(error_code));
    {
        std::lock_guard lock(state_mutex_);
        isInterstitialComplete = INTERSTITIAL_RESULT::FAILED;
    }
    // The sound manager lives on the main thread; its resume takes effect a frame later anyway.
    Post([] { sound::SoundManager::Instance()->MuteOff(); });
    Post([this] { DispatchInterstitial(INTERSTITIAL_RESULT::FAILED); });
}

void VideoAds::OnInterstitialHiddenEvent(const std::string& /*unit*/) {
    {
        std::lock_guard lock(state_mutex_);
        isInterstitialComplete = INTERSTITIAL_RESULT::CLOSE;
    }
    // Posted before the result, so the next ad is requested ahead of the listeners' own work.
    Post([this] { LoadInterstitial(); });
    Post([this] { DispatchInterstitial(INTERSTITIAL_RESULT::CLOSE); });
}

}  // namespace ads
