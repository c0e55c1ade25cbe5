/*
 * Drives the banner component and the ad manager against the platform's ad network, and judges
 * them by the scene objects, the network's own state and the log. Started() is the usual way in;
 * the manager tests control the order of creation themselves. Show and hide calls are followed by
 * a Step before the scene objects are looked at. The singletons and AdSettings::APPLY_CHECK are
 * shared by the whole process, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ads/AdBanner.h"
#include "ads/AdManager.h"
#include "ads/AdsFixture.h"
#include "ads/Analytics.h"
#include "ads/VideoAds.h"
#include "platform/scene/UILabel.h"
#include "platform/scene/UISprite.h"

using namespace ads;
using ads_test::AdsFixture;
using ads_test::BANNER_UNIT;
using ads_test::MREC_UNIT;
using platform::AdNetwork;

class AdBannerTest : public AdsFixture {
protected:
    // The banner component after its start: both ads created, hidden.
    AdBanner* Started() {
        // The network is configured first because creating the banner already runs its
        // initialisation, before any Step. The two steps after it let the ad service finish its
        // own.
        ConfigureNetwork();
        AdBanner* banner = AdBanner::Instance();
        Step(2);
        return banner;
    }
};

TEST_F(AdBannerTest, StartCreatesBothAdsHiddenAtTheirPlaces) {
    // A full-screen sprite in a panel of high depth gives the draw order check at the end
    // something to beat.
    Load(R"SCN(
node UI layer=ui { node Menu { UIPanel depth=5000  node MenuBack { UISprite width=1080 height=1920 depth=90 } } }
)SCN");
    AdBanner* banner = Started();
    EXPECT_EQ(banner->bannerAdUnitId, BANNER_UNIT);
    EXPECT_EQ(banner->mrec_bannerAdUnitId, MREC_UNIT);
    EXPECT_FALSE(AdNetwork::Instance()->IsBannerShown(BANNER_UNIT));
    EXPECT_FALSE(AdNetwork::Instance()->IsMRecShown(MREC_UNIT));
    EXPECT_EQ(LogCount("バナー初期化"), 1);
    EXPECT_EQ(LogCount("mrec init"), 1);

    banner->BannerShow();
    banner->RectBannerShow();
    Step();
    platform::GameObject* b = Obj("ad_banner");
    platform::GameObject* m = Obj("ad_mrec");
    ASSERT_TRUE(b && m);
    auto* bs = b->GetComponent<platform::UISprite>();
    auto* ms = m->GetComponent<platform::UISprite>();
    // The adaptive banner spans the screen and sits on its bottom edge; the rectangle hangs
    // from the top edge; both in the middle.
    EXPECT_FLOAT_EQ(bs->width, 1080);
    // The screen is 1920 high with its origin in the middle, so its edges are at -960 and 960. A
    // sprite's position is its centre: a banner 100 high would have to sit at y = -910.
    EXPECT_FLOAT_EQ(b->WorldPosition().y - bs->height / 2, -960);
    EXPECT_FLOAT_EQ(m->WorldPosition().y + ms->height / 2, 960);
    EXPECT_FLOAT_EQ(b->WorldPosition().x, 0);
    EXPECT_FLOAT_EQ(m->WorldPosition().x, 0);
    // An advert of a made-up game, never the unit id.
    EXPECT_FALSE(
        AdNetwork::Instance()->ShownAdvert(platform::AdFormat::Banner, BANNER_UNIT).empty());
    // Over everything the game draws.
    auto order = engine->UIDrawOrder();
    // Index in the draw order; what comes later is drawn on top, so the adverts need the greater
    // index.
    auto at = [&](const char* name) {
        return std::find(order.begin(), order.end(), Obj(name)) - order.begin();
    };
    EXPECT_GT(at("ad_banner"), at("MenuBack"));
    EXPECT_GT(at("ad_mrec"), at("MenuBack"));
}

struct ApplyCase {
    const char* name;
    bool apply_check;
    bool shown;
};

class BannerApplyCheck : public AdBannerTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(BannerApplyCheck, ShowsOnlyWithoutApplyCheckAndAlwaysHides) {
    AdBanner* banner = Started();
    // Set after the start, so only the show calls below meet the flag.
    AdSettings::APPLY_CHECK = GetParam().apply_check;
    banner->BannerShow();
    banner->RectBannerShow();
    Step();
    EXPECT_EQ(Active("ad_banner"), GetParam().shown);
    EXPECT_EQ(Active("ad_mrec"), GetParam().shown);
    // Each show call logs its line even when the flag keeps the advert hidden. The count is taken
    // here, before the second round of show calls.
    EXPECT_EQ(LogLinesEqual("バナー表示"), 1);
    EXPECT_EQ(LogLinesEqual("レクタングルバナー表示"), 1);

    // Shown before the flag was set: hiding still hides.
    AdSettings::APPLY_CHECK = false;
    // With the flag off both adverts really go up in either case, so the hide calls have something
    // to hide.
    banner->BannerShow();
    banner->RectBannerShow();
    AdSettings::APPLY_CHECK = GetParam().apply_check;
    banner->BannerHide();
    banner->RectBannerHide();
    Step();
    EXPECT_FALSE(Active("ad_banner"));
    EXPECT_FALSE(Active("ad_mrec"));
    EXPECT_FALSE(AdNetwork::Instance()->IsBannerShown(BANNER_UNIT));
}

INSTANTIATE_TEST_SUITE_P(Flag, BannerApplyCheck,
                         ::testing::Values(ApplyCase{"Off", false, true},
                                           ApplyCase{"On", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A dispatch carries no argument: the listener gets whatever result the banner has stored. STOP is
// what a freshly started banner holds, while FAILED is put in by hand for the rectangle.
TEST_F(AdBannerTest, BannerResultsReachTheirListenersWithTheStoredResult) {
    AdBanner* banner = Started();
    std::vector<BANNER_RESULT> seen;
    std::vector<RECT_BANNER_RESULT> rect_seen;
    banner->onBannerHandler.Add([&](platform::Component* sender, BANNER_RESULT r) {
        EXPECT_EQ(sender, banner);
        seen.push_back(r);
    });
    banner->onRectBannerHandler.Add(
        [&](platform::Component*, RECT_BANNER_RESULT r) { rect_seen.push_back(r); });
    banner->dispatchBannerEvent();
    banner->isRectBannerComplete = RECT_BANNER_RESULT::FAILED;
    banner->dispatchRectBannerEvent();
    EXPECT_EQ(seen, std::vector<BANNER_RESULT>{BANNER_RESULT::STOP});
    EXPECT_EQ(rect_seen, std::vector<RECT_BANNER_RESULT>{RECT_BANNER_RESULT::FAILED});
}

// --- The ad manager
// ---------------------------------------------------------------------------------

TEST_F(AdBannerTest, AskingForTheBannerBeforeTheServiceIsInitialisedCreatesIt) {
    ConfigureNetwork();
    AdManager* manager = AdManager::Instance();  // its creation runs AdsInit
    EXPECT_NE(manager->analytics, nullptr);
    // The manager exists but the service is not initialised yet, so the banner slot is still
    // empty. This is the gap in which the next call asks for a banner.
    EXPECT_EQ(manager->adbanner, nullptr);
    EXPECT_FALSE(AdBanner::Exists());

    AdBanner* banner = AdBanner::Instance();
    EXPECT_TRUE(AdBanner::Exists());
    EXPECT_EQ(Obj("__AdBanner")->GetComponent<AdBanner>(), banner);
    EXPECT_EQ(LogCount("バナー初期化"), 1);

    Step(2);
    EXPECT_TRUE(AdNetwork::Instance()->IsInitialized());
    EXPECT_EQ(manager->adbanner, banner) << "the initialised service takes the same banner";
    EXPECT_EQ(manager->videoads, VideoAds::Instance());
    EXPECT_EQ(manager->analytics, Analytics::Instance());
    // Still one line each: the manager took over the existing banner and did not initialise it
    // again.
    EXPECT_EQ(LogCount("バナー初期化"), 1);
    EXPECT_EQ(LogCount("動画初期化"), 1);
}

TEST_F(AdBannerTest, TheSdkKeyGoesToTheServiceButNeverToTheLog) {
    // The log is searched for eight of these letters in a row, so a shortened key would be found
    // too, not just the whole one.
    const std::string key(86, 'k');
    platform::Config::App().Set("MEDIATION_SDK_KEY", key);
    ConfigureNetwork();
    AdManager::Instance();
    Step(3);
    // Config::App() outlives the test, so the made-up key is not left there for later ones.
    platform::Config::App().Set("MEDIATION_SDK_KEY", "");
    EXPECT_TRUE(AdNetwork::Instance()->IsInitialized());
    // The absence of this message shows that the key did reach the service.
    EXPECT_EQ(LogCount("without an SDK key"), 0);
    for (auto& line : LogLines()) EXPECT_EQ(line.find("kkkkkkkk"), std::string::npos) << line;
}

TEST_F(AdBannerTest, ASecondAdManagerInALaterSceneDestroysItself) {
    ConfigureNetwork();
    AdManager* first = AdManager::Instance();
    Load(R"SCN(
node Ads { AdManager }
)SCN");
    Step();
    EXPECT_EQ(AdManager::Instance(), first);
    // The whole node is gone, not just its component, while the first manager has survived the
    // loading of a new scene.
    EXPECT_EQ(Obj("Ads"), nullptr);
}
