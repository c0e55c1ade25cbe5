// `escape-tool crypt` run as a player or tester runs it: the built binary, the pair given with
// --set, a scratch data folder.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* KEY = "dev-only-crypt-key-0123456789abc";
const char* IV = "dev-only-crypt-iv-0123456789abcd";

struct ToolRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CryptCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("ESCAPE_BIN_DIR");
        tool_ = fs::path(bin && *bin ? bin : ESCAPE_BIN_DIR) / "escape-tool";
        if (!fs::exists(tool_)) GTEST_FAIL() << "build the escape-tool target first: " << tool_;
        dir_ = fs::temp_directory_path() /
               ("escape-crypt-tool-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    ToolRun Tool(const std::vector<std::string>& args) {
        std::string command = Quote(tool_.string()) + " --data-dir " + Quote(dir_.string()) +
                              " --set crypt.key=" + Quote(KEY) + " --set crypt.iv=" + Quote(IV);
        for (const auto& a : args) command += " " + Quote(a);
        command += " >" + Quote((dir_ / "out").string()) + " 2>" + Quote((dir_ / "err").string());
        ToolRun run;
        const int status = std::system(command.c_str());
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadFile(dir_ / "out");
        run.err = ReadFile(dir_ / "err");
        return run;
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
    ToolRun run = Tool({"crypt", "decrypt", "iqoCHmkFZYRnsvCjyvYY4eW/zx3PD0sBvfft0bayH8E="});
    EXPECT_EQ(run.exit_code, 0) << run.err;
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
    EXPECT_EQ((bad_base64.err + bad_length.err).find(KEY), std::string::npos);
}

}  // namespace
