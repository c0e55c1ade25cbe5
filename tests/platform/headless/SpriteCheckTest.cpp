// `escape --check-assets` on the pictures: every SVG declares its size and renders with
// rsvg-convert, the renderer the build uses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Paths.h"
#include "platform/headless/AssetCheck.h"
#include "support/EngineFixture.h"
#include "support/VirtualDisplay.h"

namespace fs = std::filesystem;
using testing_support::EngineFixture;

// Works on a throwaway assets folder that holds nothing but sprites, so a test decides exactly
// which pictures the check meets.
class SpriteCheckTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dir_ = fs::temp_directory_path() / ("escape-sprite-check-" + std::to_string(::getpid()));
        // The nested folder is made up front because opening a file stream does not create missing
        // folders.
        fs::create_directories(dir_ / "sprites" / "props");
        platform::Paths::SetAssetsDir(dir_);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        fs::remove_all(dir_);
    }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement,
    // before a check reads it. Names may include the props folder.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "sprites" / name) << text;
    }
    // The sprite check's problems only (the folder has no scenes or audio either).
    std::vector<std::string> Problems() {
        std::vector<std::string> all = platform::AssetCheck::RunAll(*engine), mine;
        // Searching backwards from position 0 can match at the start alone, so this keeps the
        // problems that begin with "sprites/".
        std::copy_if(all.begin(), all.end(), std::back_inserter(mine),
                     [](const std::string& p) { return p.rfind("sprites/", 0) == 0; });
        return mine;
    }
    fs::path dir_;
};

// Three pictures go in and two problems must come out: the sound one, with its blur filter, is not
// named. The checks by index also fix the order, props/torn.svg before unsized.svg.
TEST_F(SpriteCheckTest, NamesAnSvgThatDoesNotRenderOrDeclaresNoSize) {
    if (testing_support::FindProgram("rsvg-convert").empty())
        GTEST_SKIP() << "rsvg-convert is not installed";
    Write("fine.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'>"
          "<defs><filter id='f'><feGaussianBlur stdDeviation='2'/></filter></defs>"
          "<rect width='20' height='10' filter='url(#f)'/></svg>");
    Write("props/torn.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'><rect");
    // Well-formed, but a viewBox alone does not count as a size.
    Write("unsized.svg", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 3'/>");
    std::vector<std::string> problems = Problems();
    ASSERT_EQ(problems.size(), 2u) << ::testing::PrintToString(problems);
    EXPECT_EQ(problems[0].rfind("sprites/props/torn.svg: rsvg-convert cannot render it: ", 0), 0u)
        << problems[0];
    EXPECT_NE(problems[0].find("XML"), std::string::npos) << "rsvg-convert's own words";
    EXPECT_EQ(problems[1],
              "sprites/unsized.svg: declares no width and height in pixels (its "
              "size on the 1080x1920 screen)");
}
