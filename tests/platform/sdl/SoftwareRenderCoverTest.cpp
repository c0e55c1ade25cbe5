// The software renderer leaves out what lies under an opaque command covering the whole screen:
// only what truly cannot show may be left out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Paths.h"
#include "platform/sdl/SoftwareRenderer.h"
#include "support/EngineFixture.h"

using namespace platform;
using testing_support::EngineFixture;
namespace fs = std::filesystem;

namespace {

using Pixel = SoftwareRenderer::Pixel;

Pixel Px(int r, int g, int b) {
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255};
}

}  // namespace

class SoftwareRenderCoverTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dir = fs::temp_directory_path() / ("escape-cover-" + std::to_string(::getpid()));
        fs::create_directories(dir / "sprites");
        const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='108' height='192'>";
        std::ofstream(dir / "sprites" / "solid.svg")
            << svg << "<rect width='108' height='192' fill='#0000ff'/></svg>";
        // Blue all over but for a clear square in the middle.
        std::ofstream(dir / "sprites" / "holed.svg")
            << svg << "<path fill='#0000ff' fill-rule='evenodd' "
            << "d='M0 0H108V192H0Z M34 76H74V116H34Z'/></svg>";
        Paths::SetAssetsDir(dir);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST_F(SoftwareRenderCoverTest, WhatCanShowUnderAFullScreenCoverIsStillDrawn) {
    struct Case {
        const char* name;
        const char* place;  // the cover's node fields
        const char* cover;  // its UISprite fields
        Pixel centre, corner;
    };
    const Pixel red = Px(255, 0, 0), blue = Px(0, 0, 255);
    const Case cases[] = {
        {"opaque colour", "", "width=1080 height=1920 color=#0000ff", blue, blue},
        {"opaque picture", "", "sprite=\"solid\" width=1080 height=1920", blue, blue},
        {"see-through colour", "", "width=1080 height=1920 color=#0000ff80", Px(127, 0, 128),
         Px(127, 0, 128)},
        {"picture with a hole", "", "sprite=\"holed\" width=1080 height=1920", red, blue},
        {"one pixel short", "pos=(-1, 0, 0)", "width=1078 height=1920 color=#0000ff", blue, red},
        {"turned", "rot=(0, 0, 1)", "width=1080 height=1920 color=#0000ff", blue, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset();  // one engine at a time
        engine = std::make_unique<Engine>();
        Load(std::string("node UI layer=ui {\n"
                         "  node Under { UISprite width=1080 height=1920 color=#ff0000 }\n"
                         "  node Cover ") +
             c.place + " { UISprite " + c.cover + " }\n}\n");
        if (HasFatalFailure()) return;
        // Letterboxed, so that the bars beside the view are cleared too.
        SoftwareRenderer r(1280, 1920);
        ASSERT_TRUE(r.Ok()) << r.Error();
        for (int frame = 0; frame < 2; ++frame) {  // the second over the first frame's pixels
            r.Render(*engine);
            EXPECT_EQ(r.At(100 + 540, 960), c.centre) << "frame " << frame;
            EXPECT_EQ(r.At(100 + 1079, 0), c.corner) << "frame " << frame;
            EXPECT_EQ(r.At(50, 960), Px(0, 0, 0)) << "frame " << frame;
            EXPECT_EQ(r.At(1280 - 50, 960), Px(0, 0, 0)) << "frame " << frame;
        }
    }
}
