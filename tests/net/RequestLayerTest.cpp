// The request layer against the development server: the app log form of a stage clear, the
// identity parameters, percent-encoding, the masked cookie in the GET's log line, the 5 s
// time-out on the game clock, the callbacks and the member check.
#include <gtest/gtest.h>

#include "net/DataTransmission.h"
#include "net/NetFixture.h"
#include "storage/PrefKeys.h"
#include "storage/Prefs.h"

namespace net_test {

using net::DataTransmission;
using net::GetData;
using net::PostData;
using storage::PrefKeys;
using storage::Prefs;

// Sends requests to the development server and compares what the server recorded with what the
// client should have sent, logged and reported back. A typical test stores a cookie, starts a
// DataTransmission routine, runs frames until it ends and then reads the server's records.
// Outcomes come back through static callbacks and the IsTimeout flag, which NetFixture resets
// before each test. The address and GetData tests need no server, while MemberCheck loads the
// component from scene text and follows its progress through the busy indicator.
class RequestLayer : public NetFixture {};

TEST_F(RequestLayer, StageClearLogIsPostedWithTheStoredCookieAndNothingWithout) {
    struct Case {
        bool cookie;
        size_t requests;
    };
    // The case without a cookie must come first, because nothing in the loop removes a stored one.
    for (Case c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.cookie ? "cookie stored" : "no cookie");
        ASSERT_TRUE(Server().Reset());
        if (c.cookie) {
            ASSERT_TRUE(Prefs::Set(PrefKeys::COOKIE, COOKIE));
        }
        // Run also returns true when nothing is sent: without a cookie the routine simply ends.
        ASSERT_TRUE(Run(DataTransmission::LogToServer({PostData("clearstage", 3)})));
        json records = Server().Requests();
        // Fatal on purpose, since records[0] is read below.
        ASSERT_EQ(records.size(), c.requests);
        if (!c.cookie) continue;
        const json& r = records[0];
        EXPECT_EQ(r["endpoint"], "applilog");
        EXPECT_EQ(r["method"], "POST");
        EXPECT_EQ(r["scheme"], "https");
        // The base URL's game folder is not part of the app log address.
        EXPECT_EQ(r["path"], "/api/escape/appli_log.php");
        // The Base64 cookie arrives exactly as stored ("+" and "/" included).
        EXPECT_EQ(
            r["form"],
            (json{{"hash", COOKIE}, {"os", "android"}, {"aid", APP_ID}, {"clearstage", "3"}}));
    }
    // Covers both rounds, as the log is not cleared between them.
    EXPECT_FALSE(Logged(COOKIE)) << AllLogged();
}

// Of the six values only the text and the int arrive. 1.5f, true, 2.5 and the 64-bit 9 are left
// out without failing the request, so the form holds the three identity fields plus name and
// stage.
TEST_F(RequestLayer, PostSendsTextsAndIntegersAndDropsEveryOtherValueType) {
    ASSERT_TRUE(Prefs::Set(PrefKeys::COOKIE, COOKIE));
    std::vector<PostData> data = {PostData("name", "a b&c+d"), PostData("float", 1.5f),
                                  PostData("stage", 7),        PostData("flag", true),
                                  PostData("double", 2.5),     PostData("long", std::int64_t{9})};
    ASSERT_TRUE(Run(DataTransmission::IPostRequest(DataTransmission::AppliLogURL(), data)));
    json records = Server().Requests("applilog");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["form"], (json{{"hash", COOKIE},
                                        {"os", "android"},
                                        {"aid", APP_ID},
                                        {"name", "a b&c+d"},
                                        {"stage", "7"}}));
}

TEST_F(RequestLayer, GetCarriesIdentityFirstEncodesValuesAndMasksTheCookieInTheLog) {
    ASSERT_TRUE(Prefs::Set(PrefKeys::COOKIE, COOKIE));
    const std::string url = https_root + "api/escape/counter.php";
    ASSERT_TRUE(
        Run(DataTransmission::IGetRequest(url, {GetData("stage", 3), GetData("word", "x+y &z")})));
    // An empty parameter list still sends the identity fields.
    ASSERT_TRUE(Run(DataTransmission::IGetRequest(url, {})));

    json records = Server().Requests("counter");
    ASSERT_EQ(records.size(), 2u);
    // A json object compares without regard to order, so this proves the names and decoded values
    // but not which came first; the raw target below shows that hash leads.
    EXPECT_EQ(records[0]["query"], (json{{"hash", COOKIE},
                                         {"os", "android"},
                                         {"aid", APP_ID},
                                         {"stage", "3"},
                                         {"word", "x+y &z"}}));
    EXPECT_TRUE(std::string(records[0]["target"]).starts_with("/api/escape/counter.php?hash="));
    EXPECT_EQ(records[1]["query"], (json{{"hash", COOKIE}, {"os", "android"}, {"aid", APP_ID}}));

    // The logged address keeps the encoded form of the other values: in "x+y &z" the plus becomes
    // %2B, the space %20 and the ampersand %26.
    EXPECT_TRUE(Logged("DataTransmission-->IGetRequest：" + url +
                       "?hash=" + DataTransmission::MASKED_HASH +
                       "&os=android&aid=7&stage=3&word=x%2By%20%26z"))
        << AllLogged();
    EXPECT_FALSE(Logged(COOKIE));
    // The address carries the cookie percent-encoded, so looking for the raw text alone would miss
    // a leak in that form.
    EXPECT_FALSE(Logged(platform::WebClient::Escape(COOKIE)));
}

TEST_F(RequestLayer, WithoutAnAppIdNothingIsSent) {
    ASSERT_TRUE(Prefs::Set(PrefKeys::COOKIE, COOKIE));
    // An empty id counts as none. The cookie is stored, so the id is the only thing that can hold
    // the requests back.
    platform::Config::App().Set("server.app_id", "");
    ASSERT_TRUE(Run(DataTransmission::LogToServer({PostData("clearstage", 1)})));
    ASSERT_TRUE(Run(DataTransmission::IGetRequest(https_root + "api/escape/counter.php", {})));
    platform::Config::App().Set("server.app_id", APP_ID);
    EXPECT_TRUE(Server().Requests().empty());
    int warnings = 0;
    // Adds 1 for each line that is exactly this text; the POST and the GET each log it once, which
    // makes 2.
    for (auto& [level, line] : logged) warnings += line == "aid None!!!";
    EXPECT_EQ(warnings, 2);
}

// Steps the game clock to just before and just after the limit while the server holds its answer
// back, so only the time-out can end the routine.
TEST_F(RequestLayer, AnAnswerLaterThanFiveSecondsOfGameTimeTimesOutWithoutCallbacks) {
    ASSERT_TRUE(Prefs::Set(PrefKeys::COOKIE, COOKIE));
    ASSERT_TRUE(Server().SetFault("applilog", "slow", "&value=8000"));
    int success = 0, errors = 0;
    DataTransmission::SuccessAction = [&] { ++success; };
    DataTransmission::ErrAction = [&] { ++errors; };
    // Game time runs twice as fast as frame time: the watcher must follow the game's clock.
    engine->SetTimeScale(2.0);
    // Taken before the routine starts, so both checks below measure from the same point.
    const double start = engine->Time().time;
    // Started directly and not through Run, which would return only once the routine had ended;
    // the handle allows a look at it halfway.
    platform::RoutineHandle h =
        engine->Routines().Start(this, DataTransmission::LogToServer({PostData("clearstage", 2)}));
    // Wait (in real time) until the server holds the request, so the clock below is all that
    // is left between it and the answer.
    ASSERT_TRUE(RunUntil([&] { return !Server().Requests("applilog").empty(); }, 2s));
    // Runs only what is missing up to 4.9 s. If waiting for the server took 0.4 s of game time,
    // 4.5 s are left.
    FastSeconds(start + 4.9 - engine->Time().time);
    EXPECT_TRUE(h.IsRunning()) << "ended before 5 s of game time";
    EXPECT_FALSE(DataTransmission::IsTimeout);
    // Brings the total to about 5.1 s of game time. At time scale 2 that is only some 2.55 s of
    // frame time, so a watcher adding up unscaled frames would still be waiting.
    FastSeconds(0.2);
    EXPECT_FALSE(h.IsRunning()) << "still waiting after 5 s of game time";
    EXPECT_TRUE(DataTransmission::IsTimeout);
    // A time-out is reported through IsTimeout alone; neither callback runs.
    EXPECT_EQ(success, 0);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(platform::WebClient::App().PendingCount(), 0u) << "the request was not released";
}

TEST_F(RequestLayer, CallbacksFollowTheOutcome) {
    ASSERT_TRUE(Prefs::Set(PrefKeys::COOKIE, COOKIE));
    struct Case {
        const char* fault;  // nullptr: the server answers normally
        int success, errors;
        bool warned;
    };
    for (Case c : {Case{nullptr, 1, 0, false}, Case{"error", 0, 1, true}}) {
        SCOPED_TRACE(c.fault ? c.fault : "answer");
        ASSERT_TRUE(Server().Reset());
        if (c.fault) {
            // The value is the HTTP status the server answers with, which the warning below has to
            // contain.
            ASSERT_TRUE(Server().SetFault("applilog", c.fault, "&value=503"));
        }
        // The fixture collects lines for the whole test, so without this a warning from an earlier
        // case would count for a later one.
        logged.clear();
        int success = 0, errors = 0;
        // Set again in each round because the lambdas refer to counters that live for one round
        // only.
        DataTransmission::SuccessAction = [&] { ++success; };
        DataTransmission::ErrAction = [&] { ++errors; };
        ASSERT_TRUE(Run(DataTransmission::LogToServer({PostData("clearstage", 4)})));
        EXPECT_EQ(success, c.success);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(Logged("DataTransmission-->IPostRequest Warning!!!\nHTTP/1.1 503"), c.warned)
            << AllLogged();
        // An HTTP error is an answer, so it must not be reported as a time-out.
        EXPECT_FALSE(DataTransmission::IsTimeout);
    }
}

// The folder is cut only as the whole last path segment, with any number of slashes after it.
// "/a/quillon/" becomes "/a/", while "/quillonx/" and a host that is itself called quillon stay as
// they are.
TEST(RequestLayerAddress, AppLogGoesToTheRootAboveTheGameFolder) {
    struct Case {
        const char* base;
        const char* root;
    };
    const Case cases[] = {
        {"https://host/quillon/", "https://host/"},
        {"https://host/quillon//", "https://host/"},
        {"https://quillon.example.com/quillon/", "https://quillon.example.com/"},
        {"https://host/a/quillon/", "https://host/a/"},
        {"https://host/quillonx/", "https://host/quillonx/"},
        {"https://quillon/", "https://quillon/"},
        {"http://host:8931/", "http://host:8931/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DataTransmission::ServerRoot(c.base, "quillon"), c.root) << c.base;
    }
}

// ToString gives a piece ready to append to a query, with a leading "&" and the value
// percent-encoded; Value gives the text alone.
TEST(RequestLayerAddress, GetDataTextFormAndEscaping) {
    EXPECT_EQ(GetData("stage", 3).ToString(), "&stage=3");
    EXPECT_EQ(GetData("rate", 0.25).ToString(), "&rate=0.25");
    EXPECT_EQ(GetData("on", true).Value(), "true");
    EXPECT_EQ(GetData("k", "a+b=c&d").ToString(), "&k=a%2Bb%3Dc%26d");
    // The setters replace key and value, and the new value may be of another type: an int 1
    // becomes the float 2.5.
    GetData d("a", 1);
    d.EditorSetKey("b");
    d.EditorSetValue(2.5f);
    EXPECT_EQ(d.ToString(), "&b=2.5");
}

// The member check as a scene component.
class MemberCheck : public NetFixture {
protected:
    // Builds a scene with one node, Check, whose component posts to the server's plain http
    // address. The node's name must match the one Load searches for.
    std::string Scene(bool automatic, bool transmission) const {
        return "node Check { DataTransmission auto=" + std::string(automatic ? "true" : "false") +
               " transmission=" + (transmission ? "true" : "false") + " member_check_url=\"" +
               http_root + "api/escape/member_check.php\" }";
    }
    // Uses EXPECT because GoogleTest's fatal assertions work only in functions returning void. It
    // returns null when the node or component is absent, so callers check the result.
    DataTransmission* Load(const std::string& text) {
        std::vector<platform::SceneError> errors;
        EXPECT_TRUE(engine->LoadSceneFromText("Member", text, false, &errors));
        platform::GameObject* o = engine->Find("Check");
        return o ? o->GetComponent<DataTransmission>() : nullptr;
    }
};

TEST_F(MemberCheck, RunsWhenItsSceneStartsOnlyWithAutoAndSendsOnlyWithTransmission) {
    struct Case {
        bool automatic, transmission;
        size_t requests;
    };
    // Each flag is switched off once with the other on, which shows that neither is enough by
    // itself.
    for (Case c : {Case{false, true, 0}, Case{true, false, 0}, Case{true, true, 1}}) {
        SCOPED_TRACE(testing::Message()
                     << "auto " << c.automatic << " transmission " << c.transmission);
        ASSERT_TRUE(Server().Reset());
        ASSERT_NE(Load(Scene(c.automatic, c.transmission)), nullptr);
        // For a case that expects no request this waits the full second to show that none arrives;
        // otherwise it returns as soon as the server has recorded one.
        ASSERT_TRUE(RunUntil([&] { return !Server().Requests("member").empty(); }, 1s) ==
                    (c.requests > 0));
        // A hidden indicator means the check has finished, so its request cannot run on into the
        // next case.
        ASSERT_TRUE(RunUntil([] { return !platform::BusyIndicator::IsShown(); }, 5s));
        json records = Server().Requests("member");
        ASSERT_EQ(records.size(), c.requests);
        if (c.requests) {
            // The whole query-like text travels as the value of the single form field d, unlike
            // the form variant below, which posts separate fields.
            EXPECT_EQ(records[0]["form"],
                      (json{{"d", "myHash=000000000000&os=android&version=100"}}));
        }
    }
}

TEST_F(MemberCheck, FormVariantPostsTheHashAndOs) {
    // With auto off the scene's start sends nothing, so the single record below comes from the
    // direct call.
    DataTransmission* check = Load(Scene(false, true));
    ASSERT_NE(check, nullptr);
    check->_PlayerDataTransmissionToForm();
    // Checked before any frame has run: the call itself must show the indicator, or the wait below
    // would end at once.
    EXPECT_TRUE(platform::BusyIndicator::IsShown());
    ASSERT_TRUE(RunUntil([] { return !platform::BusyIndicator::IsShown(); }));
    json records = Server().Requests("member");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["form"], (json{{"myHash", "000000000000"}, {"os", "android"}}));
    EXPECT_TRUE(Logged("成功 : OK")) << AllLogged();
}

}  // namespace net_test
