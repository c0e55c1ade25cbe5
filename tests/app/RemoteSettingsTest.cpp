// The remote settings download against the development server: which rows it refreshes, the
// white space it removes, the once-a-minute check, and answers that must change nothing.
#include <gtest/gtest.h>

#include <ctime>
#include <exception>

#include "ads/ActData.h"
#include "ads/ActDataUtility.h"
#include "app/RemoteSettingsLink.h"
#include "net/LoadXmlUtility.h"
#include "net/NetFixture.h"
#include "net/XMLExtension.h"
#include "net/XmlException.h"
#include "storage/PrefKeys.h"
#include "storage/Prefs.h"

namespace net_test {

using ads::DATA_TYPE;
using ads::DEVICE_TYPE;
using ads::LOAD_TYPE;
using net::LoadXmlUtility;
using storage::PrefKeys;
using storage::Prefs;

// Rows of every kind the download treats differently.
const std::vector<std::pair<std::string, std::string>> kBefore = {
    {"adenable", "adoff"}, {"actadrate", "10"},  {"worldisad", "on"}, {"iosonly", "x"},
    {"None", "keep"},      {"emptyrow", "keep"}, {"bad[", "keep"},
};

// Values with spaces, an ideographic space, tabs and line feeds inside; a GAME row that also
// has an APPLI element of the same name; no element for the rows the download must skip.
const char* kSettings =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<settings>\n"
    "  <adenable> a d\n   o\xE3\x80\x80n\t</adenable>\n"
    "  <actadrate>99</actadrate>\n"
    "  <worldisad>off</worldisad>\n"
    "  <emptyrow> \n\t </emptyrow>\n"
    "  <game><actadrate> 4 5 </actadrate></game>\n"
    "</settings>\n";

// Installs a small settings table before each test, so that whatever a download changes shows up
// when Rows() is compared with the expected pairs.
class RemoteSettings : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        app::LinkRemoteSettings();
        // One row for each rule, in the order of kBefore. Only adenable and actadrate can take a
        // new value from kSettings; each of the others has its own reason to stay as it is: load
        // type, device, key or empty text.
        ads::ActDataAsset asset;
        asset.datas = {
            ads::Data("adenable", "adoff", DEVICE_TYPE::ALL, LOAD_TYPE::ON, DATA_TYPE::APPLI),
            ads::Data("actadrate", "10", DEVICE_TYPE::ANDROID, LOAD_TYPE::ON, DATA_TYPE::GAME),
            ads::Data("worldisad", "on", DEVICE_TYPE::ALL, LOAD_TYPE::OFF, DATA_TYPE::APPLI),
            ads::Data("iosonly", "x", DEVICE_TYPE::IOS, LOAD_TYPE::ON, DATA_TYPE::APPLI),
            ads::Data("None", "keep", DEVICE_TYPE::ALL, LOAD_TYPE::ON, DATA_TYPE::APPLI),
            ads::Data("emptyrow", "keep", DEVICE_TYPE::ALL, LOAD_TYPE::ON, DATA_TYPE::APPLI),
            // A key that is no XPath: its row keeps its value, the others are still read.
            ads::Data("bad[", "keep", DEVICE_TYPE::ALL, LOAD_TYPE::ON, DATA_TYPE::APPLI),
        };
        ads::ActDataUtility::SetAsset(std::move(asset));
    }
    // Copies the pairs in table order, so a comparison also catches a row that was lost, added or
    // moved.
    std::vector<std::pair<std::string, std::string>> Rows() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const ads::Data& d : ads::ActData::Asset().datas) out.emplace_back(d.Key(), d.Value());
        return out;
    }
};

TEST_F(RemoteSettings, RefreshesTheRowsItMayWithWhiteSpaceRemoved) {
    ASSERT_TRUE(Server().SetContent("settings.xml", kSettings));
    ASSERT_TRUE(Run(LoadXmlUtility::ILoad()));
    // The text of adenable loses its spaces, line feed, tab and ideographic space and becomes
    // "adon". The GAME row takes " 4 5 " from inside the game element and becomes "45", not the 99
    // that stands at the top level. The document says "off" for worldisad, but LOAD_TYPE::OFF
    // keeps "on".
    std::vector<std::pair<std::string, std::string>> expected = {
        {"adenable", "adon"}, {"actadrate", "45"},  {"worldisad", "on"}, {"iosonly", "x"},
        {"None", "keep"},     {"emptyrow", "keep"}, {"bad[", "keep"},
    };
    EXPECT_EQ(Rows(), expected) << AllLogged();
    EXPECT_TRUE(Logged("SetValue Err!!!\n"));
    json records = Server().Requests("settings");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["target"], "/quillon/init_and.php?version=100");
    EXPECT_TRUE(records[0]["query"] == (json{{"version", "100"}})) << "no common parameters";
    EXPECT_TRUE(
        Logged("XMLFilePath------------>" + https_root + "quillon/init_and.php?version=100"));
}

TEST_F(RemoteSettings, CheckedDownloadRunsAtMostOnceAMinute) {
    // Asks the server again at each call, so the count covers all downloads since the test began.
    auto downloads = [&] { return Server().Requests("settings").size(); };
    ASSERT_TRUE(Run(LoadXmlUtility::ILoad(true)));
    // Comes straight after the first checked download, so it ends without a request and the count
    // stays at 1.
    ASSERT_TRUE(Run(LoadXmlUtility::ILoad(true)));
    EXPECT_EQ(downloads(), 1u);
    EXPECT_TRUE(Logged("LoadXml:dont update"));
    // Stored start times that let the next checked download run: a minute old or more, one
    // in the future (the clock was set back), one that does not read.
    std::time_t now = std::time(nullptr);
    // Running total that includes the download above: the three stored times bring it to 4, and
    // the unchecked one at the end makes 5.
    size_t expected = 1;
    // 61 seconds is just past the minute. A time an hour ahead must not block downloads until the
    // clock catches up, and a text that cannot be read counts as no limit.
    for (std::string stored : {LoadXmlUtility::FormatTime(now - 61),
                               LoadXmlUtility::FormatTime(now + 3600), std::string("garbage")}) {
        SCOPED_TRACE(stored);
        ASSERT_TRUE(Prefs::Set(PrefKeys::GET_SETTING_XML_TIME, stored));
        ASSERT_TRUE(Run(LoadXmlUtility::ILoad(true)));
        EXPECT_EQ(downloads(), ++expected);
        // A download that runs stores its own start time, replacing even the unreadable text. The
        // 5 seconds below leave room for the download itself and for whole-second rounding.
        auto written = LoadXmlUtility::ParseTime(Prefs::Get(PrefKeys::GET_SETTING_XML_TIME));
        ASSERT_TRUE(written.has_value());
        EXPECT_LE(std::abs(*written - std::time(nullptr)), 5);
    }
    // Without the check it always runs.
    ASSERT_TRUE(Run(LoadXmlUtility::ILoad()));
    EXPECT_EQ(downloads(), expected + 1);
}

TEST_F(RemoteSettings, BadAnswersLeaveTheTableAsItWas) {
    // One way for a download to fail, and a text that must then be logged. A case sets either a
    // fault or a replaced document.
    struct Case {
        const char* name;
        const char* fault;    // fault mode on the settings endpoint, or nullptr
        const char* content;  // a replaced settings document, or nullptr
        const char* logged;
        int body_cap = 0;  // web.max_body_bytes for this case, 0: the default
    };
    // A valid adenable comes before the nesting, so a reader that applied rows as it went would
    // already have changed the table. The 40 game elements inside settings make 41 levels, over
    // the limit of 32.
    std::string deep = "<settings><adenable>adon</adenable>";
    for (int i = 0; i < 40; ++i) deep += "<game>";
    for (int i = 0; i < 40; ++i) deep += "</game>";
    deep += "</settings>";
    // The case with the missing row holds a good new value for adenable, which must not be applied
    // either: the document is taken as a whole or not at all. The size case sends the same
    // kSettings that the first test accepts, so only the cap of 100 bytes can refuse it.
    const Case cases[] = {
        {"unbalanced XML", "malformed", nullptr, "LoadXML Err!!!\n"},
        {"server error", "error", nullptr, "HTTP/1.1 500"},
        {"empty body", "empty", nullptr, "LoadXML Err!!!\n"},
        {"not the settings document", nullptr, "<html><body>adon</body></html>",
         "LoadXML Err!!!\n"},
        {"a row missing", nullptr, "<settings><adenable>adon</adenable><game/></settings>",
         "LoadXML Err!!!\nNo node at settings/game/actadrate"},
        {"a body over the size cap", nullptr, kSettings, "exceeds the limit of 100 bytes", 100},
        {"a document nested too deep", nullptr, deep.c_str(),
         "LoadXML Err!!!\nnested deeper than 32 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Faults and documents of the case before must not carry over.
        ASSERT_TRUE(Server().Reset());
        // Several cases expect the same message, so one left from an earlier case would let a
        // later one pass wrongly.
        logged.clear();
        if (c.fault) {
            ASSERT_TRUE(Server().SetFault("settings", c.fault));
        }
        if (c.content) {
            ASSERT_TRUE(Server().SetContent("settings.xml", c.content));
        }
        // The cap applies to this one download; 0 gives the default back afterwards.
        platform::Config::App().Set("web.max_body_bytes", std::to_string(c.body_cap));
        ASSERT_TRUE(Run(LoadXmlUtility::ILoad()));
        platform::Config::App().Set("web.max_body_bytes", "0");
        // The table is installed once for all cases, not once per case, so each case also depends
        // on the earlier ones having left it untouched.
        EXPECT_EQ(Rows(), kBefore);
        EXPECT_TRUE(Logged(c.logged)) << AllLogged();
        // A failed answer must not be taken for a time-out.
        EXPECT_FALSE(LoadXmlUtility::IsTimeout);
    }
}

TEST_F(RemoteSettings, TimeOutAfterTenSecondsChangesNothing) {
    ASSERT_TRUE(Server().SetContent("settings.xml", kSettings));
    ASSERT_TRUE(Server().SetFault("settings", "slow", "&value=15000"));
    int timeouts = 0;
    // The callback refers to a local variable, so it is removed below before the test ends.
    int id = LoadXmlUtility::AddOnLoadTimeout([&] { ++timeouts; });
    const double start = engine->Time().time;
    platform::RoutineHandle h = engine->Routines().Start(this, LoadXmlUtility::ILoad());
    // Waits until the request has reached the server, so that the time-out is tested on a download
    // under way and not on one that never started.
    ASSERT_TRUE(RunUntil([&] { return !Server().Requests("settings").empty(); }, 3s));
    // Takes off the engine time already spent waiting: if 0.5 s have passed since the start, this
    // advances 9.4 s and stops at 9.9, where the routine must still be running.
    FastSeconds(start + 9.9 - engine->Time().time);
    EXPECT_TRUE(h.IsRunning());
    // Moves from 9.9 to 10.1 s, just past the limit.
    FastSeconds(0.2);
    LoadXmlUtility::RemoveOnLoadTimeout(id);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(LoadXmlUtility::IsTimeout);
    EXPECT_EQ(timeouts, 1);
    EXPECT_EQ(Rows(), kBefore);
    EXPECT_TRUE(Logged("XML Timeout: " + https_root + "quillon/init_and.php?version=100"));
    EXPECT_TRUE(Logged("File Not Found"));
}

// The same malformed answer logs "LoadXML Err!!!" in the test of bad answers, where messages are
// on. Here neither the error nor the file path may appear.
TEST_F(RemoteSettings, MessagesAreSilentUnlessSwitchedOn) {
    net::XMLDebug::isenable = false;
    ASSERT_TRUE(Server().SetFault("settings", "malformed"));
    ASSERT_TRUE(Run(LoadXmlUtility::ILoad()));
    EXPECT_FALSE(Logged("LoadXML Err")) << AllLogged();
    EXPECT_FALSE(Logged("XMLFilePath"));
}

}  // namespace net_test
