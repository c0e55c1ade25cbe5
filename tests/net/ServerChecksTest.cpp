// The server probe and its switch to the fallback server, the install cookie and the counter
// report, against the development server.
#include <gtest/gtest.h>

#include <regex>

#include "net/AppliDataTransmission.h"
#include "net/DataTransmission.h"
#include "net/InstallCheck.h"
#include "net/NetFixture.h"
#include "net/ServerExamination.h"
#include "net/Session.h"
#include "storage/Crypt.h"
#include "storage/PrefKeys.h"
#include "storage/Prefs.h"

namespace net_test {

using net::AppliDataTransmission;
using net::DataTransmission;
using net::InstallCheck;
using net::PostData;
using net::ServerExamination;
using storage::PrefKeys;
using storage::Prefs;

class Probe : public NetFixture {};

// Three passes: no fault, a malformed body and an empty one. An answer of any of these kinds must
// leave the base URL on https and count as done, so a broken settings document alone does not move
// the app to the fallback.
TEST_F(Probe, AnsweringServerKeepsThePrimaryBaseUrlWhateverItSays) {
    // The probe only asks whether the server answers; the body is not read.
    for (const char* fault : {static_cast<const char*>(nullptr), "malformed", "empty"}) {
        SCOPED_TRACE(fault ? fault : "settings document");
        // Reset clears what the server recorded, so the count of one request further down belongs
        // to this pass alone.
        ASSERT_TRUE(Server().Reset());
        if (fault) {
            ASSERT_TRUE(Server().SetFault("settings", fault));
        }
        // IsDone is static and still true from the pass before. Without this line the check after
        // the probe would hold even if the probe set nothing.
        ServerExamination::IsDone = false;
        ASSERT_TRUE(Run(ServerExamination::IRequestWWW()));
        EXPECT_TRUE(ServerExamination::IsDone);
        EXPECT_FALSE(ServerExamination::IsTimeout);
        EXPECT_EQ(ServerExamination::BaseURL(), https_root + "quillon/");
        json records = Server().Requests("settings");
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]["target"], "/quillon/init_and.php?version=100");
        EXPECT_EQ(records[0]["scheme"], "https");
    }
    // The probe runs on an object of its own, which is still in the scene after the routine ends.
    // ProbeOutlivesTheSceneOfItsCaller depends on that separation.
    EXPECT_NE(engine->Find("ServerExamination"), nullptr);
}

TEST_F(Probe, FailedProbeSwitchesToTheFallbackAndTheAppLogFollows) {
    // With times=1 the fault is used up by the first request, so the second probe below gets a
    // normal answer.
    ASSERT_TRUE(Server().SetFault("settings", "error", "&value=500&times=1"));
    ASSERT_TRUE(Run(ServerExamination::IRequestWWW()));
    EXPECT_FALSE(ServerExamination::IsDone);
    EXPECT_EQ(ServerExamination::BaseURL(), http_root + "quillon/");
    EXPECT_TRUE(Logged("エラーが発生しました。\n" + http_root + "に切り替えます。\nHTTP/1.1 500"))
        << AllLogged();

    // The fallback stays for the run, even after a probe that succeeds.
    ASSERT_TRUE(Run(ServerExamination::IRequestWWW()));
    EXPECT_TRUE(ServerExamination::IsDone);
    EXPECT_EQ(ServerExamination::BaseURL(), http_root + "quillon/");

    // The cookie is put in place before the log is sent, since the log carries it as its hash
    // field.
    ASSERT_TRUE(Prefs::Set(PrefKeys::COOKIE, COOKIE));
    ASSERT_TRUE(Run(DataTransmission::LogToServer({PostData("clearstage", 5)})));
    json logs = Server().Requests("applilog");
    ASSERT_EQ(logs.size(), 1u);
    // The scheme shows the switch: the log's own path lies outside quillon/, so the host root is
    // what has to follow the probe's result.
    EXPECT_EQ(logs[0]["scheme"], "http");
    EXPECT_EQ(logs[0]["path"], "/api/escape/appli_log.php");
}

// A timeout is told apart from an answer by two flags: here IsTimeout is true and IsDone false,
// the reverse of what an answering server leaves.
TEST_F(Probe, ProbeThatTimesOutAfterFiveSecondsSwitchesToTheFallback) {
    ASSERT_TRUE(Server().SetFault("settings", "slow", "&value=8000"));
    // Started by hand instead of through Run, because the test has to act while the probe is still
    // waiting. It first sees the request arrive at the server, then moves on 5.2 seconds, just
    // past the five-second limit and before the slow answer comes.
    platform::RoutineHandle h = engine->Routines().Start(this, ServerExamination::IRequestWWW());
    ASSERT_TRUE(RunUntil([&] { return !Server().Requests("settings").empty(); }, 3s));
    FastSeconds(5.2);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(ServerExamination::IsTimeout);
    EXPECT_FALSE(ServerExamination::IsDone);
    EXPECT_EQ(ServerExamination::BaseURL(), http_root + "quillon/");
    EXPECT_TRUE(Logged("通信がタイムアウトしました\n" + http_root + "に切り替えます。"))
        << AllLogged();
}

TEST_F(Probe, ProbeOutlivesTheSceneOfItsCaller) {
    // The caller's routine belongs to a component of a scene that is replaced at once.
    ASSERT_TRUE(Server().SetFault("settings", "error", "&value=500&times=1"));
    // The scene text puts a DataTransmission component on Caller, which gives the test a routine
    // owner that goes away with its scene.
    ASSERT_TRUE(engine->LoadSceneFromText("Caller", "node Caller { DataTransmission }", false));
    platform::GameObject* caller = engine->Find("Caller");
    ASSERT_NE(caller, nullptr);
    caller->GetComponent<DataTransmission>()->StartRoutine(ServerExamination::IRequestWWW());
    ASSERT_TRUE(engine->LoadSceneFromText("Other", "node Other { }", false));
    // Proves that the owner is really gone. If Caller had survived the scene change, the rest
    // would pass without showing anything about the probe's lifetime.
    ASSERT_EQ(engine->Find("Caller"), nullptr);
    ASSERT_TRUE(RunUntil([this] { return !Server().Requests("settings").empty(); }, 3s));
    FastSeconds(0.5);
    // No handle is left to wait on, so the end of the probe is seen from outside, by the base URL
    // moving off the primary one.
    ASSERT_TRUE(RunUntil(
        [] { return ServerExamination::BaseURL() != ServerExamination::PrimaryBaseURL(); }, 5s));
    EXPECT_EQ(ServerExamination::BaseURL(), http_root + "quillon/");
}

class Cookie : public NetFixture {};

// The lengths follow from each other: "sm" and 20 hex digits make 22 characters, encryption pads
// them to 32 bytes, and Base64 turns 32 bytes into 43 characters and one "=", 44 in all.
TEST_F(Cookie, IsTwentyTwoCharactersStoredAs44Base64CharactersAndMadeOnce) {
    ASSERT_FALSE(Prefs::Has(PrefKeys::COOKIE));
    std::string stored = InstallCheck::CookieCreate();
    ASSERT_EQ(stored.size(), 44u);
    EXPECT_TRUE(std::regex_match(stored, std::regex("[A-Za-z0-9+/]{43}=")));
    EXPECT_EQ(Prefs::Get(PrefKeys::COOKIE), stored);
    auto plain = storage::Crypt::Decrypt(stored);
    ASSERT_TRUE(plain.has_value());
    EXPECT_TRUE(std::regex_match(*plain, std::regex("sm[0-9a-f]{20}"))) << *plain;

    // The second call returns the stored cookie instead of making another, so an installation
    // keeps its identity between calls.
    EXPECT_EQ(InstallCheck::CookieCreate(), stored);
    // A second installation's cookie differs.
    platform::Paths::SetDataDir(data_dir / "other");
    EXPECT_NE(InstallCheck::CookieCreate(), stored);
}

// The three numbers and the time are joined without separators and hashed. The first digest digit
// is dropped and the next 20 are kept: 81f6f407... gives 1f6f407... after the "sm" prefix.
TEST_F(Cookie, PlainTextIsDigitsTwoToTwentyOneOfTheDigest) {
    // md5("10030050020260101000000") = 81f6f407c4b1ba07ba024cdb81c5926f
    EXPECT_EQ(InstallCheck::PlainCookie(100, 300, 500, "20260101000000"), "sm1f6f407c4b1ba07ba024");
    // md5("20040060019991231235959") = 4f0e1d087a72927a03e8542f07507da7
    EXPECT_EQ(InstallCheck::PlainCookie(200, 400, 600, "19991231235959"), "smf0e1d087a72927a03e85");
}

// CookieCreate reports failure by an empty result and a log line, and leaves the preference unset,
// so a later call with keys in place can still make a cookie.
TEST_F(Cookie, WithoutCipherKeysNoCookieIsStored) {
    platform::Config::App().Set("crypt.key", "");
    EXPECT_EQ(InstallCheck::CookieCreate(), "");
    // The app's configuration is shared, so the key goes back before the remaining checks. The
    // EXPECT above does not end the test on failure, so this line is reached either way.
    platform::Config::App().Set("crypt.key", "test-crypt-key-0123456789abcdefg");
    EXPECT_FALSE(Prefs::Has(PrefKeys::COOKIE));
    EXPECT_TRUE(Logged("install cookie cannot be made")) << AllLogged();
}

// Base64 may contain "+" and "/". In a form body a bare "+" reads as a space, so the cookie
// arrives unchanged only when it is percent-encoded.
TEST_F(Cookie, MadeCookieIsSentByTheAppLogExactly) {
    std::string cookie = InstallCheck::CookieCreate();
    ASSERT_FALSE(cookie.empty());
    ASSERT_TRUE(Run(DataTransmission::LogToServer({PostData("clearstage", 6)})));
    json logs = Server().Requests("applilog");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]["form"]["hash"], cookie);
}

class CounterReport : public NetFixture {
protected:
    void SetUp() override {
        // The base set-up comes first because http_root, used below, belongs to the fixture. The
        // session is emptied next, since its table is static and outlives a test.
        NetFixture::SetUp();
        net::Session::AllDelete();
        AppliDataTransmission::Instance()->URL = http_root + "api/escape/counter.php";
    }
};

TEST_F(CounterReport, QueryOfEachCounter) {
    // Two counters take their keys from the session: stage "3" is reported as "Goal3" when cleared
    // and as "3" when played. The plus sign in the weapon name has to be escaped in the query, or
    // it would arrive as a space.
    net::Session::SetString(AppliDataTransmission::PLAY_STAGE_KEY, "3");
    net::Session::SetString(AppliDataTransmission::WEAPON_KEY, "sword+1");
    using T = AppliDataTransmission::DataType;
    struct Case {
        T type;
        const char* mode;
        const char* key;  // nullptr: today's date
    };
    for (Case c : {Case{T::日別ログインカウント, "login", nullptr},
                   Case{T::ステージ別クリアカウント, "goal", "Goal3"},
                   Case{T::ステージ別プレイカウント, "play", "3"},
                   Case{T::武器所持ユーザーカウント, "weapon", "sword+1"}}) {
        SCOPED_TRACE(c.mode);
        ASSERT_TRUE(Server().Reset());
        AppliDataTransmission::DataTransmission(c.type, true);
        // DataTransmission returns no handle, so the busy indicator going away marks the end of
        // the request. Reading the server's records sooner could find none.
        ASSERT_TRUE(RunUntil([] { return !platform::BusyIndicator::IsShown(); }));
        json records = Server().Requests("counter");
        ASSERT_EQ(records.size(), 1u);
        const json& q = records[0]["query"];
        EXPECT_EQ(q["mode"], c.mode);
        EXPECT_EQ(q["count"], "1");
        if (c.key) {
            EXPECT_EQ(q["key"], c.key);
        } else {
            // The login counter is keyed by the day as eight digits, such as 20260101.
            EXPECT_TRUE(std::regex_match(std::string(q["key"]), std::regex("20[0-9]{6}")));
        }
        EXPECT_EQ(AppliDataTransmission::Instance()->data_url,
                  http_root + "api/escape/counter.php" + AppliDataTransmission::Query(c.type));
    }
}

TEST_F(CounterReport, NotSendingIsHonouredAlsoOnTheFirstCall) {
    // A fresh singleton: its creation sets "send", which must not override this call.
    platform::GameObject::Destroy(AppliDataTransmission::Instance()->game_object());
    FastSeconds(0.1);
    ASSERT_FALSE(AppliDataTransmission::Exists());
    AppliDataTransmission::DataTransmission(AppliDataTransmission::DataType::日別ログインカウント,
                                            false);
    EXPECT_EQ(AppliDataTransmission::データ送信, AppliDataTransmission::TransmissionType::しない);
    FastSeconds(0.1);
    EXPECT_FALSE(platform::BusyIndicator::IsShown());
    // Sending here would have tried the new singleton's empty address.
    EXPECT_FALSE(Logged("エラー")) << AllLogged();
}

TEST_F(CounterReport, FailureIsLoggedAndNothingElse) {
    ASSERT_TRUE(Server().SetFault("counter", "error", "&value=500"));
    AppliDataTransmission::DataTransmission(
        AppliDataTransmission::DataType::ステージ別プレイカウント, true);
    // The indicator has to be hidden after a failed request as well, or this wait would run out.
    ASSERT_TRUE(RunUntil([] { return !platform::BusyIndicator::IsShown(); }));
    EXPECT_TRUE(Logged("エラー : HTTP/1.1 500")) << AllLogged();
}

}  // namespace net_test
