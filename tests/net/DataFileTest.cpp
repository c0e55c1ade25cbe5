// The stage data store against a scratch data folder, and its download against a loopback
// HTTP server.
#include "net/DataFile.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/scene/Engine.h"
#include "platform/services/WebClient.h"
#include "support/BinaryRun.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using net::DataFile;
using testing_support::ReadWholeFile;
using namespace std::chrono_literals;

// The data folder, the pairs in memory and the log listeners are shared by the whole process.
// SetUp points them at a scratch folder and TearDown puts them back, so tests do not see each
// other's data.
class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_data_ = platform::Paths::DataDir();
        root_ = temp_.Path();
        // One level below the scratch root, so a test can place files outside the data folder that
        // are still removed with the scratch folder.
        data_ = root_ / "data";
        platform::Paths::SetDataDir(data_);
        // The map is static and could still hold pairs from an earlier test.
        DataFile::mapinfo.clear();
        log_id_ =
            platform::Log::AddListener([this](platform::LogLevel level, std::string_view line) {
                // Keeps warnings only, so tests can count them exactly. The view is copied into a
                // string because the line may not outlive the call.
                if (level == platform::LogLevel::Warn) warnings_.emplace_back(line);
            });
    }
    void TearDown() override {
        // The listener captures this fixture, so it must be gone before the fixture is destroyed.
        platform::Log::RemoveListener(log_id_);
        DataFile::mapinfo.clear();
        platform::Paths::SetDataDir(saved_data_);
    }
    void WriteStageFile(const std::string& text) {
        fs::create_directories(data_ / "StageData");
        // Binary mode keeps "\r\n" as written on every platform. The temporary stream closes at
        // the end of the statement, so the text is on disk before a load.
        std::ofstream(data_ / "StageData" / "StageData.txt", std::ios::binary) << text;
    }

    testing_support::TempDir temp_{"escape-stagedata"};
    fs::path saved_data_, root_, data_;
    std::vector<std::string> warnings_;
    int log_id_ = 0;
};

TEST_F(DataFileTest, CreateThenLoadRoundTrips) {
    DataFile::SetData("b", "2");
    DataFile::SetData("a", "one, ");  // a trailing comma and space are part of the value
    DataFile::SetData("c", "");
    DataFile::SetData("b", "two");
    ASSERT_TRUE(DataFile::Create());
    // Pairs come out in key order, not in the order they were set, and the second value for b has
    // replaced the first. No separator follows the last pair.
    EXPECT_EQ(ReadWholeFile(data_ / "StageData" / "StageData.txt"), "a=one, &b=two&c=");

    // A pair that is not in the file, to show that a load replaces the map and does not merge into
    // it.
    DataFile::mapinfo = {{"stale", "x"}};
    auto loaded = DataFile::DataLoad();
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(DataFile::GetDataCount(), 3);
    EXPECT_EQ(DataFile::GetData("a"), "one, ");
    EXPECT_EQ(DataFile::GetData("b"), "two");
    EXPECT_EQ(DataFile::GetData("c"), "");
    // An absent key reads as an empty string, just like c, which is stored empty. The count of 3
    // above is what shows that stale is gone.
    EXPECT_EQ(DataFile::GetData("stale"), "");
}

// A missing file is not an error: the load succeeds with no pairs, and the empty file it leaves
// behind is there for the next load.
TEST_F(DataFileTest, MissingFileIsCreatedEmptyWithAWarning) {
    EXPECT_FALSE(DataFile::FileExists(DataFile::STAGE_FILE));
    auto loaded = DataFile::DataLoad();
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_TRUE(DataFile::FileExists(DataFile::STAGE_FILE));
    EXPECT_EQ(ReadWholeFile(data_ / "StageData" / "StageData.txt"), "");
    EXPECT_EQ(DataFile::GetDataCount(), 0);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("missing"), std::string::npos) << warnings_[0];
}

struct LoadCase {
    const char* name;
    std::string text;
    bool ok;
    std::map<std::string, std::string> pairs;  // in memory afterwards
    const char* error_part;                    // in the error text when !ok
};

// clang-format off
const LoadCase LOAD_CASES[] = {
    {"SeveralLinesAndLineEnds", "a=1&b=2\r\nc=3\nd=4\n", true,
     {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, ""},
    {"ByteOrderMarkIgnored", "\xEF\xBB\xBF" "a=1", true, {{"a", "1"}}, ""},
    {"ThirdFieldIgnored", "a=1=2", true, {{"a", "1"}}, ""},
    {"PartWithoutEqualsStops", "a=1&b\nc=3", false, {{"a", "1"}},
     "StageData.txt:1: 'b' is not key=value"},
    {"KeyTwiceStops", "a=1\nb=2&a=3&d=4", false, {{"a", "1"}, {"b", "2"}},
     "StageData.txt:2: key 'a' appears twice"},
    {"EmptyLineStops", "a=1\n\nb=2", false, {{"a", "1"}}, ":2: '' is not key=value"},
};
// clang-format on

void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

// Inherits the scratch folder and the cleared map, so the pairs found after a load come from the
// case's text alone.
class DataFileLoad : public DataFileTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(DataFileLoad, ParsesOrReportsTheLine) {
    const LoadCase& c = GetParam();
    WriteStageFile(c.text);
    auto loaded = DataFile::DataLoad();
    EXPECT_EQ(static_cast<bool>(loaded), c.ok) << loaded.error;
    if (!c.ok) {
        // Looks for a part of the message, so the cases need not know the scratch path.
        EXPECT_NE(loaded.error.find(c.error_part), std::string::npos) << loaded.error;
    }
    // Checked for failures too: pairs read before the bad part remain in memory.
    EXPECT_EQ(DataFile::mapinfo, c.pairs);
}

INSTANTIATE_TEST_SUITE_P(Cases, DataFileLoad, ::testing::ValuesIn(LOAD_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFileTest, NamesOutsideTheDataFolderAreRefused) {
    // The content would parse as a valid pair, so a refusal below must come from the name and not
    // from the text.
    std::ofstream(root_ / "outside.txt") << "secret=1";
    fs::create_directories(data_ / "StageData");
    // The link sits inside the data folder but leads out of it, so comparing the text of the path
    // would not be enough to refuse it.
    fs::create_symlink(root_, data_ / "StageData" / "link");
    for (const std::string& name :
         std::vector<std::string>{"../outside.txt", (root_ / "outside.txt").string(),
                                  "StageData/link/outside.txt", "StageData/link/new.txt", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(DataFile::FileExists(name));
        // Set again for each name. A refused name must leave memory as it was, whereas a load that
        // stops at a bad part drops the old pairs.
        DataFile::mapinfo = {{"kept", "1"}};
        EXPECT_FALSE(DataFile::DataLoad(name));
        EXPECT_EQ(DataFile::GetData("kept"), "1");
    }
    // A load of a missing file normally creates it; through the link that would have made a file
    // outside the data folder.
    EXPECT_FALSE(fs::exists(root_ / "new.txt"));
    EXPECT_EQ(ReadWholeFile(root_ / "outside.txt"), "secret=1");
}

// Each pair would change on the way back: "x=y" would read as x, since a third field is ignored,
// and "x&y" would split into two parts.
TEST_F(DataFileTest, CreateRefusesPairsThatWouldNotReadBack) {
    // An older file on disk, to show at the end that a refused Create has not touched it.
    WriteStageFile("old=1");
    for (auto [key, value] :
         std::vector<std::pair<std::string, std::string>>{{"", "v"},
                                                          {"a=b", "v"},
                                                          {"a&b", "v"},
                                                          {"k", "x=y"},
                                                          {"k", "x&y"},
                                                          {"k", "two\nlines"},
                                                          {"k\r", "v"},
                                                          {"\xEF\xBB\xBFk", "v"}}) {
        SCOPED_TRACE(key + "|" + value);
        // A valid pair goes along with each bad one, so one bad pair must be enough to refuse the
        // whole map.
        DataFile::mapinfo = {{"fine", "1"}, {key, value}};
        auto created = DataFile::Create();
        EXPECT_FALSE(created);
        EXPECT_FALSE(created.error.empty());
    }
    EXPECT_EQ(ReadWholeFile(data_ / "StageData" / "StageData.txt"), "old=1");
}

TEST_F(DataFileTest, StandaloneLoadReadsTheBuiltInCopy) {
    const fs::path saved_assets = platform::Paths::AssetsDir();
    fs::create_directories(root_ / "assets" / "resources");
    std::ofstream(root_ / "assets" / "resources" / "StageData.txt") << "stage=7&mode=demo\n";
    platform::Paths::SetAssetsDir(root_ / "assets");
    auto loaded = DataFile::StandaloneDataLoad();
    // Restored before the assertion, because a failing ASSERT returns at once and would leave
    // later tests with the scratch assets folder.
    platform::Paths::SetAssetsDir(saved_assets);
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(DataFile::mapinfo,
              (std::map<std::string, std::string>{{"mode", "demo"}, {"stage", "7"}}));
}

// --- Download ------------------------------------------------------------------------------

class StageDownload : public DataFileTest {
protected:
    // The server must be listening before a test sends a request, so this waits for is_running
    // before it returns.
    void SetUp() override {
        DataFileTest::SetUp();
        server_.Get("/stage", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("stage=3&lamps=4& & ", "text/plain");
        });
        // Answers with a success status, so the shape of the body is the sole reason to reject it.
        server_.Get("/page", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>maintenance</body></html>", "text/html");
        });
        server_.Get("/missing",
                    [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        // One request per connection, so stopping the server never waits out a kept-alive one.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        // listen_after_bind blocks until the server stops, so it needs its own thread.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
        engine_ = std::make_unique<platform::Engine>();
        // Polls the web client in each engine frame, so Download has to keep running frames for
        // the request to finish.
        engine_->AddFrameHook([](double) { platform::WebClient::App().Poll(); });
    }
    void TearDown() override {
        // The engine goes first, while the server still runs. The thread can be joined only after
        // stop, and destroying it unjoined would end the process.
        engine_.reset();
        server_.stop();
        // Not joinable if SetUp gave up at the port check, before the thread was started.
        if (thread_.joinable()) thread_.join();
        DataFileTest::TearDown();
    }
    void Download(const std::string& path) {
        auto handle = engine_->Routines().Start(
            this, DataFile::StageDownLoad("http://127.0.0.1:" + std::to_string(port_) + path));
        // The cap only ends a hung test; loopback answers within a few frames.
        for (int i = 0; i < 2500 && handle.IsRunning(); ++i) {
            // Each turn gives the engine 1/60 s but sleeps about 2 ms, so 2500 turns take at least
            // 5 s of real time before the test fails as hung.
            engine_->Frame(1.0 / 60.0);
            std::this_thread::sleep_for(2ms);
        }
        EXPECT_FALSE(handle.IsRunning());
    }
    fs::path Downloaded() const { return data_ / "StageData.txt"; }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::unique_ptr<platform::Engine> engine_;
};

TEST_F(StageDownload, BodyWithoutTrailingSeparatorsIsStored) {
    Download("/stage");
    // The served body ends in "& & "; the separators and blanks after the last pair are cut before
    // it is stored.
    EXPECT_EQ(ReadWholeFile(Downloaded()), "stage=3&lamps=4");
    EXPECT_TRUE(warnings_.empty());
    // It goes next to the stage folder, not into the file DataLoad reads.
    EXPECT_FALSE(DataFile::FileExists(DataFile::STAGE_FILE));
}

TEST_F(StageDownload, FailedRequestWarnsAndStoresNothing) {
    Download("/missing");
    EXPECT_FALSE(fs::exists(Downloaded()));
    ASSERT_EQ(warnings_.size(), 1u);
    // rfind with position 0 matches at the start only, so this checks the prefix of the warning.
    EXPECT_EQ(warnings_[0].rfind("エラー : ", 0), 0u) << warnings_[0];
    EXPECT_NE(warnings_[0].find("404"), std::string::npos) << warnings_[0];
}

TEST_F(StageDownload, BodyOfAnotherShapeIsNotStored) {
    // An earlier download, to show that a rejected body leaves the stored file as it was.
    std::ofstream(Downloaded()) << "stage=1";
    Download("/page");
    EXPECT_EQ(ReadWholeFile(Downloaded()), "stage=1");
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("not stored"), std::string::npos) << warnings_[0];
}

}  // namespace
