// Sharing and review against the development server: the share-text request and the post page
// it opens with the server's text escaped into it, the plain share call, the review prompt that
// stores "ReviewFin" once, the problem-report mail, and the addresses that are never opened.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/core/Settings.h"
#include "share/Review.h"
#include "share/ShareFixture.h"
#include "share/Social.h"
#include "share/qorSns.h"
#include "storage/Prefs.h"

namespace {

using namespace std::chrono_literals;
using share::Review;
using share::Social;
using storage::PrefKeys;
using storage::Prefs;
using Args = std::vector<std::string>;

// The three components share one object, so a single lookup by name reaches each of them.
constexpr const char* SCENE = R"(
node Share {
    Social
    Review
    qorSns
}
)";

class SocialReviewTest : public share_test::ShareFixture {
protected:
    // The base goes first: it creates the engine that Load() needs and points the settings at the
    // development server. Load() runs no test frames of its own account here, so a test can still
    // change settings before the first Frames().
    void SetUp() override {
        ShareFixture::SetUp();
        Load(SCENE);
        social = engine->Find("Share")->GetComponent<Social>();
        review = engine->Find("Share")->GetComponent<Review>();
        ASSERT_NE(social, nullptr);
        ASSERT_NE(review, nullptr);
    }
    // Runs until the share requests are answered and the routines have taken the answers.
    void Settle() {
        // The count covers the app's whole web client, so any other request under way would hold
        // this up too. The frames after it are needed because an answered request still has to be
        // picked up by the routine waiting on it.
        ASSERT_TRUE(RunUntil([] { return platform::WebClient::App().PendingCount() == 0; }));
        Frames(3);
    }

    // Both belong to the loaded scene and are fetched anew for each test.
    Social* social = nullptr;
    Review* review = nullptr;
};

// target is the post page with {0} where the server's text goes; opened is the complete address
// expected from it, compared character by character.
struct ShareCase {
    const char* name;
    bool line;  // LINE(field), else Twitter(field)
    int field;
    const char* target;  // the post page setting
    const char* opened;
};

class SharePostTest : public SocialReviewTest, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(SharePostTest, TheServersTextIsEscapedIntoThePostPage) {
    const ShareCase& c = GetParam();
    // Set before the press, so that the address is in place when the answer comes back and the
    // page is opened.
    platform::Config::App().Set(c.line ? Social::LINE_TARGET : Social::TWITTER_TARGET, c.target);
    if (c.line)
        social->LINE(c.field);
    else
        social->Twitter(c.field);
    Settle();
    auto requests = Server().Requests("share");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "POST");
    EXPECT_EQ(requests[0]["path"], "/quillon/share/str.php");
    // The whole form is compared, so an additional field fails the test as much as a missing one.
    // The number travels as text: field 2 is sent as "2".
    EXPECT_EQ(requests[0]["form"], (nlohmann::json{{"type", c.line ? "line" : "twitter"},
                                                   {"com", std::to_string(c.field)}}));
    EXPECT_EQ(browser.Arguments(), Args{c.opened});
}

// In the first case the "&" inside the text becomes %26, while the one before "via" belongs to the
// page's address and stays bare, so it still starts a second parameter. In the second case the
// line break becomes %0A and the text follows the "?" without a parameter name.
INSTANTIATE_TEST_SUITE_P(
    Targets, SharePostTest,
    ::testing::Values(
        // Spaces, commas, "&", "!" and "#" of the answer stay inside the text parameter.
        ShareCase{"PostWithAnAmpersand", false, 2, "https://post.test/intent?text={0}&via=quillon",
                  "https://post.test/intent?text=Seven%20rooms%2C%20one%20way%20out.%20I%20made%"
                  "20it%20through%20Quillon%20%26%20its%20last%20door%21%20%23Quillon%20%"
                  "23EscapeGame&via=quillon"},
        ShareCase{"MessageWithALineBreak", true, 1, "https://message.test/msg/text/?{0}",
                  "https://message.test/msg/text/"
                  "?I%20escaped%20the%20first%20room%20of%20Quillon%21%0ATry%20it%20too."}),
    [](const auto& info) { return std::string(info.param.name); });

// This call differs from Twitter() and LINE() in its form, which has no type, and in its result,
// which goes to the log and not to the browser.
TEST_F(SocialReviewTest, ThePlainShareCallPostsOnlyItsNumberAndOpensNothing) {
    social->type = share::SNSType::All;
    social->field = 5;
    social->OnSNS();
    EXPECT_TRUE(engine->Audio().IsPlaying("btn"));
    Settle();
    auto requests = Server().Requests("share");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["form"], (nlohmann::json{{"com", "5"}}));
    int body = LoggedIndex("Quillon - a point-and-tap escape game.");
    // LoggedIndex() gives -1 for a line that is not there; stopping here keeps the next check from
    // comparing with place 0.
    ASSERT_GE(body, 0);
    EXPECT_EQ(LoggedIndex("Share"), body + 1);
    // An empty list proves something only after some time, so the recorder is given 300 ms in
    // which a wrongly started browser could report.
    EXPECT_TRUE(browser.Arguments(300ms).empty());
}

TEST_F(SocialReviewTest, AFailedShareRequestIsLoggedAndOpensNothing) {
    platform::Config::App().Set(Social::TWITTER_TARGET, "https://post.test/intent?text={0}");
    // Only the first request fails, which lets the second press below show that a failure leaves
    // the component ready for use.
    ASSERT_TRUE(Server().SetFault("share", "error", "&times=1"));
    social->Twitter(1);
    Settle();
    EXPECT_TRUE(Logged("the share text did not come"));
    EXPECT_TRUE(browser.Arguments(300ms).empty());
    // The button can be pressed again.
    social->Twitter(1);
    Settle();
    EXPECT_EQ(browser.Arguments().size(), 1u);
}

TEST_F(SocialReviewTest, APostPageThatIsNotAWebPageIsNotOpened) {
    platform::Config::App().Set(Social::TWITTER_TARGET, "file:///tmp/post?{0}");
    social->Twitter(1);
    Settle();
    // The request is still made: the address is judged when the page is to be opened, after the
    // server has answered.
    EXPECT_EQ(Server().Requests("share").size(), 1u);
    EXPECT_TRUE(browser.Arguments(300ms).empty());
}

TEST_F(SocialReviewTest, TheMakersPagesOpenOnlyAsWebPages) {
    auto& config = platform::Config::App();
    config.Set(Social::TWITTER_URL, "https://maker.test/social");
    social->type = share::SNSType::Twitter;
    social->OnSNS();
    EXPECT_EQ(browser.Arguments(), Args{"https://maker.test/social"});
    // Forgets the first address, so that the empty list at the end speaks only for the two refused
    // ones.
    browser.Reset();
    config.Set(Social::LINE_URL, "javascript:alert(1)");
    // Two ways lead to this address, the component's own call and the share button with
    // LINE_FRIENDS, and both must refuse it.
    engine->Find("Share")->GetComponent<share::qorSns>()->line_open();
    social->type = share::SNSType::LINE_FRIENDS;
    social->OnSNS();
    EXPECT_TRUE(browser.Arguments(300ms).empty());
}

// Counts the store's writes of a key with a trigger on its table, from a connection of its own.
int StoreWrites(const std::string& key) {
    sqlite3* db = nullptr;
    // Stays at -1 when the file cannot be opened or the query fails, so that trouble is not read
    // as "no writes".
    int count = -1;
    if (sqlite3_open(platform::Settings::AppPath().c_str(), &db) == SQLITE_OK) {
        const std::string sql = "SELECT count(*) FROM test_writes WHERE key = '" + key + "'";
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            count = sqlite3_column_int(stmt, 0);
        // The statement must be finalized before the connection closes, or SQLite refuses to close
        // it. Both calls accept a null pointer, so the failure paths need no branch of their own.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return count;
}

// The triggers are kept in the database file, so they also fire for the app's own connection. An
// update is counted even when the value stays the same, which is how a needless second write would
// show.
bool CountStoreWrites() {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(platform::Settings::AppPath().c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db,
                           "CREATE TABLE test_writes (key TEXT);"
                           "CREATE TRIGGER test_inserts AFTER INSERT ON settings BEGIN "
                           "INSERT INTO test_writes VALUES (new.key); END;"
                           "CREATE TRIGGER test_updates AFTER UPDATE ON settings BEGIN "
                           "INSERT INTO test_writes VALUES (new.key); END;",
                           nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

TEST_F(SocialReviewTest, TheReviewOpensTheStoreEveryTimeAndStoresReviewFinOnce) {
    platform::Config::App().Set(Review::STORE_URL, "https://store.test/app?id=quillon");
    Frames();  // the review takes its addresses when its scene starts
    // A first write of another key makes sure the store and its settings table exist before
    // triggers are put on them; it happens before counting starts.
    ASSERT_TRUE(platform::Settings::App().SetInt("test_store_open", 1));
    ASSERT_TRUE(CountStoreWrites());
    for (int press = 1; press <= 3; ++press) {
        browser.Reset();
        review->PreReview();
        EXPECT_EQ(browser.Arguments(), Args{"https://store.test/app?id=quillon"}) << press;
        EXPECT_EQ(Prefs::Get(PrefKeys::REVIEW_FIN), 1);
    }
    // Three presses, three openings, one write: the key is written only while it is not yet set.
    EXPECT_EQ(StoreWrites("ReviewFin"), 1);
    browser.Reset();
    // The other way to the store page opens the same address but leaves the key alone.
    review->PrePelto();
    EXPECT_EQ(browser.Arguments(), Args{"https://store.test/app?id=quillon"});
    EXPECT_EQ(StoreWrites("ReviewFin"), 1);
}

TEST_F(SocialReviewTest, TheProblemReportMailsTheSupportWithItsSubject) {
    // The subject runs straight from the escaped title into the version tag.
    EXPECT_EQ(Review::ReportSubject(),
              "%E8%84%B1%E5%87%BA%E3%82%B2%E3%83%BC%E3%83%A0%20Quillon%EF%BC%9A%E4%B8%8D%E5%85%"
              "B7%E5%90%88%E5%A0%B1%E5%91%8Averandroid_100");
    // The placeholder before the first frame; the configured address replaces it only when the
    // component starts.
    EXPECT_EQ(review->email, "None");
    platform::Config::App().Set(Review::MAIL_ADDRESS, "help@maker.test");
    Frames();
    EXPECT_EQ(review->email, "help@maker.test");
    review->PreReport();
    // The subject is already escaped and goes into the link as it is; escaping it again would turn
    // each "%" into "%25".
    EXPECT_EQ(browser.Arguments(),
              Args{"mailto:help@maker.test?subject=" + Review::ReportSubject()});
}

TEST_F(SocialReviewTest, ASupportAddressWithAQueryOfItsOwnGetsNoMail) {
    // Put in front of "?subject=", this address would bring a query of its own into the mail link,
    // so it is refused as a whole and not cut at the "?".
    platform::Config::App().Set(Review::MAIL_ADDRESS, "help@maker.test?cc=else@where.test");
    Frames();
    review->PreReport();
    EXPECT_TRUE(browser.Arguments(300ms).empty());
    EXPECT_TRUE(Logged("is not a plain mail address"));
}

}  // namespace
