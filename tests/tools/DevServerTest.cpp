// escape-devserver as the game's tests use it (support/DevServer.h): the built binary started on
// free ports with a temporary record file and a certificate made by scripts/make-dev-cert.sh,
// spoken to over real loopback http and https (httplib's client, trusting only the generated CA).
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/DevServer.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_support::DevServer;
using testing_support::DevServerOptions;

// One server process serves the whole suite, and SetUp resets it before each test, so every test
// starts with no recorded requests, no faults and the default init record. A test sets up faults
// through server_, sends requests with Http() or Https(), then reads back what the server noted
// with Requests(). The exact counts and positions the tests expect hold only while one test at a
// time uses the server.
class DevServerTest : public ::testing::Test {
protected:
    // A failed start is not reported here: SetUp checks Ok() and shows the error. The record
    // option provides the file that is later read through RecordFile().
    static void SetUpTestSuite() {
        server_ = std::make_unique<DevServer>(DevServerOptions{.https = true, .record = true});
    }

    // Nothing is signalled when the server never started. Comparing with an optional that holds 0
    // makes an empty result fail just as a non-zero exit status does. The port file is looked for
    // only after the exit has been waited for, and before reset() destroys the object that knows
    // its path.
    static void TearDownTestSuite() {
        if (server_->Ok()) {
            EXPECT_EQ(server_->Signal(SIGINT, 5s), std::optional<int>(0)) << server_->Log();
            EXPECT_FALSE(fs::exists(server_->PortFile())) << "the port file outlives the server";
        }
        server_.reset();
    }

    // A fatal failure here makes GoogleTest skip the test body, so the tests need not check again
    // that the server runs.
    void SetUp() override {
        ASSERT_TRUE(server_->Ok()) << server_->Error();
        ASSERT_TRUE(server_->Reset());
    }

    // Serves both for the game's endpoints over plain http and for the /_dev paths that steer the
    // server.
    static httplib::Client Http() { return server_->Control(); }

    static std::unique_ptr<httplib::SSLClient> Https() {
        auto cli = std::make_unique<httplib::SSLClient>("127.0.0.1", server_->HttpsPort());
        cli->set_ca_cert_path(server_->CaFile().c_str());
        cli->enable_server_certificate_verification(true);
        cli->set_connection_timeout(2s);
        cli->set_read_timeout(5s);
        return cli;
    }

    // An empty endpoint returns the records of all endpoints, in the order the requests came.
    static json Requests(const std::string& endpoint = "") { return server_->Requests(endpoint); }

    // Static because GoogleTest builds a new fixture object for each test, while the process has
    // to outlive them all.
    static inline std::unique_ptr<DevServer> server_;
};

// The two literals join into one path ending in lang=Japanese.
// InitRecordOverHttpsTrustingOnlyTheDevCa compares the recorded query with these parameters, so a
// change here needs the same change there.
constexpr const char* kInitPath =
    "/app/velmo/init.php?installsend=1&os=android&version=1.0.0&bundle=com.quillon.escape&lang="
    "Japanese";
// Members are looked up by exactly these spellings, "secound" included; a corrected spelling would
// no longer match the record.
const char* const kInitMembers[] = {"apply",
                                    "attribution",
                                    "jisha_webview",
                                    "pause_limit_secound",
                                    "menu_limit_secound",
                                    "menu_limit_count",
                                    "ads_kidou"};

TEST_F(DevServerTest, InitRecordOverHttpsTrustingOnlyTheDevCa) {
    auto res = Https()->Get(kInitPath);
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    ASSERT_EQ(res->status, 200);
    json record = json::parse(res->body);
    ASSERT_TRUE(record.is_object());
    for (const char* member : kInitMembers) {
        // Checked before the subscript below, which on a non-const json object would insert a null
        // for a missing name and so blur the message.
        ASSERT_TRUE(record.contains(member)) << member;
        EXPECT_TRUE(record[member].is_string()) << member << " must be a text";
    }

    // Exactly one record, since SetUp cleared those of earlier tests. The appname expected below
    // is the path segment between /app/ and /init.php.
    json requests = Requests("init");
    ASSERT_EQ(requests.size(), 1u);
    const json& r = requests[0];
    EXPECT_EQ(r["scheme"], "https");
    EXPECT_EQ(r["method"], "GET");
    EXPECT_EQ(r["appname"], "velmo");
    // Objects compare without regard to member order, but a parameter too many or too few fails.
    // The outer parentheses keep the preprocessor from splitting the macro argument at the commas
    // inside the braces.
    EXPECT_EQ(r["query"], (json{{"installsend", "1"},
                                {"os", "android"},
                                {"version", "1.0.0"},
                                {"bundle", "com.quillon.escape"},
                                {"lang", "Japanese"}}));
    EXPECT_EQ(r["status"], 200);
}

// The client gives up during the TLS handshake, before it sends any HTTP, so besides the
// verification error the server must have no request on record.
TEST_F(DevServerTest, HttpsIsRefusedByAClientThatDoesNotTrustTheDevCa) {
    httplib::SSLClient cli("127.0.0.1", server_->HttpsPort());  // the system's CAs only
    cli.enable_server_certificate_verification(true);
    cli.set_connection_timeout(2s);
    auto res = cli.Get(kInitPath);
    EXPECT_FALSE(res);
    EXPECT_EQ(res.error(), httplib::Error::SSLServerVerification);
    EXPECT_TRUE(Requests().empty());
}

// The kept lines of a questionnaire definition as the game reads them.
std::vector<std::string> QuestionnaireLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // A line of blanks only becomes "" and is dropped by the length test below.
        size_t b = line.find_first_not_of(" \t");
        line = b == std::string::npos ? "" : line.substr(b);
        // getline removes the line feed but leaves the carriage return of a CRLF ending, so that
        // is trimmed here along with trailing commas and blanks: "  アンケート/オン,\r" ends up as
        // "アンケート/オン".
        while (!line.empty() && std::string("\r\n ,\t").find(line.back()) != std::string::npos)
            line.pop_back();
        // A "//" anywhere drops the whole line, not just what follows it, so a line holding a web
        // address goes too. The length counts bytes: a lone ASCII character is dropped, while a
        // single Japanese one takes three bytes in UTF-8 and stays.
        if (line.find("//") != std::string::npos || line.size() < 2) continue;
        out.push_back(line);
    }
    return out;
}

// Searching backwards from position 0 can match only at the very start, so the rest of the string
// is never scanned. An empty prefix matches every string.
bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}

// The requests run one after another, and the end of the test compares the whole recorded sequence
// of endpoints. A request added, removed or moved here needs the same change in `expected`.
TEST_F(DevServerTest, EveryEndpointAnswersInTheFormatTheGameReads) {
    auto http = Http();
    auto https = Https();

    auto init = http.Get("/app/another_app/init.php?installsend=9");  // any APPNAME, plain http
    ASSERT_TRUE(init);
    EXPECT_EQ(init->status, 200);
    EXPECT_TRUE(json::parse(init->body).is_object());

    auto page = https->Get("/app/qorads.php?appid=com.quillon.escape&version=1.0.0&os=Android");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_TRUE(StartsWith(page->get_header_value("Content-Type"), "application/json"));
    const json cards = json::parse(page->body);
    ASSERT_TRUE(cards["games"].is_array());
    for (const json& game : cards["games"]) {
        EXPECT_TRUE(game["title"].is_string());
        EXPECT_TRUE(game["picture"].is_string());
        EXPECT_TRUE(StartsWith(game["link"].get<std::string>(), "https://"));
    }
    EXPECT_EQ(cards["asked_by"]["appid"], "com.quillon.escape");
    // The request's values stay values: a quote in one cannot end its string.
    auto odd = https->Get("/app/qorads.php?appid=a%22%7D%2C%22x&version=1&os=Android");
    ASSERT_TRUE(odd);
    // The value decodes to a"},"x, which pasted in raw would close both the string and the object
    // around it; parsing and getting it back whole shows that it was escaped.
    EXPECT_EQ(json::parse(odd->body)["asked_by"]["appid"], "a\"},\"x");

    auto settings = https->Get("/quillon/init_and.php?version=100");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->status, 200);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(settings->body.c_str())) << settings->body;
    // A path that selects nothing yields an empty text rather than a null pointer, so a missing
    // element shows up as a failed comparison. The top-level adenable and the one inside game are
    // separate settings, each checked.
    EXPECT_STREQ(doc.select_node("settings/adenable").node().text().get(), "adon");
    EXPECT_STREQ(doc.select_node("settings/game/adenable").node().text().get(), "adon");
    EXPECT_TRUE(doc.select_node("settings/actadrate"));
    EXPECT_TRUE(doc.select_node("settings/worldisad"));

    auto log = https->Post(
        "/api/escape/appli_log.php",
        httplib::Params{{"hash", "c"}, {"os", "android"}, {"aid", "1"}, {"clearstage", "3"}});
    ASSERT_TRUE(log);
    EXPECT_EQ(log->status, 200);

    auto version = https->Get("/quillon/json/adcheck.php?version=100&os=android");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->status, 200);
    // stoi stops at the first character that is not part of the number and stores how many it
    // consumed. A body of "12\n" would give 2 against a size of 3 and fail, so even a trailing
    // line break is refused.
    size_t used = 0;
    EXPECT_GE(std::stoi(version->body, &used), 0);
    EXPECT_EQ(used, version->body.size()) << "adcheck answers a bare decimal integer";

    auto list = https->Get("/quillon/json/jsoncheck.php?version=100&os=android");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, 200);
    std::vector<std::string> names;
    // The list is split at commas without trimming, so "a, b" would yield " b" and fail the blank
    // check below. Each name must then lead to a file that exists and parses as JSON.
    std::stringstream split(list->body);
    for (std::string name; std::getline(split, name, ',');) names.push_back(name);
    ASSERT_FALSE(names.empty());
    for (const auto& name : names) {
        EXPECT_EQ(name.find_first_of(" \r\n\t"), std::string::npos) << "untrimmed name " << name;
        auto file = https->Get(("/quillon/json/" + name + ".json").c_str());
        ASSERT_TRUE(file);
        EXPECT_EQ(file->status, 200) << name;
        EXPECT_TRUE(json::accept(file->body)) << name;
    }
    // A name that is not on the list answers 404 but still counts as a request to the json
    // endpoint, which is why `expected` below has one "json" more than there are names.
    auto missing = https->Get("/quillon/json/no_such_file.json");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);

    auto share =
        https->Post("/quillon/share/str.php", httplib::Params{{"type", "twitter"}, {"com", "1"}});
    ASSERT_TRUE(share);
    EXPECT_EQ(share->status, 200);
    EXPECT_FALSE(share->body.empty());
    // Without a type the endpoint must still answer with some text.
    auto plain_share = https->Post("/quillon/share/str.php", httplib::Params{{"com", "7"}});
    ASSERT_TRUE(plain_share);
    EXPECT_FALSE(plain_share->body.empty());

    auto questionnaire = http.Get("/enquete/questionnaire.txt");
    ASSERT_TRUE(questionnaire);
    EXPECT_EQ(questionnaire->status, 200);
    auto lines = QuestionnaireLines(questionnaire->body);
    // Fatal, because front() and back() below need a list that is not empty.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_TRUE(StartsWith(lines.front(), "タイトル/"));
    EXPECT_TRUE(StartsWith(lines.back(), "ラスト/"));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "アンケート/オン"), lines.end());

    auto counter = http.Get("/api/escape/counter.php?mode=login&key=20261223&count=1");
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->status, 200);
    auto member = http.Post("/api/escape/member_check.php", httplib::Params{{"d", "x"}});
    ASSERT_TRUE(member);
    EXPECT_EQ(member->status, 200);

    auto unknown = http.Get("/not/an/endpoint.php");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);

    // Built from the length of the served list: with two names, "json" is expected three times
    // running, twice for the listed files and once for the missing one. Unknown paths are recorded
    // too, under "unknown".
    std::vector<std::string> seen;
    for (const auto& r : Requests()) seen.push_back(r["endpoint"]);
    std::vector<std::string> expected = {"init",     "qorads",  "qorads",   "settings",
                                         "applilog", "adcheck", "jsoncheck"};
    for (size_t i = 0; i < names.size(); ++i) expected.push_back("json");
    for (const char* e :
         {"json", "share", "share", "questionnaire", "counter", "member", "unknown"})
        expected.push_back(e);
    EXPECT_EQ(seen, expected);
}

// Sends one form POST and one GET with extra headers, then compares three views of them: the list
// in memory, the record file and the list filtered by sequence number.
TEST_F(DevServerTest, RecordsEveryRequestWithItsParametersInMemoryAndInTheFile) {
    auto https = Https();
    auto log = https->Post(
        "/api/escape/appli_log.php",
        httplib::Params{
            {"hash", "c2FtcGxl"}, {"os", "android"}, {"aid", "42"}, {"clearstage", "3"}});
    ASSERT_TRUE(log);
    auto file = https->Get("/quillon/json/webviewdata.json", {{"Content-Type", "application/json"},
                                                              {"Accepted", "application/json"}});
    ASSERT_TRUE(file);

    json requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    const json& post = requests[0];
    EXPECT_EQ(post["endpoint"], "applilog");
    EXPECT_EQ(post["method"], "POST");
    EXPECT_EQ(post["path"], "/api/escape/appli_log.php");
    EXPECT_EQ(post["form"],
              (json{{"hash", "c2FtcGxl"}, {"os", "android"}, {"aid", "42"}, {"clearstage", "3"}}));
    EXPECT_TRUE(post["query"].empty());
    EXPECT_TRUE(StartsWith(post["headers"]["Content-Type"], "application/x-www-form-urlencoded"));
    EXPECT_EQ(post["remote_addr"], "127.0.0.1");
    EXPECT_FALSE(post["time"].get<std::string>().empty());
    const json& get = requests[1];
    EXPECT_EQ(get["endpoint"], "json");
    EXPECT_EQ(get["file"], "webviewdata");
    EXPECT_EQ(get["headers"]["Accepted"], "application/json");
    EXPECT_EQ(get["headers"]["Content-Type"], "application/json");
    // Sequence numbers grow with arrival; the lookup in the file and the since filter below both
    // rest on that.
    EXPECT_GT(get["seq"].get<int>(), post["seq"].get<int>());

    // The record file holds the same records, one JSON line each.
    std::map<int, json> in_file;
    std::ifstream in(server_->RecordFile());
    for (std::string line; std::getline(in, line);) {
        json r = json::parse(line);
        in_file[r["seq"].get<int>()] = r;
    }
    // Records are matched by sequence number, not by position, so other lines in the file do no
    // harm. One missing from the file reads as a null json and fails the comparison.
    for (const auto& r : requests) EXPECT_EQ(in_file[r["seq"].get<int>()], r);

    // The filter leaves out the number it is given: asked with the POST's own, it returns just the
    // GET after it.
    auto since = Http().Get(("/_dev/requests?since=" + post["seq"].dump()).c_str());
    ASSERT_TRUE(since);
    EXPECT_EQ(json::parse(since->body).size(), 1u);
}

TEST_F(DevServerTest, APercentEncodedPlusArrivesAsAPlus) {
    auto http = Http();
    http.set_url_encode(false);  // the bytes below go out as written
    auto res = http.Get("/app/velmo/init.php?installsend=1&bundle=com.quillon%2Bdev&lang=a+b");
    ASSERT_TRUE(res);
    // This overload sends the body exactly as written, so the server has to turn 1%2B2 into 1+2 by
    // itself.
    auto form = http.Post("/quillon/share/str.php", "type=line&com=1%2B2",
                          "application/x-www-form-urlencoded");
    ASSERT_TRUE(form);

    json requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["query"]["bundle"], "com.quillon+dev");
    EXPECT_EQ(requests[0]["query"]["lang"], "a b") << "an unescaped + reads as a space, as in PHP";
    // The target is kept undecoded beside the decoded query, so a test can tell what was really
    // sent.
    EXPECT_NE(requests[0]["target"].get<std::string>().find("bundle=com.quillon%2Bdev"),
              std::string::npos);
    EXPECT_EQ(requests[1]["form"]["com"], "1+2");
}

TEST_F(DevServerTest, TheAnswerRecorderKeepsEachAnswerDecodedUntilReset) {
    auto http = Http();
    // Holds the characters that form encoding must escape. Left raw, the & would end the answer at
    // "1,0" and start a parameter x, and the closing + would arrive as a space.
    const std::string typed = "1,0&x=1 & 100% 日本語+";
    auto ok = http.Post("/enquete/answer.php", httplib::Params{{"answer", typed}});
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    // With times=1 only the next answer is refused.
    ASSERT_TRUE(server_->SetFault("answer", "error", "&value=503&times=1"));
    auto refused = http.Post("/enquete/answer.php", httplib::Params{{"answer", "lost"}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);

    json answers = server_->Answers();
    ASSERT_EQ(answers.size(), 1u) << "an answer the server refused is not kept";
    EXPECT_EQ(answers[0]["answer"], typed);
    // The refused request is missing from the answers but still stands in the request log, hence
    // two here against one there.
    EXPECT_EQ(Requests("answer").size(), 2u);
    ASSERT_TRUE(server_->Reset());
    EXPECT_TRUE(server_->Answers().empty());
}

TEST_F(DevServerTest, ErrorFaultAnswersTheGivenStatus) {
    ASSERT_TRUE(server_->SetFault("settings", "error", "&value=503"));
    auto res = Https()->Get("/quillon/init_and.php?version=100");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503);
    ASSERT_TRUE(server_->SetFault("all", "error"));  // every other endpoint, default status
    auto other = Https()->Get("/quillon/json/adcheck.php?version=100&os=android");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 500);

    json requests = Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The record holds the status the fault produced, not the one the endpoint would have given.
    EXPECT_EQ(requests[0]["status"], 503);
    EXPECT_EQ(requests[0]["fault"], "error");
    EXPECT_EQ(requests[1]["status"], 500);
}

// The status stays 200 and only the body is missing, so a client that looks at the status alone
// takes this for a success.
TEST_F(DevServerTest, EmptyFaultAnswersNothing) {
    ASSERT_TRUE(server_->SetFault("init", "empty"));
    auto res = Https()->Get(kInitPath);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_TRUE(res->body.empty());
    EXPECT_EQ(Requests("init")[0]["fault"], "empty");
}

// The malformed body differs by endpoint, so that each parser meets something it refuses: broken
// JSON, XML that does not load, and a version without a digit. A value given with the fault
// replaces that body; it travels in a query, so custom%20body comes out as "custom body".
TEST_F(DevServerTest, MalformedFaultAnswersWhatTheParsersRefuse) {
    ASSERT_TRUE(server_->SetFault("init", "malformed"));
    ASSERT_TRUE(server_->SetFault("settings", "malformed"));
    ASSERT_TRUE(server_->SetFault("adcheck", "malformed"));
    ASSERT_TRUE(server_->SetFault("share", "malformed", "&value=custom%20body"));
    auto https = Https();

    auto init = https->Get(kInitPath);
    ASSERT_TRUE(init);
    EXPECT_EQ(init->status, 200);
    EXPECT_FALSE(init->body.empty());
    EXPECT_FALSE(json::accept(init->body));

    auto settings = https->Get("/quillon/init_and.php?version=100");
    ASSERT_TRUE(settings);
    pugi::xml_document doc;
    EXPECT_FALSE(doc.load_string(settings->body.c_str()));

    auto version = https->Get("/quillon/json/adcheck.php?version=100&os=android");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->body.find_first_of("0123456789"), std::string::npos);

    auto share =
        https->Post("/quillon/share/str.php", httplib::Params{{"type", "twitter"}, {"com", "1"}});
    ASSERT_TRUE(share);
    EXPECT_EQ(share->body, "custom body");
}

TEST_F(DevServerTest, SlowFaultDelaysTheAnswerAndIsRecordedOnArrival) {
    ASSERT_TRUE(server_->SetFault("init", "slow", "&value=400"));
    auto start = Clock::now();
    auto res = Https()->Get(kInitPath);
    auto elapsed = Clock::now() - start;
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_TRUE(json::parse(res->body).is_object())
        << "after the delay the answer is the normal one";
    // The lower bound shows that the delay took place. The upper one leaves room for the TLS
    // connection and a busy machine, yet stays under the client's 5 s read limit.
    EXPECT_GE(elapsed, 400ms);
    EXPECT_LT(elapsed, 3s);

    // A client that gives up first (the game's 5-second time-out, scaled down) still leaves a
    // record of the request.
    auto impatient = Http();
    // Shorter than the 400 ms delay, so the read fails while the server is still holding the
    // answer back.
    impatient.set_read_timeout(100ms);
    auto gave_up = impatient.Get(kInitPath);
    EXPECT_FALSE(gave_up);
    // Read as soon as the client has given up, normally well before its answer was due, so the
    // second record is there only if it is written on arrival.
    json requests = Requests("init");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1]["fault"], "slow");
    EXPECT_EQ(requests[1]["delay_ms"], 400);
}

// A fault with a count wears off by itself, as the 404 followed by a 200 shows; one without a
// count lasts until the mode "none" removes it.
TEST_F(DevServerTest, FaultsCountDownAndClear) {
    ASSERT_TRUE(server_->SetFault("adcheck", "error", "&value=404&times=1"));
    auto https = Https();
    const char* path = "/quillon/json/adcheck.php?version=100&os=android";
    EXPECT_EQ(https->Get(path)->status, 404);
    EXPECT_EQ(https->Get(path)->status, 200) << "a fault for one request is gone after it";

    ASSERT_TRUE(server_->SetFault("adcheck", "empty"));
    EXPECT_TRUE(https->Get(path)->body.empty());
    EXPECT_TRUE(https->Get(path)->body.empty());
    ASSERT_TRUE(server_->SetFault("adcheck", "none"));
    EXPECT_FALSE(https->Get(path)->body.empty());

    // The control path refuses, in turn, an unknown mode, an unknown endpoint, and an error fault
    // whose status, 200, is no error.
    auto http = Http();
    EXPECT_EQ(http.Post("/_dev/fault?endpoint=adcheck&mode=sideways", "", "text/plain")->status,
              400);
    EXPECT_EQ(http.Post("/_dev/fault?endpoint=nowhere&mode=error", "", "text/plain")->status, 400);
    EXPECT_EQ(http.Post("/_dev/fault?endpoint=init&mode=error&value=200", "", "text/plain")->status,
              400);
}

// The texts include "abc" and "5.5" to show that values come back as given. Only the JSON syntax
// is checked: the cut-off object further down gets a 400.
TEST_F(DevServerTest, InitRecordCanBeReplacedUntilReset) {
    json record = {{"apply", "1"},
                   {"attribution", "1"},
                   {"jisha_webview", "1"},
                   {"pause_limit_secound", "abc"},
                   {"menu_limit_secound", "5.5"},
                   {"menu_limit_count", "2"},
                   {"ads_kidou", "7"}};
    auto http = Http();
    auto set = http.Post("/_dev/init", record.dump(), "application/json");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->status, 200);
    // Set over http and read over https: both listeners serve the same record.
    EXPECT_EQ(json::parse(Https()->Get(kInitPath)->body), record);

    auto refused = http.Post("/_dev/init", "{\"apply\":", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);

    ASSERT_EQ(http.Post("/_dev/reset", "", "text/plain")->status, 200);
    // The default must differ from the "1" set above, or this could not tell a reset from a
    // leftover.
    EXPECT_EQ(json::parse(Https()->Get(kInitPath)->body)["apply"], "0");
}

TEST(DevServerProcessTest, RefusesToListenBeyondLoopback) {
    DevServer server;
    EXPECT_FALSE(server.StartWith({"--host", "0.0.0.0", "--http-port", "0", "--https-port", "0"}));
    EXPECT_EQ(server.WaitExit(5s), std::optional<int>(2));
    EXPECT_NE(server.Error().find("--allow-remote"), std::string::npos) << server.Error();
}

TEST(DevServerProcessTest, StopsCleanlyOnSigtermWhileAnAnswerIsDelayed) {
    DevServer server;
    ASSERT_TRUE(server.StartWith({"--http-port", "0", "--https-port", "0", "--quiet"}))
        << server.Error();
    ASSERT_TRUE(server.SetFault("init", "slow", "&value=60000"));
    // The port is copied into the lambda, so the thread never touches `server` while the main
    // thread is using it. From here to the join only EXPECT checks may be used: an ASSERT would
    // return early, and destroying a thread that was not joined ends the whole program.
    std::thread waiting([port = server.HttpPort()] {
        httplib::Client cli("127.0.0.1", port);
        cli.set_read_timeout(10s);
        cli.Get(kInitPath);
    });
    // Requests are recorded on arrival, so once this one shows up the server is inside its 60 s
    // delay and the signal meets a pending answer.
    for (auto until = Clock::now() + 5s; Clock::now() < until; std::this_thread::sleep_for(10ms)) {
        if (server.Requests("init").size() == 1) break;
    }
    auto start = Clock::now();
    EXPECT_EQ(server.Signal(SIGTERM, 5s), std::optional<int>(0)) << server.Log();
    EXPECT_LT(Clock::now() - start, 3s) << "a delayed answer must not hold up the shutdown";
    EXPECT_FALSE(fs::exists(server.PortFile()));
    // The client returns when the stopped server drops its connection, or at the latest when its
    // own 10 s read limit runs out.
    waiting.join();
}

}  // namespace
