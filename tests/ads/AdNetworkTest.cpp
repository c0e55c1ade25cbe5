/*
 * Drives the demo ad network in a headless engine and checks what its listeners are told and what
 * it draws. A test configures the network, watches a format, asks for a load or a show, then steps
 * frames of a sixtieth of a second. The fixture settles the network after each frame, so
 * notifications can be read as soon as a step returns. The settings cases need no engine: they
 * fill a configuration and compare the settings read from it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "ads/AdsFixture.h"
#include "platform/core/Config.h"
#include "platform/core/Paths.h"
#include "platform/scene/UILabel.h"

using ads_test::AdsFixture;
using platform::AdFormat;
using platform::AdNetwork;

class AdNetworkTest : public AdsFixture {};

TEST_F(AdNetworkTest, ALoadIsAnsweredAfterItsDelayFromTheServiceThread) {
    AdNetwork* net = ConfigureNetwork();
    Watch(AdFormat::Rewarded);
    net->LoadRewarded("u1");
    net->LoadRewarded("u1");  // while one is under way: answered by that one
    // 0.45 s is 27 frames, just short of the 0.5 s load delay; the 6 frames stepped below bring it
    // to 0.55 s, just past it.
    StepSeconds(0.45);
    EXPECT_FALSE(net->IsRewardedReady("u1"));
    EXPECT_TRUE(notes.Seen().empty());
    StepSeconds(0.1);
    EXPECT_TRUE(net->IsRewardedReady("u1"));
    // A single entry for two calls shows that the second load joined the first instead of starting
    // its own.
    EXPECT_EQ(notes.Seen(), std::vector<std::string>{"loaded"});
    // This is false for an empty record as well, so it also proves that something was delivered.
    EXPECT_TRUE(notes.OffMainThreadOnly(main_thread));
    EXPECT_FALSE(net->IsInterstitialReady("u1")) << "formats are separate";
}

TEST_F(AdNetworkTest, NoFillAndForcedFailuresReportLoadFailed) {
    AdNetwork::Settings s = Quick();
    // With a fill rate of 0 the load is answered, but with a failure. The 36 frames stepped below
    // outlast the delay.
    s.fill_rate = 0;
    AdNetwork* net = ConfigureNetwork(s);
    Watch(AdFormat::Interstitial);
    net->LoadInterstitial("u1");
    StepSeconds(0.6);
    EXPECT_FALSE(net->IsInterstitialReady("u1"));

    s.fill_rate = 1;
    s.fail_loads = 1;  // per unit: "u1" has used its one already, "u2" has not
    net->Configure(s);
    net->LoadInterstitial("u1");
    net->LoadInterstitial("u2");
    StepSeconds(0.6);
    EXPECT_TRUE(net->IsInterstitialReady("u1"));
    EXPECT_FALSE(net->IsInterstitialReady("u2"));
    const std::string no_fill = "load_failed " + std::to_string(AdNetwork::ERROR_NO_FILL);
    // The entries are the unfilled load of u1, then u1 loaded, then the forced failure of u2. A
    // forced failure carries the same code as no fill, and the listener stays registered through
    // the second Configure.
    EXPECT_EQ(notes.Seen(), (std::vector<std::string>{no_fill, "loaded", no_fill}));
}

TEST_F(AdNetworkTest, ShowingWithoutALoadedAdFailsToDisplay) {
    AdNetwork* net = ConfigureNetwork();
    Watch(AdFormat::Rewarded);
    net->ShowRewarded("u1");
    // No frame is stepped here: the failure needs no time to pass, only the worker to catch up.
    net->Settle();
    EXPECT_EQ(notes.Seen(), std::vector<std::string>{"display_failed " +
                                                     std::to_string(AdNetwork::ERROR_NOT_READY)});
    EXPECT_FALSE(net->IsVideoShowing());
}

TEST_F(AdNetworkTest, TheVideoCountsDownItsSecondsAndATapOnItIsAClick) {
    AdNetwork::Settings s = Quick();
    s.video_seconds = 3;
    AdNetwork* net = ConfigureNetwork(s);
    Watch(AdFormat::Rewarded);
    net->LoadRewarded("u1");
    StepSeconds(0.6);
    net->ShowRewarded("u1");
    Step();
    // Looks the label up anew on each call, so every check reads the current text.
    auto text = [&] { return Obj("ad_video_label")->GetComponent<platform::UILabel>()->text; };
    EXPECT_EQ(text(), "Reward in 3 s");
    StepSeconds(1.5);
    // After 91 frames about 1.48 s are left and the label says 2, so the remaining seconds are
    // rounded up.
    EXPECT_EQ(text(), "Reward in 2 s");
    // The tap itself steps two frames, one for the press and one for the release.
    TapObject("ad_video");
    EXPECT_EQ(notes.Seen().back(), "clicked");
    // This brings the total to 183 frames, or 3.05 s, just past the video's 3 s.
    StepSeconds(1.5);
    EXPECT_EQ(text(), "Reward earned");
    EXPECT_TRUE(Active("BtnAdClose"));
    EXPECT_TRUE(net->IsVideoShowing()) << "without auto_close the player closes it";
}

// `values` are configuration strings as a user would write them; keys left out must come through
// as the defaults held in `expected`.
struct SettingsCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> values;
    AdNetwork::Settings expected;
};

class AdNetworkSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(AdNetworkSettings, ComeFromTheConfiguration) {
    // A local configuration, not the shared App() one, so the cases cannot affect each other or
    // later tests.
    platform::Config config;
    for (auto& [name, value] : GetParam().values) config.Set(name, value);
    AdNetwork::Settings got = AdNetwork::Settings::FromConfig(config);
    const AdNetwork::Settings& want = GetParam().expected;
    // Compared field by field, so that a failure names the setting that is wrong.
    EXPECT_DOUBLE_EQ(got.fill_rate, want.fill_rate);
    EXPECT_DOUBLE_EQ(got.load_delay, want.load_delay);
    EXPECT_EQ(got.fail_loads, want.fail_loads);
    EXPECT_DOUBLE_EQ(got.video_seconds, want.video_seconds);
    EXPECT_EQ(got.reward_then_close, want.reward_then_close);
    EXPECT_EQ(got.display_fail, want.display_fail);
    EXPECT_EQ(got.auto_close, want.auto_close);
    EXPECT_EQ(got.close_early, want.close_early);
}

// Starts from the defaults, so a case states only the fields that differ from them.
AdNetwork::Settings With(std::function<void(AdNetwork::Settings&)> change) {
    AdNetwork::Settings s;
    change(s);
    return s;
}

INSTANTIATE_TEST_SUITE_P(Values, AdNetworkSettings,
                         ::testing::Values(SettingsCase{"Defaults", {}, AdNetwork::Settings{}},
                                           SettingsCase{"AllSet",
                                                        {{"ads.fill_rate", "0.25"},
                                                         {"ads.load_delay", "2"},
                                                         {"ads.fail_loads", "3"},
                                                         {"ads.video_seconds", "7"},
                                                         {"ads.reward_order", "close_then_reward"},
                                                         {"ads.display_fail", "true"},
                                                         {"ads.auto_close", "1"},
                                                         {"ads.close_early", "yes"}},
                                                        With([](auto& s) {
                                                            // The row gives every setting a value. Its three
                                                            // switches are spelled "true", "1" and "yes", and
                                                            // all must read as true.
                                                            s.fill_rate = 0.25, s.load_delay = 2,
                                                            s.fail_loads = 3, s.video_seconds = 7;
                                                            // The order "close_then_reward" is what turns this
                                                            // flag off.
                                                            s.reward_then_close = false,
                                                            s.display_fail = s.auto_close =
                                                                s.close_early = true;
                                                        })},
                                           SettingsCase{"OutOfRangeIsClamped",
                                                        {{"ads.fill_rate", "1.5"},
                                                         {"ads.load_delay", "-1"},
                                                         {"ads.fail_loads", "-2"},
                                                         {"ads.video_seconds", "-3"}},
                                                        With([](auto& s) {
                                                            // The fill rate has an upper bound, so 1.5 becomes
                                                            // 1; the negative delay, failure count and video
                                                            // length all become 0.
                                                            s.fill_rate = 1, s.load_delay = 0,
                                                            s.fail_loads = 0, s.video_seconds = 0;
                                                        })},
                                           SettingsCase{"UnknownOrderKeepsTheDefault",
                                                        {{"ads.reward_order", "sideways"}},
                                                        AdNetwork::Settings{}}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a player sees of the ads: adverts of made-up games, each format in turn, never a unit id.
TEST_F(AdNetworkTest, EveryFormatShowsAnAdvertInTurnAndNoUnitId) {
    AdNetwork* net = ConfigureNetwork(Quick());
    const std::vector<std::string> units = {"unit-banner-4711", "unit-mrec-4712",
                                            "unit-video-4713"};
    net->CreateBanner(units[0], platform::AdPosition::BottomCenter);
    net->CreateMRec(units[1], platform::AdPosition::TopCenter);
    net->ShowBanner(units[0]);
    net->ShowMRec(units[1]);
    net->LoadRewarded(units[2]);
    // Past the 0.5 s load delay, so the rewarded ad is ready to show while the banner and the MRec
    // are already up.
    StepSeconds(0.6);
    net->ShowRewarded(units[2]);
    Step(2);
    std::set<std::string> titles;
    // Collects the titles the network can show, so the checks below need no fixed list and survive
    // a change of adverts.
    for (const auto& creative : AdNetwork::Creatives()) titles.insert(creative.title);
    const std::string banner = net->ShownAdvert(AdFormat::Banner, units[0]);
    const std::string mrec = net->ShownAdvert(AdFormat::MRec, units[1]);
    const std::string video = net->ShownAdvert(AdFormat::Rewarded);
    EXPECT_TRUE(titles.count(banner)) << banner;
    EXPECT_TRUE(titles.count(mrec)) << mrec;
    EXPECT_TRUE(titles.count(video)) << video;
    // A set drops duplicates, so a size of 3 means that three different adverts are on show.
    EXPECT_EQ(std::set<std::string>({banner, mrec, video}).size(), 3u) << "each the next one";
    // Every text the network draws, and every picture it names.
    std::vector<std::string> texts;
    // The function calls itself for each child, which is why it is a named std::function captured
    // by reference and not a plain lambda.
    std::function<void(platform::GameObject&)> visit = [&](platform::GameObject& o) {
        if (auto* label = o.GetComponent<platform::UILabel>()) texts.push_back(label->text);
        for (auto& child : o.Children()) visit(*child);
    };
    visit(*Obj("AdNetworkUI"));
    for (const std::string& text : texts)
        for (const std::string& unit : units) EXPECT_EQ(text.find(unit), std::string::npos) << text;
    // Guards the search above: with few or no texts collected, it would pass without having
    // checked anything.
    EXPECT_GE(texts.size(), 10u);
    // A creative names its sprites without folder or extension; both its icon and its picture must
    // exist as an SVG file among the assets.
    for (const auto& creative : AdNetwork::Creatives())
        for (const char* sprite : {creative.icon, creative.picture})
            EXPECT_TRUE(std::filesystem::exists(platform::Paths::AssetsDir() / "sprites" /
                                                (std::string(sprite) + ".svg")))
                << sprite;

    // A banner that comes back shows the next advert.
    net->HideBanner(units[0]);
    Step();
    // A hidden banner reports an empty title, not the last one it showed.
    EXPECT_EQ(net->ShownAdvert(AdFormat::Banner, units[0]), "");
    net->ShowBanner(units[0]);
    Step();
    EXPECT_NE(net->ShownAdvert(AdFormat::Banner, units[0]), banner);
}
