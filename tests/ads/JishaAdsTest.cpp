// The in-house ad page against the development server (over https, trusting only the test's
// own CA): creating the page, the load flag the start-up waits for, and the close button that
// works only after its delay.
#include <gtest/gtest.h>

#include "ads/JishaAds.h"
#include "ads/JishaAdsView.h"
#include "ads/ServerFixture.h"
#include "platform/core/Log.h"
#include "platform/scene/UIButton.h"
#include "platform/services/WebView.h"

namespace {

using namespace adcfg_test;
using ads::JishaAds;
using ads::JishaAdsView;

constexpr const char* SCENE = R"SCN(
node "UI Root" layer=ui {
    node "UI" { }
}
)SCN";

// The suite's server speaks https as well, so PointAt also sets DOMAIN and the CA file. The log is
// recorded for each test because several outcomes are checked by the line they write.
class JishaAdsTest : public SuiteServerFixture<true> {
protected:
    void SetUp() override {
        SuiteServerFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure is
        // checked here before the server is used.
        if (HasFatalFailure()) return;
        PointAt(*server_);
        auto& config = platform::Config::App();
        config.Set("BUNDLE", "com.quillon.test");
        config.Set("VERSION", "1.0.0");
        config.Set("device.network", "on");
        Load(SCENE, "ServerCheck");
        log_id_ = platform::Log::AddListener([this](platform::LogLevel, std::string_view line) {
            std::lock_guard lock(log_mutex_);
            log_.emplace_back(line);
        });
    }
    void TearDown() override {
        // The listener captures this fixture, so it is removed before the engine is torn down and
        // the fixture destroyed.
        platform::Log::RemoveListener(log_id_);
        ServerFixture::TearDown();
    }
    // Finds a whole line, not a part of one. The lock is the one the listener holds while it
    // appends.
    bool Logged(const std::string& line) {
        std::lock_guard lock(log_mutex_);
        return std::find(log_.begin(), log_.end(), line) != log_.end();
    }
    // JishaAds as the start-up asks for it, and its first frame.
    JishaAds* StartPage() {
        JishaAds* ads = JishaAds::Instance();
        Frames();
        return ads;
    }
    platform::GameObject* View() { return Obj("JishaAdsView"); }
    platform::UIButton* CloseButton() {
        return View()->FindPath("bg/Button")->GetComponent<platform::UIButton>();
    }

    int log_id_ = 0;
    std::mutex log_mutex_;
    std::vector<std::string> log_;
};

TEST_F(JishaAdsTest, PageIsCreatedUnderTheUiAndTheFlagWaitsForItsLoad) {
    // The delayed answer leaves time to check the new view while the load flag is still false.
    ASSERT_TRUE(server_->SetFault("qorads", "slow", "&value=400"));
    JishaAds* ads = StartPage();
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(View()->Parent(), Obj("UI Root/UI"));
    EXPECT_FLOAT_EQ(View()->LocalPosition().x, -39);
    EXPECT_EQ(ads->jishaadsview, View()->GetComponent<JishaAdsView>());
    Frames(3);
    EXPECT_FALSE(ads->is_Check_load) << "the page has not answered yet";

    // RunUntil sleeps at least 200 microseconds per frame while a request is pending, so 20000
    // frames allow about 4 seconds or more. The default 3000 would allow little more than 0.6
    // seconds against the slowed answer.
    ASSERT_TRUE(RunUntil([ads] { return ads->is_Check_load; }, 20000));
    EXPECT_TRUE(ads->jishaadsview->is_load_Complete);
    EXPECT_TRUE(Logged("HTMLロード正常終了"));
    EXPECT_TRUE(Logged("webload チェック load完了"));
    auto requests = server_->Requests("qorads");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["scheme"], "https");
    EXPECT_EQ(requests[0]["target"],
              "/app/qorads.php?appid=com.quillon.test&version=1.0.0&os=Android");
    auto* web = View()->FindChild("webobject")->GetComponent<platform::WebView>();
    // The page's games as cards, under the page's heading.
    EXPECT_EQ(web->Title(), "More escapes from the makers of Quillon");
    ASSERT_EQ(web->Cards().size(), 3u);
    EXPECT_EQ(web->Cards()[0].title, "The Lighthouse Keeper's Clock");
    EXPECT_EQ(web->Cards()[0].picture, "jisha_game_clock");
    EXPECT_EQ(web->Cards()[0].link, "https://games.example/lighthouse-clock");
    EXPECT_TRUE(web->IsShown());
    EXPECT_TRUE(web->open_links_externally);
}

// The bundle name carries its own "&os=iOS", which must stay inside appid as %26os%3DiOS instead
// of becoming a second parameter. The space becomes %20 and the plus %2B, since a bare plus can be
// read as a space.
TEST_F(JishaAdsTest, PageAddressEscapesItsValues) {
    platform::Config::App().Set("BUNDLE", "a&os=iOS");
    platform::Config::App().Set("VERSION", "1 0+");
    EXPECT_EQ(JishaAdsView::PageUrl().substr(JishaAdsView::PageUrl().find("/app/")),
              "/app/qorads.php?appid=a%26os%3DiOS&version=1%200%2B&os=Android");
}

// The flag means that the page step is over, not that a page was shown: an HTTP 503 sets it too,
// and the code ends up in the log line.
TEST_F(JishaAdsTest, FailedPageStillEndsThePageStep) {
    ASSERT_TRUE(server_->SetFault("qorads", "error", "&value=503"));
    JishaAds* ads = StartPage();
    ASSERT_TRUE(RunUntil([ads] { return ads->is_Check_load; }));
    EXPECT_TRUE(Logged("インターネット接続がない503"));
}

// With the network off, the flag is set by the first frame, and neither a view nor a request is
// made.
TEST_F(JishaAdsTest, NoNetworkMeansNoPageAndTheStepIsOverAtOnce) {
    platform::Config::App().Set("device.network", "off");
    JishaAds* ads = StartPage();
    EXPECT_TRUE(ads->is_Check_load);
    EXPECT_EQ(View(), nullptr);
    Frames(5);
    EXPECT_TRUE(server_->Requests("qorads").empty());
}

TEST_F(JishaAdsTest, CloseButtonWorksOnlyAfterItsDelay) {
    StartPage();
    Frames();
    auto* view = View()->GetComponent<JishaAdsView>();
    // The taps below only mean something if the delay has barely begun, so the elapsed time is
    // checked first.
    ASSERT_LT(view->addTime, 0.5f);
    EXPECT_FALSE(CloseButton()->is_enabled);
    Tap("Button");
    EXPECT_TRUE(View()->ActiveSelf()) << "a tap in the first second does nothing";

    // Brings the view's own clock to 0.9 s whatever has already passed. The next 0.15 s takes it
    // to 1.05, just over the one-second delay.
    Seconds(0.9 - view->addTime);
    EXPECT_FALSE(view->isadtime);
    Seconds(0.15);
    EXPECT_TRUE(view->isadtime);
    EXPECT_TRUE(CloseButton()->is_enabled);
    EXPECT_TRUE(Logged("webview　クローズボタン有効化します。"));
    Tap("Button");
    EXPECT_FALSE(View()->ActiveSelf());
    auto* web = View()->FindChild("webobject")->GetComponent<platform::WebView>();
    EXPECT_FALSE(web->Panel()->ActiveSelf()) << "the page goes with its view";
    view->Show();
    Frames();
    EXPECT_FALSE(web->Panel()->ActiveSelf()) << "Show does not bring back a hidden view object";
}

TEST_F(JishaAdsTest, PageGoneWithItsSceneEndsTheCheck) {
    ASSERT_TRUE(server_->SetFault("qorads", "slow", "&value=2000"));
    JishaAds* ads = StartPage();
    ASSERT_NE(ads->jishaadsview, nullptr);
    // The slowed page is still loading here, so the flag can only be set because the view has
    // gone, not because an answer came.
    Load("node Other { }", "Title");  // replaces ServerCheck, and the page with it
    Frames(10);
    EXPECT_EQ(ads->jishaadsview, nullptr);
    EXPECT_TRUE(ads->is_Check_load);
    EXPECT_EQ(JishaAds::Instance(), ads) << "the component itself survives the scene change";
}

}  // namespace
