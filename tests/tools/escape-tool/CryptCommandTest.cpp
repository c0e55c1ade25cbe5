// `escape-tool crypt` run as a player or tester runs it: the built binary, the pair given with
// --set, a scratch data folder.
#include <gtest/gtest.h>

#include "support/BinaryRun.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// KEY and IV go to the tool in every run, so the expected Base64 below holds for this pair only; a
// change to either string means a new ciphertext in both round-trip tests.
const char* KEY = "dev-only-crypt-key-0123456789abc";
const char* IV = "dev-only-crypt-iv-0123456789abcd";

using ToolRun = testing_support::BinaryRun;

class CryptCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        tool_ = testing_support::BinDir() / "escape-tool";
        // GTEST_FAIL returns from SetUp and makes gtest skip the test body, so an unbuilt tool
        // gives one clear message here.
        if (!fs::exists(tool_)) GTEST_FAIL() << "build the escape-tool target first: " << tool_;
        // The process id and the test name keep apart the folders of tests that run at the same
        // time.
        dir_ = fs::temp_directory_path() /
               ("escape-crypt-tool-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // With an error_code, remove_all does not throw, so a failed clean-up cannot fail a test
        // that passed.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    ToolRun Tool(const std::vector<std::string>& args) {
        std::vector<std::string> all = {"--data-dir", dir_.string(),
                                        "--set",      std::string("crypt.key=") + KEY,
                                        "--set",      std::string("crypt.iv=") + IV};
        all.insert(all.end(), args.begin(), args.end());
        return testing_support::RunBinary("escape-tool", all, dir_ / "run");
    }

    fs::path tool_;
    fs::path dir_;
};

TEST_F(CryptCommandTest, EncryptPrintsTheBase64) {
    ToolRun run = Tool({"crypt", "encrypt", "sm0123456789abcdef0123"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "iqoCHmkFZYRnsvCjyvYY4eW/zx3PD0sBvfft0bayH8E=\n");
}

TEST_F(CryptCommandTest, DecryptPrintsThePlainText) {
    // The input is the exact output expected by the encrypt test, so the two tests together pin
    // both directions.
    ToolRun run = Tool({"crypt", "decrypt", "iqoCHmkFZYRnsvCjyvYY4eW/zx3PD0sBvfft0bayH8E="});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The plain text has 22 characters and the ciphertext decodes to 32 bytes, so this exact match
    // also proves that the 10 bytes of filling are gone.
    EXPECT_EQ(run.out, "sm0123456789abcdef0123\n");
}

TEST_F(CryptCommandTest, BadInputExitsWithOneAndAClearError) {
    ToolRun bad_base64 = Tool({"crypt", "decrypt", "not*base64"});
    EXPECT_EQ(bad_base64.exit_code, 1);
    EXPECT_EQ(bad_base64.out, "");
    EXPECT_NE(bad_base64.err.find("not valid Base64"), std::string::npos) << bad_base64.err;

    ToolRun bad_length = Tool({"crypt", "decrypt", "QUJDRA=="});  // 4 bytes
    EXPECT_EQ(bad_length.exit_code, 1);
    EXPECT_NE(bad_length.err.find("32-byte blocks"), std::string::npos) << bad_length.err;
    // Both error texts are searched at once: no message about bad input may repeat the key.
    EXPECT_EQ((bad_base64.err + bad_length.err).find(KEY), std::string::npos);
}

}  // namespace
