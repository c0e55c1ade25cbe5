// platform::Settings on real SQLite files in scratch folders: typed round trips, defaults,
// presence, type mismatch, reopening, two stores on one file, failures, and crash safety with
// writer processes killed by SIGKILL in the middle of their writes.
#include "platform/core/Settings.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"

// POSIX leaves this declaration to the program. StartChild copies the list to build the child's
// environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using platform::Settings;
using platform::SettingType;

// ---------------------------------------------------------------------------------------------
// Child processes. The crash and disk-full tests start this test binary again with
// ESCAPE_SETTINGS_CHILD set; the child does its job here, before main(), and exits. (A child
// made by exec rather than a bare fork shares no locks or threads with the test process.)

// The value a writer stores for its number n: the type cycles through int, float, text, and
// every second key is a Japanese one.
std::string WriterKey(const std::string& prefix, int n) {
    // Shared by the writer process and the checking test, so both derive the same key from a
    // number. With prefix "r0a", 2 gives "r0a-2", 1 gives "r0a-1クッキー" and 3 gives "r0a-3アンケート".
    std::string key = prefix + "-" + std::to_string(n);
    if (n % 2) key += n % 4 == 1 ? "クッキー" : "アンケート";
    return key;
}
// A quarter is exact in binary, so 1 gives exactly 1.25 and the check can compare for equality.
// The fraction also keeps the value from passing for an integer.
float WriterFloat(int n) {
    return static_cast<float>(n) + 0.25f;
}
std::string WriterText(int n) {
    return "値 " + std::to_string(n) + " value";
}

// A pipe may take part of the text or the call may be interrupted, so it goes on from the first
// unwritten byte. Calling write directly leaves nothing in a stdio buffer that a SIGKILL would
// lose.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t w = ::write(fd, text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

// Writes numbered keys as fast as it can; after each key and the "-last" counter are
// acknowledged, prints the number on stdout. Runs until it is killed.
[[noreturn]] void RunWriter(const std::string& db, const std::string& prefix) {
    Settings store(db);
    // _exit skips static destructors and exit handlers, as this runs while the program is still
    // initialising. The codes tell failures apart: 3 for opening, 4 for storing, 5 for printing.
    if (!store.IsOpen()) ::_exit(3);
    for (int n = 0;; ++n) {
        std::string key = WriterKey(prefix, n);
        bool ok = n % 3 == 0   ? store.SetInt(key, n)
                  : n % 3 == 1 ? store.SetFloat(key, WriterFloat(n))
                               : store.SetString(key, WriterText(n));
        // The order matters: the key, then the counter, then the printed number. A kill between
        // two steps can leave the store ahead of what was printed, but a printed number stands for
        // two writes that both reported success.
        if (!ok || !store.SetInt(prefix + "-last", n)) ::_exit(4);
        if (!WriteAll(1, std::to_string(n) + "\n")) ::_exit(5);
    }
}

// Writes 8 KiB texts under a file-size limit until the store reports a failure, then checks
// that it still reads. Prints each acknowledged number, then "full" and "read-ok".
[[noreturn]] void RunFiller(const std::string& db) {
    Settings store(db);
    if (!store.IsOpen()) ::_exit(3);
    ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
    // Set after the store is open, so opening is not what fails. It caps each file at 256 KiB,
    // while the loop offers 1000 texts of 8 KiB, nearly 8 MiB, and so must run into it.
    rlimit limit{256 * 1024, 256 * 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(6);
    std::string big(8 * 1024, 'x');
    for (int n = 0; n < 1000; ++n) {
        if (!store.SetString("big-" + std::to_string(n), big)) {
            WriteAll(1, "full\n");
            // The parent stored this key before starting the child, so it must still be readable
            // after the failed write.
            if (store.GetString("before") == "kept") WriteAll(1, "read-ok\n");
            ::_exit(0);
        }
        WriteAll(1, std::to_string(n) + "\n");
    }
    ::_exit(7);  // the limit never took effect
}

// Initialised before main(), which is what lets a child do its job without running a test. In the
// ordinary test process the variable is unset, the lambda returns false and the tests go on. A
// child never returns from here: each path below ends in _exit, with code 2 for a missing path, an
// unknown mode or a writer without a prefix.
const bool child_mode = [] {
    const char* mode = std::getenv("ESCAPE_SETTINGS_CHILD");
    if (!mode) return false;
    const char* db = std::getenv("ESCAPE_SETTINGS_CHILD_DB");
    const char* prefix = std::getenv("ESCAPE_SETTINGS_CHILD_PREFIX");
    if (!db) ::_exit(2);
    if (std::strcmp(mode, "writer") == 0 && prefix) RunWriter(db, prefix);
    if (std::strcmp(mode, "filler") == 0) RunFiller(db);
    ::_exit(2);
}();

// One started process and the pipe from it. There is no destructor: Pump closes the descriptor
// when it meets end of file, and Wait collects the process, so a test calls ReadToEnd and then
// Wait.
struct Child {
    pid_t pid = -1;
    int out = -1;         // read end of the child's stdout
    std::string pending;  // a line not yet complete
    std::vector<std::string> lines;

    // Reads what is there (waiting at most `timeout_ms`); false at end of file.
    bool Pump(int timeout_ms) {
        if (out < 0) return false;
        pollfd p{out, POLLIN, 0};
        // A timeout and an interrupted poll both count as "nothing yet", so the caller may simply
        // try again.
        if (::poll(&p, 1, timeout_ms) <= 0) return true;
        char buf[4096];
        ssize_t r = ::read(out, buf, sizeof buf);
        if (r < 0 && errno == EINTR) return true;
        // Zero bytes means that no write end is open any more, which is how the child's death
        // shows here. Setting out to -1 makes later calls return false at once.
        if (r <= 0) {
            ::close(out);
            out = -1;
            return false;
        }
        pending.append(buf, static_cast<size_t>(r));
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            lines.push_back(pending.substr(0, nl));
            pending.erase(0, nl + 1);
        }
        return true;
    }
    // Returns when the child closes its stdout, so the child must have been killed or be about to
    // end. Reading before Wait matters: a child blocked on a full pipe would never exit.
    void ReadToEnd() {
        while (Pump(1000)) {
        }
    }
    // The exit status; -1 if it did not end.
    int Wait() {
        // Gives the raw waitpid status, to be taken apart with WIFEXITED and the like. Callers
        // check pid first, since a pid of -1 would wait for any child.
        int status = 0;
        return ::waitpid(pid, &status, 0) == pid ? status : -1;
    }
};

// Starts this binary in child mode with its stdout on a pipe and stderr to `err_file`.
Child StartChild(const std::string& mode, const fs::path& db, const std::string& prefix,
                 const fs::path& err_file) {
    // Inherited copies are dropped first, because with two entries of one name getenv could find
    // the old one. The 21 characters compared are the common start of all three variables.
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "ESCAPE_SETTINGS_CHILD", 21) != 0) env_text.emplace_back(*e);
    }
    env_text.push_back("ESCAPE_SETTINGS_CHILD=" + mode);
    env_text.push_back("ESCAPE_SETTINGS_CHILD_DB=" + db.string());
    env_text.push_back("ESCAPE_SETTINGS_CHILD_PREFIX=" + prefix);
    std::vector<char*> envp;
    // The pointers are collected once env_text has its last entry; a later push_back could move
    // the strings and leave them dangling.
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string arg0 = "settings-child";
    char* argv[] = {arg0.data(), nullptr};

    Child child;
    int fds[2];
    // Both ends close themselves at execve. The copy that dup2 puts on descriptor 1 does not
    // inherit the flag, so stdout stays open in the new program. On failure the returned Child
    // keeps pid -1, which the tests check.
    if (::pipe2(fds, O_CLOEXEC) != 0) return child;
    // Strings and arrays are ready before this point because the test process may have threads:
    // between fork and execve the child should make system calls only, not allocate.
    child.pid = ::fork();
    if (child.pid == 0) {
        ::dup2(fds[1], 1);
        // Opened for appending, as two writers share one error file and must not write over each
        // other's messages.
        int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (err >= 0) ::dup2(err, 2);
        ::execve(self.c_str(), argv, envp.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent's write end was closed just above. Had it stayed open, Pump would never see end
    // of file after the child's death.
    child.out = fds[0];
    return child;
}

// ---------------------------------------------------------------------------------------------

class SettingsTest : public ::testing::Test {
protected:
    // The process id and the test name keep test processes that run at the same time out of each
    // other's folders. Remains of an earlier run with the same id are removed first. db_ is only a
    // path here; no file is made yet.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("escape-settings-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        db_ = dir_ / "settings.db";
    }
    void TearDown() override {
        // With an error code remove_all reports a failed cleanup instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path dir_;
    fs::path db_;
};

TEST_F(SettingsTest, IntRoundTrips) {
    Settings store(db_);
    ASSERT_TRUE(store.IsOpen());
    // The default passed to GetInt, 12345, is not among the values, so a read that fell back to it
    // could not pass.
    for (std::int32_t v : {0, 1, -1, 9, std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max()}) {
        ASSERT_TRUE(store.SetInt("ending", v));
        EXPECT_EQ(store.GetInt("ending", 12345), v);
    }
}

TEST_F(SettingsTest, FloatRoundTripsAllThirtyTwoBits) {
    Settings store(db_);
    for (float v : {1.4f, 2.0f, 0.5f, -0.1f, 0.0f, std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::lowest(), std::numeric_limits<float>::denorm_min(),
                    std::numeric_limits<float>::infinity()}) {
        ASSERT_TRUE(store.SetFloat("DpiRatio", v));
        EXPECT_EQ(store.GetFloat("DpiRatio", 7.0f), v);
    }
    // These two need their own checks: -0.0f compares equal to 0.0f, so only the sign bit shows a
    // lost sign, and NaN is not equal even to itself.
    ASSERT_TRUE(store.SetFloat("neg_zero", -0.0f));
    EXPECT_TRUE(std::signbit(store.GetFloat("neg_zero", 1.0f)));
    ASSERT_TRUE(store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_TRUE(std::isnan(store.GetFloat("nan", 1.0f)));
}

TEST_F(SettingsTest, TextRoundTrips) {
    Settings store(db_);
    // The length is given because the constructor would otherwise stop at the NUL and store just
    // "a".
    const std::string with_nul("a\0b", 3);
    const std::string long_text(200 * 1024, 'z');
    for (const std::string& v :
         {std::string(), std::string("Clear"), std::string("値と改行\n\t"), with_nul, long_text}) {
        ASSERT_TRUE(store.SetString("use_terminal", v));
        EXPECT_EQ(store.GetString("use_terminal", "fallback"), v);
    }
}

TEST_F(SettingsTest, JapaneseKeysAreStoredAsTheirUtf8) {
    Settings store(db_);
    ASSERT_TRUE(store.SetString("クッキー", "cookie text"));
    ASSERT_TRUE(store.SetInt("アンケート", 1));
    EXPECT_EQ(store.GetString("クッキー"), "cookie text");
    EXPECT_EQ(store.GetInt("アンケート", 0), 1);
    // The same keys without their last character: a lookup must match the whole key, not its
    // beginning.
    EXPECT_FALSE(store.HasKey("クッキ"));
    EXPECT_FALSE(store.HasKey("アンケー"));
    // The stored key is exactly the UTF-8 bytes.
    auto list = store.List();
    ASSERT_EQ(list.size(), 2u);
    // アンケート comes first although it was stored second: the keys part at their third byte, where A2
    // is below AF.
    EXPECT_EQ(list[0].key, "\xE3\x82\xA2\xE3\x83\xB3\xE3\x82\xB1\xE3\x83\xBC\xE3\x83\x88");
    EXPECT_EQ(list[1].key, "\xE3\x82\xAF\xE3\x83\x83\xE3\x82\xAD\xE3\x83\xBC");
}

TEST_F(SettingsTest, KeysThatAreNotTextAreRefusedAndNothingIsStored) {
    Settings store(db_);
    using namespace std::string_view_literals;
    const std::string_view refused[] = {
        ""sv,
        "\xff\xfe"sv,          // not UTF-8 at all
        "caf\xC3"sv,           // cut off inside a character
        "\xC0\xAF"sv,          // an overlong "/"
        "\xED\xA0\x80"sv,      // a surrogate
        "\xF4\x90\x80\x80"sv,  // past U+10FFFF
        "a\0b"sv,              // a NUL inside
    };
    for (std::string_view key : refused) {
        EXPECT_FALSE(store.SetString(key, "x")) << testing::PrintToString(std::string(key));
        // Tried through a second setter too, as the check has to hold for each type of value.
        EXPECT_FALSE(store.SetInt(key, 1));
    }
    EXPECT_TRUE(store.List().empty());
    // The accepted neighbours of the refused cases: plain ASCII, a four-byte character below the
    // U+10FFFF limit, and a three-byte character that is complete.
    for (std::string_view key : {"ClearStage1"sv, "\xF0\x9F\x94\x91 key"sv, "\xE3\x82\xAF"sv})
        EXPECT_TRUE(store.SetString(key, "kept")) << std::string(key);
    EXPECT_EQ(store.List().size(), 3u);
}

TEST_F(SettingsTest, KeysAreCaseSensitive) {
    Settings store(db_);
    ASSERT_TRUE(store.SetString("hash", "lower"));
    ASSERT_TRUE(store.SetString("Hash", "upper"));
    EXPECT_EQ(store.GetString("hash"), "lower");
    EXPECT_EQ(store.GetString("Hash"), "upper");
    EXPECT_FALSE(store.HasKey("HASH"));
}

TEST_F(SettingsTest, AbsentKeysGiveTheDefault) {
    Settings store(db_);
    EXPECT_FALSE(store.HasKey("ending"));
    EXPECT_EQ(store.GetInt("ending", 0), 0);
    // The defaults differ from zero here and below, which shows that the caller's value comes back
    // and not a fixed one.
    EXPECT_EQ(store.GetInt("INSTALL", 1), 1);
    EXPECT_EQ(store.GetFloat("fade_min", 1.4f), 1.4f);
    EXPECT_EQ(store.GetString("hash", "000000000000"), "000000000000");
    EXPECT_EQ(store.GetString("nothing"), "");
    EXPECT_FALSE(store.Find("ending").has_value());
}

TEST_F(SettingsTest, PresenceCountsAnEmptyText) {
    Settings store(db_);
    EXPECT_FALSE(store.HasKey("ClearStage2"));
    ASSERT_TRUE(store.SetString("ClearStage2", ""));
    EXPECT_TRUE(store.HasKey("ClearStage2"));
    EXPECT_EQ(store.GetString("ClearStage2", "default"), "");
}

TEST_F(SettingsTest, AnotherTypeReadsAsTheDefault) {
    Settings store(db_);
    ASSERT_TRUE(store.SetFloat("DpiRatio", 2.0f));
    EXPECT_TRUE(store.HasKey("DpiRatio"));
    EXPECT_EQ(store.GetInt("DpiRatio", 5), 5);
    EXPECT_EQ(store.GetString("DpiRatio", "d"), "d");
    EXPECT_EQ(store.GetFloat("DpiRatio", 0.5f), 2.0f);

    ASSERT_TRUE(store.SetString("n", "12"));
    // Text that looks like a number is not converted: "12" read as an int gives the default -1.
    EXPECT_EQ(store.GetInt("n", -1), -1);
    EXPECT_EQ(store.GetFloat("n", -1.0f), -1.0f);

    // Writing another type replaces the key's type.
    ASSERT_TRUE(store.SetInt("n", 12));
    EXPECT_EQ(store.GetInt("n", -1), 12);
    EXPECT_EQ(store.GetString("n", "gone"), "gone");
    ASSERT_TRUE(store.Find("n"));
    EXPECT_EQ(store.Find("n")->Type(), SettingType::Int);
}

TEST_F(SettingsTest, ValuesSurviveReopening) {
    {
        // The inner scope closes this store before the file is looked at. SQLite removes the
        // journal file when the last connection closes, so one still open would leave it there.
        Settings store(db_);
        ASSERT_TRUE(store.SetInt("ending", 2));
        ASSERT_TRUE(store.SetFloat("WebDpiRatio", 1.75f));
        ASSERT_TRUE(store.SetString("クッキー", "abc="));
    }
    EXPECT_FALSE(fs::exists(dir_ / "settings.db-wal")) << "closing checkpoints the journal";
    Settings store;
    ASSERT_TRUE(store.Open(db_));
    EXPECT_EQ(store.GetInt("ending", 0), 2);
    EXPECT_EQ(store.GetFloat("WebDpiRatio", 0.5f), 1.75f);
    EXPECT_EQ(store.GetString("クッキー"), "abc=");
}

TEST_F(SettingsTest, TwoStoresOnOneFileSeeEachOtherAndKeepTheirKeys) {
    // Two connections in one process stand for two users of the file. Neither may answer from a
    // copy of its own that the other's write has made stale.
    Settings a(db_);
    Settings b(db_);
    ASSERT_TRUE(a.IsOpen());
    ASSERT_TRUE(b.IsOpen());
    ASSERT_TRUE(a.SetString("ending_flg", "true"));
    ASSERT_TRUE(b.SetInt("ending", 3));
    // No stale reads: each sees the other's write at once.
    EXPECT_EQ(a.GetInt("ending", 0), 3);
    EXPECT_EQ(b.GetString("ending_flg", "false"), "true");
    // Interleaved writes of different keys: none is lost.
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(a.SetInt("a" + std::to_string(i), i));
        ASSERT_TRUE(b.SetInt("b" + std::to_string(i), -i));
    }
    // The last writer of a shared key wins; the other keys stay.
    ASSERT_TRUE(a.SetInt("shared", 1));
    ASSERT_TRUE(b.SetInt("shared", 2));
    Settings c(db_);
    EXPECT_EQ(c.GetInt("shared", 0), 2);
    EXPECT_EQ(c.GetString("ending_flg"), "true");
    EXPECT_EQ(c.GetInt("ending", 0), 3);
    for (int i = 0; i < 100; ++i) {
        // 999 lies outside both ranges, 0 to 99 and -99 to 0, so a lost key cannot pass as its
        // default.
        EXPECT_EQ(c.GetInt("a" + std::to_string(i), 999), i);
        EXPECT_EQ(c.GetInt("b" + std::to_string(i), 999), -i);
    }
    // 100 keys from a, 100 from b, and ending_flg, ending and shared.
    EXPECT_EQ(c.List().size(), 203u);
}

TEST_F(SettingsTest, ListGivesEveryKeyInByteOrderWithItsType) {
    Settings store(db_);
    ASSERT_TRUE(store.SetString("クッキー", "c"));
    ASSERT_TRUE(store.SetInt("ending", 1));
    ASSERT_TRUE(store.SetFloat("DpiRatio", 0.75f));
    ASSERT_TRUE(store.SetString("ClearStage1", "Clear"));
    auto list = store.List();
    ASSERT_EQ(list.size(), 4u);
    // Byte order puts capitals before small letters and both before Japanese: C is 43, D is 44, e
    // is 65 and the first byte of ク is E3 in hexadecimal. The keys were stored in another order on
    // purpose of this check.
    EXPECT_EQ(list[0].key, "ClearStage1");
    EXPECT_EQ(list[0].Type(), SettingType::Text);
    EXPECT_EQ(list[1].key, "DpiRatio");
    EXPECT_EQ(list[1].Type(), SettingType::Float);
    EXPECT_EQ(Settings::FormatValue(list[1].value), "0.75");
    EXPECT_EQ(list[2].key, "ending");
    EXPECT_EQ(list[2].Type(), SettingType::Int);
    EXPECT_EQ(list[3].key, "クッキー");
}

TEST_F(SettingsTest, FormatValueReadsBackAsTheSameValue) {
    EXPECT_EQ(Settings::FormatValue(Settings::Value(std::in_place_index<0>, -42)), "-42");
    // The float nearest to 1.4 is printed in a short form that reads back as the same float,
    // without the digits of its rounding error. A whole float prints as "2", so the text alone
    // does not tell its type.
    EXPECT_EQ(Settings::FormatValue(Settings::Value(std::in_place_index<1>, 1.4f)), "1.4");
    EXPECT_EQ(Settings::FormatValue(Settings::Value(std::in_place_index<1>, 2.0f)), "2");
    EXPECT_EQ(Settings::FormatValue(Settings::Value(std::in_place_index<2>, "lock")), "lock");
}

TEST_F(SettingsTest, DeleteAllRemovesEveryKey) {
    Settings store(db_);
    ASSERT_TRUE(store.SetInt("a", 1));
    ASSERT_TRUE(store.SetString("b", "x"));
    // Starts at -1 so that the 2 below must have come from DeleteAll.
    int removed = -1;
    ASSERT_TRUE(store.DeleteAll(&removed));
    EXPECT_EQ(removed, 2);
    EXPECT_TRUE(store.List().empty());
    EXPECT_FALSE(store.HasKey("a"));
    ASSERT_TRUE(store.SetInt("a", 2));  // still usable
    EXPECT_EQ(store.GetInt("a", 0), 2);
}

TEST_F(SettingsTest, AClosedStoreGivesDefaultsAndRefusesWrites) {
    Settings store;
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(store.GetInt("ending", 4), 4);
    EXPECT_EQ(store.GetString("hash", "h"), "h");
    EXPECT_FALSE(store.HasKey("ending"));
    EXPECT_FALSE(store.SetInt("ending", 1));
    EXPECT_FALSE(store.DeleteAll());
    EXPECT_TRUE(store.List().empty());
}

TEST_F(SettingsTest, AFolderInPlaceOfTheFileFailsToOpenAndIsLogged) {
    fs::create_directories(db_);
    std::vector<std::string> logged;
    // The lambda holds logged by reference, so it has to be removed before logged goes away.
    // Removing it right after Open also keeps the failing SetInt below out of the count.
    int id = platform::Log::AddListener([&](platform::LogLevel level, std::string_view m) {
        if (level == platform::LogLevel::Error) logged.emplace_back(m);
    });
    Settings store;
    std::string error;
    EXPECT_FALSE(store.Open(db_, &error));
    platform::Log::RemoveListener(id);
    EXPECT_FALSE(error.empty());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(db_.string()), std::string::npos) << logged[0];
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(store.GetInt("ending", 7), 7);
    EXPECT_FALSE(store.SetInt("ending", 1));
}

TEST_F(SettingsTest, AFileThatIsNotADatabaseIsLeftAsItIs) {
    const std::string junk = "this is not an SQLite database, and it must not be overwritten\n";
    { std::ofstream(db_, std::ios::binary) << junk; }
    Settings store;
    std::string error;
    EXPECT_FALSE(store.Open(db_, &error));
    // Matches SQLite's own message, "file is not a database", which must reach the caller through
    // the error text.
    EXPECT_NE(error.find("not a database"), std::string::npos) << error;
    EXPECT_FALSE(store.SetString("a", "b"));
    std::ifstream in(db_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), junk);
}

// Binary mode keeps the bytes unchanged for exact comparison. A file that cannot be opened gives
// an empty string.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The files beside the store whose names say they were set aside.
std::vector<fs::path> SetAside(const fs::path& dir) {
    // A journal set aside together with its database is left out by its "-wal" ending, so one
    // recovery counts as one file.
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with("settings.db.damaged-") &&
            !e.path().filename().string().ends_with("-wal"))
            out.push_back(e.path());
    return out;
}

// Collects what a store reports. The listener captures this, so a Told must stay at its address
// for as long as a store may call it.
struct Told {
    std::vector<std::pair<platform::StoreProblem, std::string>> problems;
    Settings::ProblemListener Listener() {
        return
            [this](platform::StoreProblem p, const std::string& d) { problems.emplace_back(p, d); };
    }
};

TEST_F(SettingsTest, TheAppStoreSetsADamagedFileAsideAndStartsANewOne) {
    // A store of another program: a sound SQLite file whose "settings" table has another shape.
    std::string foreign_db;
    {
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open((dir_ / "foreign.db").c_str(), &handle), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(handle, "CREATE TABLE settings (name TEXT, data BLOB)", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(handle);
        // Read after sqlite3_close, when the table definition is complete in the file.
        foreign_db = ReadBytes(dir_ / "foreign.db");
    }
    // Three kinds of damage: no SQLite header at all; the right 16 opening bytes followed by 50 of
    // garbage, 66 in all and short of the 100-byte header; and a file SQLite accepts but whose
    // columns are not the store's.
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"not a database", "this is not an SQLite database\n"},
        {"a truncated header", std::string("SQLite format 3\0", 16) + std::string(50, '\xff')},
        {"another program's table", foreign_db},
    };
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        // Each case starts from an empty folder, so finding exactly one file set aside is down to
        // that case alone.
        fs::remove_all(dir_ / "data");
        fs::create_directories(dir_ / "data");
        const fs::path file = dir_ / "data" / "settings.db";
        { std::ofstream(file, std::ios::binary) << bytes; }
        Told told;
        Settings store;
        // Set before opening, because here the recovery happens, and is reported, inside
        // OpenOrRecover.
        store.SetProblemListener(told.Listener());
        std::string error;
        ASSERT_TRUE(store.OpenOrRecover(file, &error)) << error;
        EXPECT_TRUE(store.SetInt("ending", 2));
        EXPECT_EQ(store.GetInt("ending", 0), 2);

        auto aside = SetAside(dir_ / "data");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(ReadBytes(aside[0]) == bytes) << "the old file is kept as it was";
        ASSERT_EQ(told.problems.size(), 1u);
        EXPECT_EQ(told.problems[0].first, platform::StoreProblem::Recovered);
        // The message has to name the file set aside, so that whoever reads it can find the old
        // data.
        EXPECT_NE(told.problems[0].second.find(aside[0].string()), std::string::npos)
            << told.problems[0].second;

        // The new store is sound: opening it again sets nothing aside and tells nothing.
        store.Close();
        ASSERT_TRUE(store.OpenOrRecover(file));
        EXPECT_EQ(store.GetInt("ending", 0), 2);
        EXPECT_EQ(SetAside(dir_ / "data").size(), 1u);
        EXPECT_EQ(told.problems.size(), 1u);
    }
}

TEST_F(SettingsTest, DamageMetByAWriteIsSetAsideAndTheWriteRetried) {
    {
        // 200 values of 1000 bytes spread the table over many pages. The scope closes the store,
        // so the rows are in the main file by the time its bytes are read.
        Settings store(db_);
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(store.SetString("key-" + std::to_string(i), std::string(1000, 'v')));
    }
    // Garbage over the table's pages, the first page (the schema) left whole.
    std::string bytes = ReadBytes(db_);
    ASSERT_GT(bytes.size(), 8192u);
    // Starts at 4096, SQLite's default page size, to spare the first page. The bytes depend only
    // on the position, so each run damages the file in the same way.
    for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ (i * 7));
    { std::ofstream(db_, std::ios::binary | std::ios::trunc) << bytes; }

    Told told;
    Settings store;
    store.SetProblemListener(told.Listener());
    ASSERT_TRUE(store.OpenOrRecover(db_));
    EXPECT_TRUE(told.problems.empty()) << "opening reads the first page only";
    // This write is the first to reach the ruined pages. It has to notice the damage, move the
    // file away, start a new one and store the value there, all within one successful call.
    EXPECT_TRUE(store.SetInt("ending", 1));
    EXPECT_EQ(store.GetInt("ending", 0), 1);
    ASSERT_EQ(told.problems.size(), 1u);
    EXPECT_EQ(told.problems[0].first, platform::StoreProblem::Recovered);
    auto aside = SetAside(dir_);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(ReadBytes(aside[0]) == bytes) << "the old file is kept as it was";
}

TEST_F(SettingsTest, AWriteThatFailsTellsOnceThatProgressIsNotKept) {
    fs::create_directories(db_);  // a folder where the file should be: nothing can be written
    Settings store;
    // No listener is set yet, so this failure and the two writes after it have nobody to tell.
    EXPECT_FALSE(store.OpenOrRecover(db_));
    EXPECT_FALSE(store.SetInt("ending", 1));
    EXPECT_FALSE(store.SetString("hash", "x"));
    // Writes to a store that opened and then stops taking them.
    Settings full;
    ASSERT_TRUE(full.OpenOrRecover(dir_ / "full.db"));
    Told told_full;
    full.SetProblemListener(told_full.Listener());
    EXPECT_TRUE(told_full.problems.empty());
    ASSERT_TRUE(full.SetInt("ending", 1));
    EXPECT_TRUE(told_full.problems.empty()) << "a write that succeeds tells nothing";
    // Told to a listener that comes later, once.
    Told told;
    store.SetProblemListener(told.Listener());
    EXPECT_FALSE(store.SetInt("ending", 2));
    // Three writes have failed by now, yet one problem is told, and its text gives the cause: the
    // file could not be opened.
    ASSERT_EQ(told.problems.size(), 1u);
    EXPECT_EQ(told.problems[0].first, platform::StoreProblem::CannotSave);
    EXPECT_NE(told.problems[0].second.find("cannot open " + db_.string()), std::string::npos)
        << told.problems[0].second;
    EXPECT_TRUE(fs::is_directory(db_)) << "what is not damage is not moved";
    EXPECT_TRUE(SetAside(dir_).empty());
}

TEST_F(SettingsTest, AppStoreFollowsTheDataFolder) {
    fs::path first = dir_ / "one";
    fs::path second = dir_ / "two";
    // The data folder is a setting of the whole process, and the test creates neither folder
    // itself. The file checked below therefore comes from using the app store.
    platform::Paths::SetDataDir(first);
    EXPECT_EQ(Settings::AppPath(), first / "settings.db");
    ASSERT_TRUE(Settings::App().SetInt("ending", 1));
    EXPECT_EQ(Settings::App().Path(), first / "settings.db");
    EXPECT_TRUE(fs::exists(first / "settings.db"));

    platform::Paths::SetDataDir(second);
    // App() has to notice the changed folder and open the other file; a store kept from the first
    // call would still answer with the old path.
    EXPECT_EQ(Settings::App().Path(), second / "settings.db");
    EXPECT_FALSE(Settings::App().HasKey("ending"));

    platform::Paths::SetDataDir(first);
    // Going back finds the earlier value, so switching neither moved nor emptied the first file.
    EXPECT_EQ(Settings::App().GetInt("ending", 0), 1);

    // The data folder removed under the running app: the next use makes a new file rather
    // than writing on into the deleted one.
    fs::remove_all(first);
    EXPECT_FALSE(Settings::App().HasKey("ending"));
    ASSERT_TRUE(Settings::App().SetInt("ending", 2));
    // Read through a separate store, which proves that the value is in the file at that path and
    // not just in the app store's connection.
    EXPECT_EQ(Settings(first / "settings.db").GetInt("ending", 0), 2);
}

// Two writer processes share one file; both are killed with SIGKILL at random moments while
// they write. Every write they acknowledged must be there, and the file must be sound. Rounds
// reuse the file, so each one also recovers the journal the previous kill left behind.
TEST_F(SettingsTest, KilledWritersLoseNoAcknowledgedWriteAndLeaveASoundFile) {
    std::random_device seed_source;
    // Shown with a failure, so the kill delays can be drawn again. The scheduling of the processes
    // still differs from run to run.
    const unsigned seed = seed_source();
    SCOPED_TRACE("random seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const fs::path err_file = dir_ / "children.err";

    struct Written {
        std::string prefix;
        std::vector<int> acked;
    };
    // Grows over all rounds, and each round checks the whole of it, so a later kill or recovery
    // that damaged older keys is caught too. Prefixes such as "r0a" and "r1b" keep the writers'
    // keys apart.
    std::vector<Written> written;

    for (int round = 0; round < 4; ++round) {
        std::vector<std::string> prefixes = {"r" + std::to_string(round) + "a",
                                             "r" + std::to_string(round) + "b"};
        std::vector<Child> children;
        for (const auto& p : prefixes) children.push_back(StartChild("writer", db_, p, err_file));
        for (auto& c : children) ASSERT_GT(c.pid, 0);

        // Kill only once both are writing: then a random moment, and the second a bit later.
        auto start = std::chrono::steady_clock::now();
        auto both_writing = [&] {
            return !children[0].lines.empty() && !children[1].lines.empty();
        };
        while (!both_writing() &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
            for (auto& c : children) c.Pump(5);
        ASSERT_TRUE(both_writing()) << "the writers did not start; see " << err_file;

        auto pump_for = [&](int ms) {
            // Goes on reading while time passes. Otherwise the pipes could fill, and the writers
            // would be killed while blocked on printing instead of while writing to the store.
            auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (std::chrono::steady_clock::now() < until)
                for (auto& c : children) c.Pump(1);
        };
        pump_for(std::uniform_int_distribution<int>(10, 250)(random));
        ::kill(children[0].pid, SIGKILL);
        pump_for(std::uniform_int_distribution<int>(0, 40)(random));
        ::kill(children[1].pid, SIGKILL);

        for (size_t i = 0; i < children.size(); ++i) {
            // What the child printed before its death stays in the pipe and can still be read
            // after the kill.
            children[i].ReadToEnd();
            int status = children[i].Wait();
            // A writer that ended with one of its own exit codes had failed to open, store or
            // print, so its round would prove nothing about kills.
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << prefixes[i] << " ended by itself, status " << status;
            Written w{prefixes[i], {}};
            for (const auto& line : children[i].lines) w.acked.push_back(std::stoi(line));
            written.push_back(std::move(w));
        }

        // Opened once both writers are gone, so this connection is the one that recovers what they
        // left in the journal.
        Settings store(db_);
        ASSERT_TRUE(store.IsOpen());
        std::string report;
        EXPECT_TRUE(store.CheckIntegrity(&report)) << report;
        for (const auto& w : written) {
            for (size_t i = 0; i < w.acked.size(); ++i) {
                const int n = w.acked[i];
                // Writers count from 0 in steps of one, so the number on line i must be i. A gap
                // would mean lost output and make the checks below unreliable.
                ASSERT_EQ(n, static_cast<int>(i)) << w.prefix << ": acknowledgements out of order";
                const std::string key = WriterKey(w.prefix, n);
                ASSERT_TRUE(store.HasKey(key)) << "lost acknowledged key " << key;
                // Follows the cycle in RunWriter: 0 is an int, 1 a float, 2 a text, 3 an int
                // again. The two must be changed together.
                if (n % 3 == 0) {
                    EXPECT_EQ(store.GetInt(key, -1), n) << key;
                } else if (n % 3 == 1) {
                    EXPECT_EQ(store.GetFloat(key, -1.0f), WriterFloat(n)) << key;
                } else {
                    EXPECT_EQ(store.GetString(key), WriterText(n)) << key;
                }
            }
            // At least, not equal: a kill after the counter was stored but before its number was
            // printed leaves, say, 42 here with 41 as the last acknowledged. There is a last one,
            // since no writer is killed before its first line.
            EXPECT_GE(store.GetInt(w.prefix + "-last", -1), w.acked.back()) << w.prefix;
        }
    }
    std::string total;
    for (const auto& w : written) total += " " + w.prefix + ":" + std::to_string(w.acked.size());
    // Goes into the test report, where it shows how many writes each round really covered.
    RecordProperty("acknowledged", total);
}

// A file-size limit stands in for a full disk: the write that does not fit fails and is
// logged, the process goes on, reads still work, and nothing acknowledged is lost.
TEST_F(SettingsTest, AFullDiskFailsTheWriteWithoutHarm) {
    {
        // Closed at the end of this scope, so the key is in the file before the child opens it.
        Settings store(db_);
        ASSERT_TRUE(store.SetString("before", "kept"));
    }
    const fs::path err_file = dir_ / "filler.err";
    Child child = StartChild("filler", db_, "", err_file);
    ASSERT_GT(child.pid, 0);
    child.ReadToEnd();
    int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // The child exits with 0 only after a write has failed; 7 would mean that all 1000 texts
    // fitted.
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // At least one acknowledged number, then "full" and "read-ok".
    ASSERT_GE(child.lines.size(), 3u);
    EXPECT_EQ(child.lines[child.lines.size() - 2], "full");
    EXPECT_EQ(child.lines.back(), "read-ok");

    std::ifstream in(err_file);
    std::stringstream err;
    err << in.rdbuf();
    // The child's stderr went to this file, so the store's message about the failed write can be
    // looked for here.
    EXPECT_NE(err.str().find("not saved"), std::string::npos) << err.str();

    // The limit applied to the child alone. The child left by _exit without closing its store, so
    // this opening also deals with whatever journal it left.
    Settings store(db_);
    std::string report;
    EXPECT_TRUE(store.CheckIntegrity(&report)) << report;
    EXPECT_EQ(store.GetString("before"), "kept");
    // The last two lines are words, the rest are numbers from 0 up: with 12 lines, 10 texts were
    // acknowledged, big-0 to big-9.
    const int acked = static_cast<int>(child.lines.size()) - 2;
    for (int n = 0; n < acked; ++n)
        EXPECT_EQ(store.GetString("big-" + std::to_string(n)).size(), 8u * 1024) << n;
}

}  // namespace
