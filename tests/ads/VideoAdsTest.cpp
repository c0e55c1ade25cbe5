/*
 * Drives the video ad component against a scripted ad network and checks what it hands back to its
 * listeners, how it retries failed loads and how long it pauses. Each test configures the network
 * before it first asks for the component, then shows an ad or waits for loads while it steps the
 * engine. The network notifies from its own thread, and the results reach the listeners through
 * the main thread's queue on a later frame, so the tests step frames before they read them.
 * Results, thread and frame are collected in one record, and the raw network notifications are
 * compared separately.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ads/AdsFixture.h"
#include "ads/VideoAds.h"
#include "sound/SoundManager.h"

using namespace ads;
using ads_test::AdsFixture;
using ads_test::INTER_UNIT;
using ads_test::REWARD_UNIT;
using platform::AdFormat;
using platform::AdNetwork;

namespace {

// What onRewardHandler / onInterstitialHandler handed back, with where and when.
template <class Result>
struct HandBack {
    // The three vectors run in parallel: entry i of each belongs to the same call.
    std::vector<Result> results;
    std::vector<bool> on_main;
    std::vector<uint64_t> frames;
};

}  // namespace

class VideoAdsTest : public AdsFixture {
protected:
    // The video component on a network with `settings`, with a rewarded video and an
    // interstitial loaded.
    VideoAds* Ready(const AdNetwork::Settings& settings) {
        // The network settings have to be in place before Instance() is called, so that the
        // component's first loads already run under them.
        ConfigureNetwork(settings);
        Watch(AdFormat::Rewarded);
        Watch(AdFormat::Interstitial);
        VideoAds* vs = VideoAds::Instance();
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has
        // to return the component.
        EXPECT_TRUE(StepUntil(
            [vs] { return vs->isAvailable_Reward() && vs->isAvailable_Interstitial(); }, 2));
        return vs;
    }
    template <class Result>
    int Listen(AdEvent<Result>& event, HandBack<Result>& out) {
        // The record is captured by reference, so it must outlive the subscription. The returned
        // id can be used to remove the listener.
        return event.Add([this, &out](platform::Component*, Result r) {
            out.results.push_back(r);
            out.on_main.push_back(std::this_thread::get_id() == main_thread);
            out.frames.push_back(engine->Time().frame);
        });
    }
};

// --- Rewarded video: one SUCESS per watched video ------------------------------------------------

struct WatchCase {
    const char* name;
    // Which of the two notifications the network sends first. The component has to wait for both
    // in either order.
    bool reward_then_close;
    bool auto_close;  // false: the player taps BtnAdClose when the video has ended
    // The network's show notifications, in the exact order expected.
    std::vector<std::string> notifications;
};

class RewardWatched : public VideoAdsTest, public ::testing::WithParamInterface<WatchCase> {};

// SUCESS needs the reward and the close together. The reward alone leaves the state at PLAYING,
// and the close alone hands back nothing.
TEST_P(RewardWatched, HandsBackSucessOnceAfterBothRewardAndClose) {
    const WatchCase& c = GetParam();
    AdNetwork::Settings s = Quick();
    s.reward_then_close = c.reward_then_close;
    s.auto_close = c.auto_close;
    VideoAds* vs = Ready(s);
    HandBack<REWARD_RESULT> got;
    Listen(vs->onRewardHandler, got);

    VideoAds::RewardShow();
    // The state changes within RewardShow itself, before any frame has run.
    EXPECT_EQ(vs->isRewardStat, REWARD_PLAY_STAT::PLAYING);
    StepSeconds(1);
    EXPECT_TRUE(Active("ad_video"));
    EXPECT_FALSE(Active("BtnAdClose")) << "the close button waits for the end of the video";
    EXPECT_EQ(engine->HitTest2D({540, 960}), Obj("ad_video")) << "the video takes the taps";

    // Brings the show to 2.1 seconds in all, by which time the video has ended and the close
    // button can be tapped.
    StepSeconds(1.1);
    if (!c.auto_close) {
        // The video has ended, but the show is not over until the player closes it, so no result
        // may have come yet.
        EXPECT_TRUE(got.results.empty());
        EXPECT_EQ(vs->isRewardStat, REWARD_PLAY_STAT::PLAYING);
        TapObject("BtnAdClose");
    }
    // The result passes through the main thread's queue, so it needs frames after the last
    // notification.
    Step(3);
    EXPECT_EQ(got.results, std::vector<REWARD_RESULT>{REWARD_RESULT::SUCESS});
    EXPECT_EQ(vs->isRewardStat, REWARD_PLAY_STAT::STOP);
    EXPECT_FALSE(Active("ad_video"));
    EXPECT_EQ(notes.ShowNotifications(), c.notifications);

    // Nothing more comes from that show, and the next video is loaded for the next hint.
    StepSeconds(1);
    EXPECT_EQ(got.results.size(), 1u);
    EXPECT_TRUE(vs->isAvailable_Reward());
}

// The cases cross both notification orders with both ways of closing. The expected sequence
// depends on the order alone, so the automatic and the tapped close share the same lists.
INSTANTIATE_TEST_SUITE_P(
    Orders, RewardWatched,
    ::testing::Values(
        WatchCase{"RewardThenClose", true, true, {"displayed", "reward reward 1", "hidden"}},
        WatchCase{"CloseThenReward", false, true, {"displayed", "hidden", "reward reward 1"}},
        WatchCase{"RewardThenTapOnClose", true, false, {"displayed", "reward reward 1", "hidden"}},
        WatchCase{
            "TapOnCloseThenReward", false, false, {"displayed", "hidden", "reward reward 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Rewarded video closed before the end --------------------------------------------------------

class RewardClosedEarly : public VideoAdsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RewardClosedEarly, HandsBackNothingAndReturnsToStop) {
    AdNetwork::Settings s = Quick();
    // No reward is sent when the video is closed early, so both orders must end the same way.
    s.reward_then_close = GetParam();
    s.close_early = true;
    VideoAds* vs = Ready(s);
    HandBack<REWARD_RESULT> got;
    Listen(vs->onRewardHandler, got);

    VideoAds::RewardShow();
    EXPECT_EQ(vs->isRewardStat, REWARD_PLAY_STAT::PLAYING);
    StepSeconds(3);
    EXPECT_TRUE(got.results.empty());
    EXPECT_EQ(vs->isRewardStat, REWARD_PLAY_STAT::STOP);
    EXPECT_EQ(notes.ShowNotifications(), (std::vector<std::string>{"displayed", "hidden"}));
    // The flags show why nothing came: the close was noted and the reward was not, so the pair
    // needed for SUCESS never formed.
    EXPECT_FALSE(vs->rewardState.reward);
    EXPECT_TRUE(vs->rewardState.close);
}

INSTANTIATE_TEST_SUITE_P(Orders, RewardClosedEarly, ::testing::Values(true, false),
                         [](const auto& info) {
                             return info.param ? "RewardThenClose" : "CloseThenReward";
                         });

// --- Display failures
// -----------------------------------------------------------------------------

TEST_F(VideoAdsTest, RewardDisplayFailureThenCloseHandsBackOneFailedAndNoSucess) {
    AdNetwork::Settings s = Quick();
    s.display_fail = true;
    VideoAds* vs = Ready(s);
    HandBack<REWARD_RESULT> got;
    Listen(vs->onRewardHandler, got);
    // Ready has already caused at least one load, so the reload is measured against this count and
    // not against zero.
    int loads = AdNetwork::Instance()->LoadRequests(AdFormat::Rewarded);

    VideoAds::RewardShow();
    StepSeconds(3);
    EXPECT_EQ(notes.ShowNotifications(),
              (std::vector<std::string>{
                  "display_failed " + std::to_string(AdNetwork::ERROR_DISPLAY), "hidden"}));
    // The network also reports the close after the failed display, and that close must not add a
    // second result.
    EXPECT_EQ(got.results, std::vector<REWARD_RESULT>{REWARD_RESULT::FAILED});
    EXPECT_EQ(got.on_main, std::vector<bool>{true});
    EXPECT_EQ(vs->isRewardStat, REWARD_PLAY_STAT::STOP);
    EXPECT_GT(AdNetwork::Instance()->LoadRequests(AdFormat::Rewarded), loads)
        << "a reload is requested";
    EXPECT_EQ(LogCount("VideoAds 広告が表示されませんでした === -4205"), 1);
}

// A network that still reports the reward and the close of a show whose display failed.
TEST_F(VideoAdsTest, RewardAndCloseAfterADisplayFailureHandBackNothingMore) {
    VideoAds* vs = Ready(Quick());
    HandBack<REWARD_RESULT> got;
    Listen(vs->onRewardHandler, got);
    VideoAds::RewardShow();
    AdNetwork::Instance()->Settle();
    // Plays the network's part from a second thread: a failure followed by the reward and close
    // that would normally make a SUCESS. The failure has to win.
    std::thread service([vs] {
        vs->OnRewardedAdDisplayFailedEvent(REWARD_UNIT, -1);
        vs->OnRewardedAdReceivedRewardEvent(REWARD_UNIT, "reward", 1);
        vs->OnRewardedAdHiddenEvent(REWARD_UNIT);
    });
    // After the join all three notifications have been handled, yet no frame has run since, so an
    // empty record shows that the results are queued rather than delivered directly.
    service.join();
    EXPECT_TRUE(got.results.empty())
        << "handed back on the main thread, not inside the notification";
    Step(2);
    EXPECT_EQ(got.results, std::vector<REWARD_RESULT>{REWARD_RESULT::FAILED});
    EXPECT_EQ(vs->isRewardStat, REWARD_PLAY_STAT::STOP);
}

TEST_F(VideoAdsTest, InterstitialDisplayFailureUnmutesAndHandsBackFailedToTheShowingCaller) {
    AdNetwork::Settings s = Quick();
    s.display_fail = true;
    VideoAds* vs = Ready(s);
    sound::SoundManager* sm = sound::SoundManager::Instance();
    Step();
    // The sound is muted by hand so that the check below proves the failure path turns it back on.
    sm->MuteOn();  // as when the video took the screen
    ASSERT_TRUE(sm->isPause);

    // The stage controller's way: show, subscribe, and remove itself when called.
    std::vector<INTERSTITIAL_RESULT> got;
    // The id is declared first because the listener captures it by reference, and Add assigns it
    // only on return. The listener runs on a later frame, when the id is already set.
    int id = 0;
    ASSERT_TRUE(vs->isAvailable_Interstitial());
    VideoAds::InterstitialShow();
    // Subscribing after the show loses nothing, because the failure is handed back on a later
    // frame and not within InterstitialShow.
    id = vs->onInterstitialHandler.Add([&](platform::Component*, INTERSTITIAL_RESULT r) {
        vs->onInterstitialHandler.Remove(id);
        got.push_back(r);
    });
    StepSeconds(2);
    EXPECT_EQ(got, std::vector<INTERSTITIAL_RESULT>{INTERSTITIAL_RESULT::FAILED});
    EXPECT_FALSE(sm->isPause) << "sound resumed";
    EXPECT_TRUE(vs->isAvailable_Interstitial()) << "reloaded after the failure";
    EXPECT_EQ(LogCount("インタースティシャル動画再生します"), 1);
}

TEST_F(VideoAdsTest, InterstitialClosedByTheCloseButtonHandsBackClose) {
    VideoAds* vs = Ready(Quick());
    HandBack<INTERSTITIAL_RESULT> got;
    Listen(vs->onInterstitialHandler, got);
    VideoAds::InterstitialShow();
    StepSeconds(2.1);
    // An interstitial has no reward to wait for, but the end of the video alone is not a result:
    // only the close gives CLOSE.
    EXPECT_TRUE(got.results.empty());
    TapObject("BtnAdClose");
    Step(2);
    EXPECT_EQ(got.results, std::vector<INTERSTITIAL_RESULT>{INTERSTITIAL_RESULT::CLOSE});
    EXPECT_EQ(notes.ShowNotifications(), (std::vector<std::string>{"displayed", "hidden"}));
    StepSeconds(1);
    EXPECT_TRUE(vs->isAvailable_Interstitial()) << "reloaded after the close";
}

// --- Hand-back on the main thread
// ------------------------------------------------------------------

struct HandBackCase {
    const char* name;
    bool display_fail;
    // Compared as a prefix, so "display_failed" also matches the notification that has the error
    // code after it.
    const char* decisive;  // the notification whose result is handed back
    REWARD_RESULT expected;
};

class RewardHandBack : public VideoAdsTest, public ::testing::WithParamInterface<HandBackCase> {};

TEST_P(RewardHandBack, ComesThroughTheMainThreadQueueOnALaterFrame) {
    const HandBackCase& c = GetParam();
    AdNetwork::Settings s = Quick();
    s.display_fail = c.display_fail;
    s.auto_close = true;
    VideoAds* vs = Ready(s);
    HandBack<REWARD_RESULT> got;
    Listen(vs->onRewardHandler, got);

    VideoAds::RewardShow();
    AdNetwork::Instance()->Settle();
    // Zero stands for "not seen yet". It stays zero if the result arrives before the loop has seen
    // the notification, and the ASSERT after the loop then fails.
    uint64_t delivered_at = 0;
    auto delivered = [&] {
        for (auto& n : notes.ShowNotifications())
            if (n.rfind(c.decisive, 0) == 0) return true;
        return false;
    };
    for (int i = 0; i < 300 && got.results.empty(); ++i) {
        // The notification is looked for before the next step, so the frame stored is one in which
        // nothing has been handed back yet.
        if (!delivered_at && delivered()) {
            delivered_at = engine->Time().frame;
            EXPECT_TRUE(got.results.empty()) << "handed back inside the notification";
        }
        Step();
    }
    ASSERT_NE(delivered_at, 0u) << ::testing::PrintToString(notes.Seen());
    ASSERT_EQ(got.frames.size(), 1u);
    EXPECT_EQ(got.results, std::vector<REWARD_RESULT>{c.expected});
    EXPECT_EQ(got.on_main, std::vector<bool>{true});
    // Strictly greater: a result in the same frame as the notification would not have gone through
    // the queue.
    EXPECT_GT(got.frames[0], delivered_at);
    EXPECT_TRUE(notes.OffMainThreadOnly(main_thread)) << "the network notifies from its own thread";
}

// A watched video is decided by its close, the second of the two notifications it needs. A failed
// display is decided at once by the failure.
INSTANTIATE_TEST_SUITE_P(
    Results, RewardHandBack,
    ::testing::Values(HandBackCase{"Watched", false, "hidden", REWARD_RESULT::SUCESS},
                      HandBackCase{"DisplayFailed", true, "display_failed", REWARD_RESULT::FAILED}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Load retries
// ------------------------------------------------------------------------------------

TEST_F(VideoAdsTest, SixInterstitialLoadFailuresGiveFiveReloadsThenATenSecondPause) {
    AdNetwork::Settings s = Quick();
    // Six failures use up the first load and its five reloads. The seventh request, made after the
    // pause, is the first to succeed.
    s.fail_loads = 6;
    AdNetwork* net = ConfigureNetwork(s);
    Watch(AdFormat::Interstitial);
    VideoAds* vs = VideoAds::Instance();
    HandBack<INTERSTITIAL_RESULT> got;
    Listen(vs->onInterstitialHandler, got);
    const std::string stop =
        "インタースティシャル広告の読み込み　リトライが5回を超えたので読み込み停止します。";
    const std::string resume =
        "インタースティシャル読み込み停止から10秒経過したので再度リクエストします。";

    ASSERT_TRUE(StepUntil([&] { return LogCount(stop) == 1; }, 10));
    EXPECT_EQ(net->LoadRequests(AdFormat::Interstitial), 6) << "the first load and five reloads";
    EXPECT_EQ(vs->interretrycnt, 5);
    // Six failures write the counts 0 to 5, once each. The sixth writes 5 and starts the pause,
    // and the counter stays at 5.
    for (int n = 0; n <= 5; ++n)
        EXPECT_EQ(LogCount("インタースティシャル広告の読み込みに失敗しているのでリトライ === 回数" +
                           std::to_string(n) + "回目"),
                  1)
            << n;
    EXPECT_EQ(got.results, std::vector<INTERSTITIAL_RESULT>(6, INTERSTITIAL_RESULT::FAILED))
        << "each background failure reaches whoever listens";

    // 9.8 seconds is just short of the ten-second pause, and the next 0.4 takes the time to 10.2,
    // just past it.
    StepSeconds(9.8);
    EXPECT_EQ(net->LoadRequests(AdFormat::Interstitial), 6) << "nothing is loaded during the pause";
    EXPECT_EQ(LogCount(resume), 0);
    StepSeconds(0.4);
    EXPECT_EQ(LogCount(resume), 1);
    EXPECT_EQ(
        LogCount("インタースティシャル広告の読み込みに失敗しているのでリトライ === 回数0回目"), 2)
        << "the count restarts at 0";
    EXPECT_EQ(net->LoadRequests(AdFormat::Interstitial), 7);

    // The seventh load is served; a success does not clear the count, only a pause does.
    ASSERT_TRUE(StepUntil([vs] { return vs->isAvailable_Interstitial(); }, 2));
    // The pause reset the count to 0 and the request after it raised it to 1. The successful load
    // left that 1 in place.
    EXPECT_EQ(vs->interretrycnt, 1);
    EXPECT_EQ(LogCount(stop), 1);
}

TEST_F(VideoAdsTest, ARewardedLoadClearsItsRetryCountAndAnInterstitialLoadDoesNot) {
    AdNetwork::Settings s = Quick();
    // The two failures apply to each format separately, so both counters reach 2 before anything
    // loads.
    s.fail_loads = 2;
    ConfigureNetwork(s);
    VideoAds* vs = VideoAds::Instance();
    ASSERT_TRUE(StepUntil([&] { return vs->interretrycnt == 2 && vs->retrycnt == 2; }, 5));
    ASSERT_TRUE(
        StepUntil([vs] { return vs->isAvailable_Reward() && vs->isAvailable_Interstitial(); }, 2));
    Step(2);
    // Only the rewarded side starts again from zero after a success. Interstitial failures keep
    // adding up across successful loads until a pause resets them.
    EXPECT_EQ(vs->retrycnt, 0);
    EXPECT_EQ(vs->retryAttempt, 0);
    EXPECT_EQ(vs->interretrycnt, 2);
    EXPECT_EQ(LogCount("VideoAds 広告の読み込みに失敗 === 204"), 2);
    EXPECT_EQ(LogCount("リワード広告の読み込みに失敗しているのでリトライ === 回数1回目"), 1);
}

TEST_F(VideoAdsTest, RewardedLoadFailuresPauseTenSecondsAfterFiveReloads) {
    AdNetwork::Settings s = Quick();
    // More failures than the test can reach, so no success can clear the rewarded count before the
    // pause.
    s.fail_loads = 1000;
    AdNetwork* net = ConfigureNetwork(s);
    VideoAds::Instance();
    const std::string stop =
        "リワード広告の読み込み　リトライが5回を超えたので読み込み停止します。";
    ASSERT_TRUE(StepUntil([&] { return LogCount(stop) == 1; }, 10));
    EXPECT_EQ(net->LoadRequests(AdFormat::Rewarded), 6);
    // 10.2 seconds passes the ten-second pause by a little, enough for one new request: 6 + 1 = 7.
    StepSeconds(10.2);
    EXPECT_EQ(LogCount("リワード 読み込み停止から10秒経過したので再度リクエストします。"), 1);
    EXPECT_EQ(net->LoadRequests(AdFormat::Rewarded), 7);
}
