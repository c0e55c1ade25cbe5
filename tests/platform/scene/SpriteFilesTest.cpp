// Where a sprite's picture is loaded from: the build's PNG of its SVG while that is current and
// was rendered from this very sprites folder, else the SVG itself, or a PNG of the folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "platform/scene/SpriteFiles.h"

namespace fs = std::filesystem;
using platform::PngFileSize;
using platform::SpriteFiles;
using platform::SpriteSource;
using platform::SvgDeclaredSize;

namespace {

// The first 24 bytes of a PNG: signature and the IHDR chunk's size fields.
void WritePngHeader(const fs::path& file, int w, int h) {
    std::ofstream out(file, std::ios::binary);
    const unsigned char head[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                  0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    out.write(reinterpret_cast<const char*>(head), sizeof head);
    for (int v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8)
            out.put(static_cast<char>((v >> shift) & 0xff));
}

void Age(const fs::path& file, int seconds) {
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::seconds(seconds));
}

class SpriteFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("escape-sprite-files-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(sprites_ = root_ / "assets" / "sprites");
        fs::create_directories(rendered_ = root_ / "build" / "sprites");
        std::ofstream(rendered_ / SpriteFiles::SOURCE_STAMP) << sprites_.string() << "\n";
        std::ofstream(sprites_ / "door.svg") << "<svg width='10' height='20'/>";
        WritePngHeader(rendered_ / "door.png", 10, 20);
        Age(sprites_ / "door.svg", 60);
    }
    void TearDown() override { fs::remove_all(root_); }
    SpriteSource Find(const std::string& name) {
        return SpriteFiles(sprites_, rendered_).Find(name);
    }
    fs::path root_, sprites_, rendered_;
};

}  // namespace

TEST_F(SpriteFilesTest, TakesTheRenderedPngOfAnSvgWhileItIsCurrent) {
    SpriteSource s = Find("door");
    EXPECT_EQ(s.kind, SpriteSource::Kind::Rendered);
    EXPECT_EQ(s.file, rendered_ / "door.png");
    EXPECT_EQ(s.svg, sprites_ / "door.svg");
}

TEST_F(SpriteFilesTest, AnSvgChangedSinceTheBuildIsDrawnFromItself) {
    Age(rendered_ / "door.png", 120);  // rendered before the drawing was last changed
    SpriteSource s = Find("door");
    EXPECT_EQ(s.kind, SpriteSource::Kind::Svg);
    EXPECT_EQ(s.file, sprites_ / "door.svg");
}

TEST_F(SpriteFilesTest, ARenderedFolderServesOnlyTheSpritesFolderItWasRenderedFrom) {
    // Another folder's "door" (a test's own pictures) is not the game's.
    fs::create_directories(root_ / "other");
    std::ofstream(root_ / "other" / "door.svg") << "<svg width='10' height='20'/>";
    Age(root_ / "other" / "door.svg", 60);
    SpriteFiles other(root_ / "other", rendered_);
    EXPECT_FALSE(other.RenderedDirServes());
    EXPECT_EQ(other.Find("door").kind, SpriteSource::Kind::Svg);
    // No stamp at all: nothing is served either.
    fs::remove(rendered_ / SpriteFiles::SOURCE_STAMP);
    EXPECT_EQ(Find("door").kind, SpriteSource::Kind::Svg);
}

TEST_F(SpriteFilesTest, APngOfTheFolderAMissingPictureAndNamesThatLeaveIt) {
    WritePngHeader(sprites_ / "photo.png", 4, 4);
    EXPECT_EQ(Find("photo").kind, SpriteSource::Kind::Png);
    EXPECT_EQ(Find("photo").file, sprites_ / "photo.png");
    EXPECT_EQ(Find("nothing").kind, SpriteSource::Kind::Missing);
    // The rendered folder's own PNGs are not pictures by themselves, nor is anything outside.
    WritePngHeader(rendered_ / "orphan.png", 4, 4);
    EXPECT_EQ(Find("orphan").kind, SpriteSource::Kind::Missing);
    std::ofstream(root_ / "assets" / "secret.svg") << "<svg width='1' height='1'/>";
    EXPECT_EQ(Find("../secret").kind, SpriteSource::Kind::Missing);
}

TEST(SvgDeclaredSize, ReadsTheRootElementsPixelSize) {
    using Size = std::optional<std::pair<int, int>>;
    const std::pair<const char*, Size> cases[] = {
        {"<svg xmlns='http://www.w3.org/2000/svg' width='900' height='600'>", Size{{900, 600}}},
        {"<?xml version='1.0'?>\n<svg\n  width=\"1080px\"\n  height = \"1920px\">",
         Size{{1080, 1920}}},
        {"<svg width='10.5' height='20'>", Size{{11, 20}}},  // a part pixel rounds up
        {"<svg stroke-width='3' viewBox='0 0 10 10'>", std::nullopt},
        {"<svg width='10mm' height='10mm'>", std::nullopt},
        {"<svg width='100%' height='100%'>", std::nullopt},
        {"<svg width='0' height='10'>", std::nullopt},
        {"<svgx width='1' height='1'><svg width='5' height='6'>", Size{{5, 6}}},
        {"<rect width='5' height='5'/>", std::nullopt},
    };
    for (auto& [text, want] : cases) EXPECT_EQ(SvgDeclaredSize(text), want) << text;
}

TEST_F(SpriteFilesTest, PngSizeComesFromItsHeader) {
    EXPECT_EQ(PngFileSize(rendered_ / "door.png"), std::make_pair(10, 20));
    EXPECT_EQ(PngFileSize(sprites_ / "door.svg"), std::nullopt);
    EXPECT_EQ(PngFileSize(root_ / "none.png"), std::nullopt);
}
