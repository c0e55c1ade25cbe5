// The start-up of the first scene: the network check, the init request against the development
// server (and against a server that is down), the give-up with the fallback limits, the
// in-house page step and the start-up cover.
#include <gtest/gtest.h>

#include "ads/AdManager.h"
#include "ads/AdSettings.h"
#include "app/AdManagerStartUp.h"
#include "app/AppFixture.h"
#include "app/AppInit.h"
#include "app/Attribution.h"
#include "app/InitBgFader.h"
#include "app/MainController.h"
#include "app/StageManager.h"
#include "app/TitleManager.h"
#include "game/framework/GameManager.h"
#include "platform/scene/BusyIndicator.h"
#include "platform/scene/UISprite.h"
#include "storage/Prefs.h"

namespace {

using storage::PrefKeys;
using storage::Prefs;

// Runs the first scene against one real development server that the suite's tests share. SetUp
// clears what an earlier test left on it and points the settings at it after the base fixture is
// ready, so a test that wants another answer, setting or a dead server must set it before
// LoadScene.
class StartUpTest : public app_test::AppFixture {
protected:
    static void SetUpTestSuite() { server_ = new adcfg_test::DevServer(true); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        AppFixture::SetUp();
        // A fatal failure here keeps the test body from running, so a server that did not start
        // shows its own error rather than a row of time-outs.
        ASSERT_TRUE(server_->Ok()) << server_->Error();
        ASSERT_TRUE(server_->Reset());
        PointAt(*server_);
        // This flag is static and outlives a test. Answers with apply "1" leave it true, which
        // would make a later test skip the in-house page.
        ads::AdSettings::APPLY_CHECK = false;
        platform::BusyIndicator::Reset();
    }
    // Looks the component up afresh at each call and gives null while the object or component is
    // absent. The waits therefore test Init() before reading isComplete, and no pointer is carried
    // over a restart.
    app::AdManagerStartUp* StartUp() {
        platform::GameObject* o = engine->Find("AdManager", false);
        return o ? o->GetComponent<app::AdManagerStartUp>() : nullptr;
    }
    app::AppInit* Init() {
        platform::GameObject* o = engine->Find("AdManager", false);
        return o ? o->GetComponent<app::AppInit>() : nullptr;
    }
    // The server is this machine's, on a port where nothing listens.
    void ServerDown() { platform::Config::App().Set("DOMAIN", "127.0.0.1:1"); }

    // Static because SetUpTestSuite and TearDownTestSuite have no fixture object; they create and
    // delete the server, and the tests merely borrow it.
    static adcfg_test::DevServer* server_;
};

adcfg_test::DevServer* StartUpTest::server_ = nullptr;

// The install value travels through the store: the first start sends 1, the answer leaves 9 there,
// and the second start reads that 9 back.
TEST_F(StartUpTest, FirstStartSendsInstallOneAndStoresNineWhichTheNextStartSends) {
    LoadScene("ServerCheck");
    ASSERT_TRUE(RunUntilAnswered([&] { return Init() && Init()->isComplete; }));
    auto requests = server_->Requests("init");
    ASSERT_EQ(requests.size(), 1u) << requests.dump();
    const auto& q = requests[0]["query"];
    EXPECT_EQ(q["installsend"], "1");
    EXPECT_EQ(q["os"], "android");
    EXPECT_EQ(q["version"], "1.0.0");
    EXPECT_EQ(requests[0]["appname"], "velmo");
    EXPECT_EQ(requests[0]["scheme"], "https");
    EXPECT_EQ(Prefs::Get(PrefKeys::INSTALL), 9);
    EXPECT_TRUE(Prefs::Has(PrefKeys::ADS_KIDOU));

    // Restart must keep the stored values, while the server's reset drops the first request. The
    // count of 1 below then belongs to the second start alone.
    Restart();
    ASSERT_TRUE(server_->Reset());
    LoadScene("ServerCheck");
    ASSERT_TRUE(RunUntilAnswered([&] { return Init() && Init()->isComplete; }));
    requests = server_->Requests("init");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["query"]["installsend"], "9");
}

TEST_F(StartUpTest, AStageClearReportsItsStageToTheAppLogUnderTheStoredCookie) {
    const std::string cookie = "c29tZS9jb29raWU+dmFsdWU=";  // "+" and "/" must arrive as stored
    ASSERT_TRUE(Prefs::Set(PrefKeys::COOKIE, cookie));
    platform::Config::App().Set("server.app_id", "7");
    LoadScene("Stage01");
    Seconds(1);
    game::GameManager* gm = game::GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    // StageClear is run as a routine, so its report goes out during later frames and the test has
    // to wait for the server to record it.
    gm->StartRoutine(gm->StageClear(), "StageClear");
    ASSERT_TRUE(RunUntilAnswered([&] { return server_->Requests("applilog").size() == 1u; }, 900));
    const auto record = server_->Requests("applilog")[0];
    EXPECT_EQ(record["method"], "POST");
    EXPECT_EQ(record["form"]["clearstage"], "1");
    // In a form body a bare "+" decodes to a space, so this equality holds only if the sender
    // escapes the value.
    EXPECT_EQ(record["form"]["hash"], cookie);
    EXPECT_EQ(record["form"]["os"], "android");
    EXPECT_EQ(record["form"]["aid"], "7");
    EXPECT_TRUE(Prefs::Has(PrefKeys::ClearStage(1)));
    EXPECT_FALSE(Logged(cookie)) << "the cookie never goes into the log";
}

TEST_F(StartUpTest, ServerReachedRunsTheAdsAndRemovesTheCoverWithoutTheFallbackLimits) {
    // The two raw strings join into one JSON object. Its numbers are sent as text, so the checks
    // below also cover parsing: "12.5" must come back as the float 12.5 and "5" as the int 5.
    ASSERT_TRUE(server_->Post(
        "/_dev/init",
        R"({"apply":"0","attribution":"1","jisha_webview":"0","pause_limit_secound":"12.5",)"
        R"("menu_limit_secound":"8","menu_limit_count":"5","ads_kidou":"2"})"));
    LoadScene("ServerCheck");
    EXPECT_TRUE(Active("UI Root/UI/AppInitBg"));
    ASSERT_TRUE(RunUntilAnswered([&] { return Init() && Init()->isComplete; }));
    Seconds(1.2);
    auto* s = StartUp();
    ASSERT_NE(s, nullptr);
    // Completion of the request and this flag are separate: the flag turns true in the give-up
    // test below, and stays false here although the init answer has arrived.
    EXPECT_FALSE(s->isAppInit_complete);
    EXPECT_TRUE(s->ads_initialised);
    EXPECT_TRUE(app::Attribution::Exists());
    // The key is spelled out with a default of 0, so a value that was never stored reads as 0 and
    // fails the check.
    EXPECT_FLOAT_EQ(Prefs::Get(storage::FloatKey{"PAUSE_LIMIT_SECOUND", 0}), 12.5f);
    EXPECT_EQ(Prefs::Get(storage::IntKey{"MENU_LIMIT_COUNT", 0}), 5);
    EXPECT_EQ(Prefs::Get(storage::IntKey{"ADS_KIDOU", 0}), 2);
    Seconds(2);  // the next 1-second check starts the fade, which takes about 34 frames
    EXPECT_EQ(engine->Find("UI Root/UI/AppInitBg", false), nullptr);
    EXPECT_TRUE(SceneLoaded("Title"));
}

// Follows one clock through the failed start: still waiting at 3.5 s, given up by 4.5 s, cover
// gone and title loaded by 6.5 s, start button shown by 9.5 s. The init request goes on repeating
// behind the title.
TEST_F(StartUpTest, ServerDownGivesUpAfterAboutFourSecondsWithTheFallbackLimitsAndKeepsAsking) {
    ServerDown();
    LoadScene("ServerCheck");
    Seconds(3.5);
    auto* s = StartUp();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->isAppInit_complete);
    EXPECT_FALSE(Prefs::Has(PrefKeys::MENU_LIMIT_COUNT));
    Seconds(1);
    EXPECT_TRUE(s->isAppInit_complete);
    EXPECT_TRUE(s->ads_initialised);
    EXPECT_FLOAT_EQ(Prefs::Get(storage::FloatKey{"PAUSE_LIMIT_SECOUND", 0}), 10.0f);
    EXPECT_FLOAT_EQ(Prefs::Get(storage::FloatKey{"MENU_LIMIT_SECOUND", 0}), 10.0f);
    EXPECT_EQ(Prefs::Get(storage::IntKey{"MENU_LIMIT_COUNT", 0}), 3);
    // Still 1, not the 9 that an answered request leaves, so giving up does not count as a
    // reported install.
    EXPECT_EQ(Prefs::Get(PrefKeys::INSTALL), 1);
    EXPECT_FALSE(app::Attribution::Exists());
    Seconds(2);
    EXPECT_EQ(engine->Find("UI Root/UI/AppInitBg", false), nullptr);
    EXPECT_TRUE(SceneLoaded("Title"));
    Seconds(3);
    EXPECT_TRUE(Active("BtnStart"));
    // Every 10 s without end: the first request, and two more by 21 s.
    Seconds(21 - 9.5);
    // The waits so far add up to 3.5 + 1 + 2 + 3 = 9.5 s, and the last one brings the clock to 21
    // s. Requests at about 0, 10 and 20 s make three.
    EXPECT_EQ(Init()->requests_sent, 3);
    EXPECT_FALSE(Init()->isComplete);
}

// "ten" is the one bad value in the record. The apply flag is taken before it is reached, but no
// limit and no install value is stored.
TEST_F(StartUpTest, ARecordWhoseNumberDoesNotParseIsRefusedAndAskedForAgainAfterTenSeconds) {
    ASSERT_TRUE(server_->Post(
        "/_dev/init",
        R"({"apply":"1","attribution":"0","jisha_webview":"0","pause_limit_secound":"ten",)"
        R"("menu_limit_secound":"8","menu_limit_count":"5","ads_kidou":"2"})"));
    LoadScene("ServerCheck");
    ASSERT_TRUE(RunUntilAnswered([&] { return Logged("データが不正"); }));
    EXPECT_FALSE(Init()->isComplete);
    EXPECT_TRUE(ads::AdSettings::APPLY_CHECK);  // set before the failing step, and kept
    EXPECT_FALSE(Prefs::Has(PrefKeys::PAUSE_LIMIT_SECOUND));
    // menu_limit_secound holds a valid 8, yet it is not stored either: the bad number before it
    // stops the record.
    EXPECT_FALSE(Prefs::Has(PrefKeys::MENU_LIMIT_SECOUND));
    EXPECT_FALSE(Prefs::Has(PrefKeys::INSTALL));
    EXPECT_EQ(server_->Requests("init").size(), 1u);
    // Most of the ten-second pause passes here without a second request, which shows that a
    // refused record is not asked for again at once.
    Seconds(9.5);
    EXPECT_EQ(server_->Requests("init").size(), 1u);
    ASSERT_TRUE(RunUntilAnswered([&] { return server_->Requests("init").size() == 2u; }, 120));
}

// With both apply and jisha_webview at "1", apply wins: the page step is marked complete without a
// request for the page.
TEST_F(StartUpTest, AppliedSuppressionSkipsTheInHousePageEvenWhenItIsEnabled) {
    ASSERT_TRUE(server_->Post(
        "/_dev/init",
        R"({"apply":"1","attribution":"0","jisha_webview":"1","pause_limit_secound":"10",)"
        R"("menu_limit_secound":"10","menu_limit_count":"3","ads_kidou":"0"})"));
    LoadScene("ServerCheck");
    ASSERT_TRUE(RunUntilAnswered([&] { return Init() && Init()->isComplete; }));
    Seconds(1.2);  // the next 1-second check sees the answer
    EXPECT_TRUE(ads::AdSettings::APPLY_CHECK);
    EXPECT_TRUE(StartUp()->isWebviewComplete);
    Seconds(2);
    // The completed flag alone could also mean that the page had loaded; the empty request list
    // rules that out.
    EXPECT_TRUE(server_->Requests("qorads").empty());
}

TEST_F(StartUpTest, TheInHousePageIsWaitedForAtMostUntilTheThreeSecondTimeOut) {
    ASSERT_TRUE(server_->Post(
        "/_dev/init",
        R"({"apply":"0","attribution":"0","jisha_webview":"1","pause_limit_secound":"10",)"
        R"("menu_limit_secound":"10","menu_limit_count":"3","ads_kidou":"0"})"));
    // The page answers after 8000 ms, well past the 3 s limit, so the time-out is what ends the
    // wait.
    ASSERT_TRUE(server_->SetFault("qorads", "slow", "&value=8000"));
    LoadScene("ServerCheck");
    ASSERT_TRUE(RunUntilAnswered([&] { return Init() && Init()->isComplete; }));
    EXPECT_FALSE(StartUp()->isWebviewComplete);
    ASSERT_TRUE(RunUntil([&] { return StartUp()->isadtime; }, 400));
    // The time-out sets this flag too, so true means that the start-up may go on, not that the
    // page arrived.
    EXPECT_TRUE(StartUp()->isWebviewComplete);
    // The time is added up frame by frame and passes 3 s by a part of a frame, hence the
    // tolerance.
    EXPECT_NEAR(StartUp()->addTime, 3.0f, 0.05f);
}

TEST_F(StartUpTest, NoNetworkShowsTheNoticeAndLoadsNoTitle) {
    platform::Config::App().Set("device.network", "off");
    LoadScene("ServerCheck");
    Seconds(0.5);
    EXPECT_TRUE(Active("NoNetwork"));
    EXPECT_FALSE(Active("Loading"));
    EXPECT_FALSE(SceneLoaded("Title"));
    // The default is empty, so "on" must have been written: the scene records its showing even
    // without a network.
    EXPECT_EQ(Prefs::Get(storage::TextKey{"servercheck", ""}), "on");
    EXPECT_EQ(Prefs::Get(storage::TextKey{"title_events", ""}), "servercheck");
}

TEST_F(StartUpTest, AManagerInAnotherSceneInitialisesTheAdsWithoutCoverOrRequest) {
    Load(R"SCN(
node AdManager { AdManager }
node "UI Root" layer=ui { node UI { } }
)SCN",
         "Title");
    // Five seconds is longer than the start-up's give-up of about 4 s, so a cover or a request
    // would have had time to appear.
    Seconds(5);
    EXPECT_EQ(StartUp(), nullptr);
    EXPECT_EQ(Init(), nullptr);
    EXPECT_EQ(engine->Find("AppInitBg", false), nullptr);
    // The null results above would also fit a scene with no manager at all; this shows that one is
    // there and has set up its ads.
    EXPECT_NE(ads::AdManager::Instance()->analytics, nullptr);
    EXPECT_TRUE(server_->Requests("init").empty());
}

TEST_F(StartUpTest, ASecondFirstSceneKeepsTheFirstManagerAndItsSingleRequest) {
    ServerDown();
    LoadScene("ServerCheck");
    ads::AdManager* first = ads::AdManager::Instance();
    LoadScene("ServerCheck", true);
    Frames(2);
    EXPECT_EQ(ads::AdManager::Instance(), first);
    int managers = 0;
    // A destroyed object can still be visited, so the duplicates that the second load brought in
    // are left out of the count.
    engine->ForEachObject([&](platform::GameObject& o) {
        if (!o.IsDestroyed() && o.GetComponent<ads::AdManager>()) ++managers;
    });
    EXPECT_EQ(managers, 1);
    int controllers = 0, stage_managers = 0;
    engine->ForEachObject([&](platform::GameObject& o) {
        if (o.IsDestroyed()) return;
        if (o.GetComponent<app::MainController>()) ++controllers;
        if (o.GetComponent<app::StageManager>()) ++stage_managers;
    });
    EXPECT_EQ(controllers, 1);
    EXPECT_EQ(stage_managers, 1);
}

TEST_F(StartUpTest, TheInitAddressIsBuiltOnceFromTheSettingsAndTheStoredInstallValue) {
    auto& config = platform::Config::App();
    config.Set("DOMAIN", "apps.example.test");
    config.Set("BUNDLE", "com.quillon.escape");
    config.Set("device.language", "ja_JP");
    EXPECT_EQ(app::AppInit::BuildUrl(1),
              "https://apps.example.test/app/velmo/init.php?installsend=1&os=android&version=1.0.0"
              "&bundle=com.quillon.escape&lang=Japanese");
    // The closing "&" pins the whole value, so a longer number starting with 9 would not match.
    EXPECT_NE(app::AppInit::BuildUrl(9).find("installsend=9&"), std::string::npos);
    // A configured value cannot add or bend a parameter.
    config.Set("BUNDLE", "a&b c+d");
    // Escaped, "&" becomes %26, the space %20 and "+" %2B, so the text stays inside the bundle
    // parameter.
    EXPECT_NE(app::AppInit::BuildUrl(1).find("&bundle=a%26b%20c%2Bd&lang="), std::string::npos)
        << app::AppInit::BuildUrl(1);
}

// The first frame writes alpha 1.0 and later ones take off 0.03 each: 0.7 after 11 frames, and by
// the same step 0.04 after 33. Red stays at 0x80, which is 128/255.
TEST_F(StartUpTest, TheCoverFaderWritesItsColourWithFallingAlphaAndGoesAfterAbout34Frames) {
    Load(R"SCN(
node Cover layer=ui { UISprite width=10 height=10 color=#804020ff }
)SCN");
    platform::GameObject* cover = engine->Find("Cover");
    auto* fader = cover->AddComponent<app::InitBgFader>();
    Frames(1);
    auto* sprite = cover->GetComponent<platform::UISprite>();
    EXPECT_FLOAT_EQ(sprite->color.a, 1.0f);
    EXPECT_FLOAT_EQ(sprite->color.r, 128.0f / 255.0f);
    Frames(10);
    EXPECT_NEAR(sprite->color.a, 1.0f - 0.03f * 10, 1e-4);
    Frames(22);
    EXPECT_NE(engine->Find("Cover", false), nullptr);
    // The cover owns the fader, so its counter must be read before the last two frames destroy
    // both.
    EXPECT_EQ(fader->frames, 33);
    Frames(2);
    EXPECT_EQ(engine->Find("Cover", false), nullptr);
}

}  // namespace
