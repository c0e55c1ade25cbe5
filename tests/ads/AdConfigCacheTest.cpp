// The ad configuration cache against the development server: working copies made from the
// packed files, downloads when the server's version is newer, copies changed by someone else
// replaced, and every kind of bad answer leaving the copies as they were.
#include <gtest/gtest.h>

#include <set>

#include "ads/AdDataUtility.h"
#include "ads/BannerTagData.h"
#include "ads/JsonCheck.h"
#include "ads/ServerFixture.h"
#include "ads/WebViewData.h"
#include "storage/PrefKeys.h"
#include "storage/Prefs.h"

namespace {

using namespace adcfg_test;
using ads::AdDataUtility;
using ads::JsonCheck;
using storage::PrefKeys;
using storage::Prefs;

// Expected texts are read from the source tree, so they follow when the packed or served files are
// edited.
const fs::path SOURCE = SourceDir();
// The same two names, in the same order, as the packed list gives; the single-failure test relies
// on webviewdata being fetched first.
const char* const NAMES[] = {"webviewdata", "bannertagdata"};

std::string Packed(const std::string& name) {
    return ReadWholeFile(SOURCE / "assets/packed/json" / (name + ".json"));
}
// What the development server hands out. It has to differ from the packed file of the same name,
// or the tests could not tell a download from a first copy.
std::string Served(const std::string& name) {
    return ReadWholeFile(SOURCE / "tools/devserver/content/json" / (name + ".json"));
}

// Each test plays one or more starts of the app against the shared server: ServerVersion() sets
// what is announced, NewRun() forgets what lives in memory, and Refresh() runs the cache update to
// its end.
class AdConfigCacheTest : public SuiteServerFixture<false> {
protected:
    void SetUp() override {
        SuiteServerFixture::SetUp();
        // A fatal failure in the base only leaves the base's SetUp, so it has to be asked for here
        // before server_ is used.
        if (HasFatalFailure()) return;
        PointAt(*server_);
        NewRun();
    }

    // What a fresh start of the app has: nothing announced, no names.
    void NewRun() {
        // These values are static and would otherwise carry over between runs in one process.
        // Preferences and cached files are left alone on purpose: they are what a second start of
        // the app finds.
        AdDataUtility::adcode_version = 0;
        JsonCheck::IsError = false;
        JsonCheck::StringShaping("");
    }

    void Refresh() {
        // Left true by the run before, so without this the wait below would end at once.
        AdDataUtility::IsDone = false;
        engine->Routines().Start(this, AdDataUtility::IDataDeserialize());
        ASSERT_TRUE(RunUntil([] { return AdDataUtility::IsDone; })) << "the refresh did not end";
    }

    fs::path Copy(const std::string& name) { return DataDir() / "cache" / (name + ".json"); }
    // The count adds up over the runs of a test: two files fetched in two runs give 4.
    size_t Downloads() { return server_->Requests("json").size(); }
    void ServerVersion(int v) {
        // The version request is answered with this text.
        ASSERT_TRUE(server_->SetContent("adcheck.txt", std::to_string(v)));
    }
};

TEST_F(AdConfigCacheTest, FirstRunCopiesThePackedFilesAndNeedsNoDownloadAtVersionZero) {
    // The stored version is 0 as well, so the server has nothing newer to offer.
    ServerVersion(0);
    Refresh();
    for (const char* name : NAMES) {
        EXPECT_EQ(ReadWholeFile(Copy(name)), Packed(name)) << name;
        // The modification time of the copy is recorded beside it. A later run compares the two to
        // find out whether something else has written the file.
        EXPECT_EQ(Prefs::Get(PrefKeys::JsonTime(name)), AdDataUtility::TimeStampText(Copy(name)));
    }
    EXPECT_EQ(Downloads(), 0u);
    EXPECT_EQ(Prefs::Get(PrefKeys::ADCODE_VERSION), 0);
    // Progress still reaches its end although the download phase had nothing to do.
    EXPECT_FLOAT_EQ(AdDataUtility::Progress, 1.0f);
}

TEST_F(AdConfigCacheTest, NewerServerVersionDownloadsEveryFileOnceAndTheNextRunNothing) {
    // Any version above the stored 0 would do; 3 shows that the announced number itself is stored,
    // not a count of updates.
    ServerVersion(3);
    Refresh();
    EXPECT_EQ(Prefs::Get(PrefKeys::ADCODE_VERSION), 3);
    EXPECT_EQ(Downloads(), 2u);
    for (const char* name : NAMES) {
        EXPECT_EQ(ReadWholeFile(Copy(name)), Served(name)) << name;
        // The download's own write counts as ours: the next run keeps the copy.
        EXPECT_EQ(Prefs::Get(PrefKeys::JsonTime(name)), AdDataUtility::TimeStampText(Copy(name)));
    }
    auto webview = AdDataUtility::FromJson<ads::WebViewData>("webviewdata");
    ASSERT_TRUE(webview);
    ASSERT_EQ(webview->BottomBanners().size(), 2u);  // the served file has two, the packed one
    EXPECT_EQ(webview->BottomBanners()[1].calltag, "result_bottom");

    // The second start finds version 3 both stored and announced, so the copies stay as they are.
    NewRun();
    Refresh();
    EXPECT_EQ(Downloads(), 2u) << "same version: nothing is downloaded again";
    for (const char* name : NAMES) EXPECT_EQ(ReadWholeFile(Copy(name)), Served(name)) << name;

    NewRun();
    ServerVersion(4);
    Refresh();
    // Two from the first run, none from the second and two from this one.
    EXPECT_EQ(Downloads(), 4u);
    EXPECT_EQ(Prefs::Get(PrefKeys::ADCODE_VERSION), 4);
}

TEST_F(AdConfigCacheTest, CopyChangedOutsideIsReplacedByThePackedOne) {
    // The copies must be the served files before the change, so that a packed replacement can be
    // told from them.
    ServerVersion(1);
    Refresh();
    ASSERT_EQ(ReadWholeFile(Copy("webviewdata")), Served("webviewdata"));

    WriteFile(Copy("webviewdata"), "{\"tampered\": true}");
    // The write could get the same time stamp as the download just before it, so the time is moved
    // explicitly. Moving it back also shows that any difference counts, not only a newer time.
    fs::last_write_time(Copy("webviewdata"),
                        fs::last_write_time(Copy("webviewdata")) - std::chrono::hours(1));
    NewRun();
    Refresh();
    // The packed text comes back, not the served one, because the stored version still equals the
    // server's.
    EXPECT_EQ(ReadWholeFile(Copy("webviewdata")), Packed("webviewdata"));
    EXPECT_EQ(ReadWholeFile(Copy("bannertagdata")), Served("bannertagdata"))
        << "untouched copy kept";
    EXPECT_EQ(Downloads(), 2u) << "a replaced copy alone does not force a download";

    // A missing copy does: it resets the stored version, so the server's version is new again.
    fs::remove(Copy("bannertagdata"));
    NewRun();
    Refresh();
    // Both files are fetched, not just the missing one, so webviewdata also goes from packed back
    // to served.
    EXPECT_EQ(Downloads(), 4u);
    for (const char* name : NAMES) EXPECT_EQ(ReadWholeFile(Copy(name)), Served(name)) << name;
}

TEST_F(AdConfigCacheTest, ProgressMovesHalfPerPhase) {
    // Runs one refresh and notes the progress whenever it differs from the last value seen;
    // repeated values are dropped, so the result does not depend on how many frames a phase takes.
    auto sample = [this] {
        std::vector<float> seen;
        AdDataUtility::IsDone = false;
        engine->Routines().Start(this, AdDataUtility::IDataDeserialize());
        RunUntil([&] {
            float rate = AdDataUtility::ProgressRate();
            if (seen.empty() || seen.back() != rate) seen.push_back(rate);
            return AdDataUtility::IsDone;
        });
        return seen;
    };
    // Until the list has arrived the value of the last run stands.
    AdDataUtility::Progress = 1.0f;
    ServerVersion(1);
    // The 100 is left from before. Then each phase is worth 50, shared by two files: 25 and 50 for
    // the working copies, 75 and 100 for the downloads.
    EXPECT_EQ(sample(), (std::vector<float>{100, 0, 25, 50, 75, 100}));
    NewRun();
    // With nothing to download the second phase is passed in one go, from 50 straight to 100.
    EXPECT_EQ(sample(), (std::vector<float>{100, 0, 25, 50, 100})) << "no download the second time";
}

// Each bad answer leaves the copies of a first run in place (or, when only the list fails, the
// packed list names the files to download); the refresh still ends.
struct Fault {
    // Also the last part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Which of the three requests goes wrong: jsoncheck for the list of names, adcheck for the
    // version, json for a file.
    const char* endpoint;
    const char* mode;
    // Further parameters of the fault, such as the status or the body to answer with; empty when
    // the mode needs none.
    const char* extra;
    int downloads;      // json requests of the faulty run
    bool list_refused;  // JsonCheck::IsError afterwards
    bool updated;       // the files were downloaded over the copies
};

class AdConfigFaultTest : public AdConfigCacheTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(AdConfigFaultTest, LeavesTheWorkingCopiesAsTheyWere) {
    const Fault& f = GetParam();
    // At version 0 the first run makes packed copies without a download, so Downloads() later
    // counts the faulty run alone.
    ServerVersion(0);
    Refresh();  // working copies from the packed files
    ServerVersion(2);
    // Set after the first refresh, which has to succeed, and after version 2 has made a download
    // due.
    ASSERT_TRUE(server_->SetFault(f.endpoint, f.mode, f.extra));
    NewRun();
    Refresh();
    EXPECT_EQ(JsonCheck::IsError, f.list_refused);
    EXPECT_EQ(Downloads(), static_cast<size_t>(f.downloads));
    for (const char* name : NAMES)
        EXPECT_EQ(ReadWholeFile(Copy(name)), f.updated ? Served(name) : Packed(name)) << name;
    // A set holds a file name once, so a sum of 2 means that both copies still exist under their
    // own names.
    std::set<fs::path> files;
    for (auto& e : fs::recursive_directory_iterator(DataDir())) files.insert(e.path().filename());
    EXPECT_EQ(files.count("webviewdata.json") + files.count("bannertagdata.json"), 2u);
}

// The three last columns go together by kind of failure. A failed list sets IsError but still lets
// both files through; a failed version check sends no json request; a bad file is requested,
// counted and then not kept.
INSTANTIATE_TEST_SUITE_P(
    Answers, AdConfigFaultTest,
    ::testing::Values(
        // The list fails: the packed list serves, the files still download.
        Fault{"ListError", "jsoncheck", "error", "", 2, true, true},
        Fault{"ListIsAnErrorPage", "jsoncheck", "malformed", "", 2, true, true},
        // Version check fails in any way: nothing is downloaded.
        Fault{"VersionError", "adcheck", "error", "", 0, false, false},
        Fault{"VersionNotANumber", "adcheck", "malformed", "", 0, false, false},
        Fault{"VersionEmpty", "adcheck", "empty", "", 0, false, false},
        // Files that are not JSON objects, or no file at all, do not replace the copies.
        Fault{"FileTruncated", "json", "malformed", "", 2, false, false},
        Fault{"FileNotAnObject", "json", "malformed", "&value=%5B1%2C2%5D", 2, false, false},
        Fault{"FileEmpty", "json", "empty", "", 2, false, false},
        // Objects that are not the configuration they would replace.
        Fault{"FileOfTheWrongShape", "json", "malformed",
              "&value=%7B%22tops%22%3A5%2C%22topbanners%22%3A5%7D", 2, false, false},
        Fault{"FileNestedTooDeep", "json", "malformed",
              "&value=%7B%22tops%22%3A%5B%5B%5B%5B%5B%5B%5B%5B%5B%5B%5B%5B%5B%5B%5B%5B%5B%5B%5B%5B%"
              "5D%5D%5D%5D%5D%5D%5D%5D%5D%5D%5D%5D%5D%5D%5D%5D%5D%5D%5D%5D%7D",
              2, false, false},
        Fault{"FileError", "json", "error", "&value=404", 2, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdConfigCacheTest, OneFailedDownloadKeepsItsCopyAndTheOthersGoOn) {
    ServerVersion(0);
    Refresh();
    ServerVersion(1);
    // The fault is used up by one request, so webviewdata fails and bannertagdata is answered
    // normally.
    ASSERT_TRUE(server_->SetFault("json", "error", "&value=500&times=1"));  // the first file only
    NewRun();
    Refresh();
    EXPECT_EQ(ReadWholeFile(Copy("webviewdata")), Packed("webviewdata"));
    EXPECT_EQ(ReadWholeFile(Copy("bannertagdata")), Served("bannertagdata"));
    // The version is stored although one file failed, so a later run at version 1 sees nothing
    // newer.
    EXPECT_EQ(Prefs::Get(PrefKeys::ADCODE_VERSION), 1) << "recorded before the download";
}

TEST_F(AdConfigCacheTest, ListThatIsNotNamesIsRefusedAndNothingLeavesTheCacheFolder) {
    // A server error page, and names that would point outside the cache folder.
    for (std::string body :
         {std::string("<br />\n<b>Warning</b>: in <b>/var/www/x.php</b>"),
          std::string("webviewdata,../../escape"), std::string("webviewdata,/tmp/evil")}) {
        SCOPED_TRACE(body);
        ASSERT_TRUE(server_->SetContent("jsoncheck.txt", body));
        NewRun();
        // Gives the list something to lose: the check below can then tell a kept list from an
        // emptied one.
        JsonCheck::StringShaping("webviewdata,bannertagdata");  // a good answer earlier
        engine->Routines().Start(this, JsonCheck::IRequestWWW());
        // Waits in two stages, for the request and then for the refusal, so a failure shows which
        // half did not happen.
        ASSERT_TRUE(RunUntil([] { return server_->Requests("jsoncheck").size() > 0; }));
        ASSERT_TRUE(RunUntil([&] { return JsonCheck::IsError; }, 200));
        // Two of the bodies start with a good name, yet the earlier list stands unchanged: an
        // answer is refused as a whole, not filtered name by name.
        EXPECT_EQ(JsonCheck::Data(), (std::vector<std::string>{"webviewdata", "bannertagdata"}));
        ASSERT_TRUE(server_->Reset());
    }
    // The whole refresh with such a list writes only the packed names, inside the cache.
    ASSERT_TRUE(server_->SetContent("jsoncheck.txt", "../../escape"));
    // A newer version makes the downloads run too, so their writes are covered as well as the
    // first copies.
    ServerVersion(1);
    NewRun();
    Refresh();
    std::vector<std::string> written;
    for (auto& e : fs::recursive_directory_iterator(DataDir()))
        if (e.is_regular_file() && e.path().extension() == ".json")
            written.push_back(fs::relative(e.path(), DataDir()).string());
    // Directory iteration has no fixed order, so the paths are sorted before they are compared.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written,
              (std::vector<std::string>{"cache/bannertagdata.json", "cache/webviewdata.json"}));
}

TEST_F(AdConfigCacheTest, AnswersOverTheSizeCapAreRefused) {
    ServerVersion(0);
    Refresh();
    // Lowered only after the first refresh, when the packed copies are already in place.
    platform::Config::App().Set("ads.json_max_bytes", "64");  // the served files are bigger
    ServerVersion(5);
    NewRun();
    Refresh();
    // The requests are still sent; the answers are what gets refused.
    EXPECT_EQ(Downloads(), 2u);
    for (const char* name : NAMES) EXPECT_EQ(ReadWholeFile(Copy(name)), Packed(name)) << name;
}

TEST(AdConfigNames, OnlyPlainNamesGetAWorkingCopy) {
    // A dot is accepted inside a name but not at its start, which rules out both ".." and hidden
    // files. Separators, spaces, control characters, percent signs and non-ASCII letters are
    // refused anywhere.
    struct Case {
        const char* name;
        bool plain;
    } cases[] = {{"webviewdata", true},
                 {"banner-tag_data.v2", true},
                 {"", false},
                 {"..", false},
                 {"../x", false},
                 {"a/b", false},
                 {"/etc/passwd", false},
                 {".hidden", false},
                 {"a b", false},
                 {"a\r", false},
                 {"a%2F..", false},
                 {"名前", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(AdDataUtility::IsPlainName(c.name), c.plain) << c.name;
        // A path exists exactly when the name is plain, so code that asks for the path cannot skip
        // the name check.
        EXPECT_EQ(AdDataUtility::CachePath(c.name).has_value(), c.plain) << c.name;
    }
}

TEST(AdConfigShape, AFileMustReadAsWhatItConfigures) {
    // Seventeen arrays inside each other, enough to pass the limit of 16 named in the expected
    // error.
    const std::string deep = std::string(17, '[') + std::string(17, ']');
    struct Case {
        const char* name;
        std::string text;
        const char* error;  // nullptr: it reads
    };
    // The name decides how strict the check is. The two known files must read as their own types,
    // down to the strings in a list and the names of a point; any other name only has to hold a
    // JSON object.
    const std::vector<Case> cases = {
        {"bannertagdata", R"({"tops": ["a"], "rectans": []})", nullptr},
        {"bannertagdata", R"({"tampered": true})", nullptr},  // missing lists read as empty
        {"bannertagdata", R"({"tops": 5})", "not a bannertagdata file"},
        {"bannertagdata", R"({"tops": [1]})", "not a bannertagdata file"},
        {"bannertagdata", "[1, 2]", "not a bannertagdata file"},
        {"bannertagdata", "{\"tops\": " + deep + "}", "nested deeper than 16"},
        {"webviewdata", R"({"topbanners": [{"calltag": "t", "point": "MIDDLE_CENTER"}]})", nullptr},
        {"webviewdata", R"({"topbanners": [{"calltag": "t", "point": "NOWHERE"}]})",
         "not a webviewdata file"},
        {"webviewdata", R"({"topbanners": [{"point": 1}]})", "not a webviewdata file"},
        {"webviewdata", R"({"rectangles": {"calltag": "t"}})", "not a webviewdata file"},
        {"webviewdata", R"({"topbanners": [)", "not a JSON object"},
        {"othername", R"({"any": "object"})", nullptr},
        {"othername", "[1]", "not a JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        std::string error = AdDataUtility::ShapeError(c.name, c.text);
        // The expected text may be just a part of the message. An empty message is the sign that
        // the text reads.
        if (c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        else
            EXPECT_EQ(error, "");
    }
}

// Splits at commas and drops the empty pieces between two commas and after the last one. " c"
// keeps its space, and with it would fail the plain-name check.
TEST(AdConfigNames, StringShapingKeepsNonEmptyPiecesUntrimmed) {
    JsonCheck::StringShaping("a,,b, c,");
    EXPECT_EQ(JsonCheck::Data(), (std::vector<std::string>{"a", "b", " c"}));
    // An empty text empties the list, which NewRun() uses to forget the names.
    JsonCheck::StringShaping("");
    EXPECT_TRUE(JsonCheck::Data().empty());
}

TEST_F(AdConfigCacheTest, FromJsonReadsTheWorkingCopyAndNamesTheFileOnFailure) {
    EXPECT_FALSE(AdDataUtility::FromJson<ads::BannerTagData>("bannertagdata")) << "no copy yet";
    ServerVersion(0);
    Refresh();
    auto tags = AdDataUtility::FromJson<ads::BannerTagData>("bannertagdata");
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->Tops(), (std::vector<std::string>{"title_top"}));

    // An empty file is treated like a missing one: no value and no exception. Only content that is
    // there but does not fit throws, as the next step shows.
    WriteFile(Copy("bannertagdata"), "");
    EXPECT_FALSE(AdDataUtility::FromJson<ads::BannerTagData>("bannertagdata"));
    WriteFile(Copy("bannertagdata"), "{\"tops\": 5}");
    try {
        AdDataUtility::FromJson<ads::BannerTagData>("bannertagdata");
        // Reached only when the call returns normally; the catch block holds the real checks.
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "FromJsonOverwrite Error!! : bannertagdata");
        // The JSON library's own exception is nested inside the runtime_error, so the cause is
        // kept along with the file's name.
        EXPECT_THROW(std::rethrow_if_nested(e), nlohmann::json::exception);
    }
}

}  // namespace
