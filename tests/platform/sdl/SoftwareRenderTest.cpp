#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "platform/core/Paths.h"
#include "platform/scene/DrawList.h"
#include "platform/scene/SpriteFiles.h"
#include "platform/scene/TextMetrics.h"
#include "platform/scene/UISprite.h"
#include "platform/sdl/FontLibrary.h"
#include "platform/sdl/Letterbox.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SoftwareRenderer.h"
#include "support/EngineFixture.h"

using namespace platform;
using testing_support::EngineFixture;
namespace fs = std::filesystem;

namespace {

using Pixel = SoftwareRenderer::Pixel;

std::string SolidSvg(const char* fill) {
    return std::string(
               "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>"
               "<rect width='64' height='64' fill='") +
           fill + "'/></svg>";
}

Pixel Px(int r, int g, int b) {
    return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255};
}

::testing::AssertionResult Near(Pixel got, Pixel want, int tolerance = 3) {
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    if (d(got.r, want.r) <= tolerance && d(got.g, want.g) <= tolerance &&
        d(got.b, want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ") is not near ("
           << int(want.r) << "," << int(want.g) << "," << int(want.b) << ")";
}

// Pixels of a rectangle of the output that differ from `background`.
int CountOther(const SoftwareRenderer& r, int x0, int y0, int x1, int y1, Pixel background) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!Near(r.At(x, y), background, 8)) ++n;
    return n;
}

// A stage-like fixture: a grey background covering the screen far back in the world, pictures
// in front of it, a close-up over them and UI on top.
const char* kScene = R"SCN(
node "Main Camera" pos=(0, 0, -10) { Camera kind=main }
node Location {
    node Background pos=(0, 0, 10) { SpriteRenderer size=(10.8, 19.2) color=#202020 }
    node Green pos=(-3, 5, 0) { SpriteRenderer sprite="green" size=(2, 2) }
    node Hidden pos=(-3, 5, 1) { SpriteRenderer sprite="green" color=#ff0000 size=(2, 2) }
}
node Closeup layer=closeup pos=(3, 5, -1) {
    node Cover { SpriteRenderer sprite="white" color=#0000ff size=(2, 2) }
}
node UI layer=ui {
    node HalfRed pos=(0, 0, 0) { UISprite sprite="white" width=200 height=200 color=#ff000080 }
    node Bar pos=(-400, -500, 0) rot=(0, 0, 90) { UISprite width=400 height=20 color=#ffff00 }
    node Veil pos=(400, -500, 0) { UISprite width=100 height=100 color=#ffffff40 }
    node Missing pos=(0, -300, 0) { UISprite sprite="NoPictureYet" width=600 height=200 }
    node Text pos=(0, 500, 0) { UILabel text="Hello [ff0000]世界[-]" width=1000 height=100 font_size=80
        alignment=center color=#ffffff }
}
)SCN";

}  // namespace

class SoftwareRenderTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dir = fs::temp_directory_path() /
              ("escape-render-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "sprites");
        std::ofstream(dir / "sprites" / "green.svg") << SolidSvg("#00ff00");
        std::ofstream(dir / "sprites" / "white.svg") << SolidSvg("#ffffff");
        Paths::SetAssetsDir(dir);
    }
    void TearDown() override {
        EngineFixture::TearDown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

TEST_F(SoftwareRenderTest, PaintsSpritesInTheirColoursWhereTheyArePlaced) {
    Load(kScene);
    SoftwareRenderer r;
    ASSERT_TRUE(r.Ok()) << r.Error();
    r.Render(*engine);
    // The world sprite at (-3, 5) with size 2 covers 140..340 x 360..560; the red one behind it
    // (farther) does not show.
    EXPECT_TRUE(Near(r.At(240, 460), Px(0, 255, 0)));
    EXPECT_TRUE(Near(r.At(142, 362), Px(0, 255, 0)));
    EXPECT_TRUE(Near(r.At(137, 460), Px(0x20, 0x20, 0x20)));
    EXPECT_TRUE(Near(r.At(240, 563), Px(0x20, 0x20, 0x20)));
    // The close-up sprite tinted blue, over the world.
    EXPECT_TRUE(Near(r.At(840, 460), Px(0, 0, 255)));
    // Half-transparent red over the grey background.
    EXPECT_TRUE(Near(r.At(540, 960), Px((255 + 0x20) / 2, 0x20 / 2, 0x20 / 2), 4));
    // A see-through plain rectangle: a quarter white over the grey.
    EXPECT_TRUE(Near(r.At(940, 1460),
                     Px(0x20 + (255 - 0x20) / 4, 0x20 + (255 - 0x20) / 4, 0x20 + (255 - 0x20) / 4),
                     2));
    EXPECT_TRUE(Near(r.At(940, 1515), Px(0x20, 0x20, 0x20)));
    // The bar turned 90 degrees stands upright: 20 wide, 400 high around (140, 1460).
    EXPECT_TRUE(Near(r.At(140, 1270), Px(255, 255, 0)));
    EXPECT_TRUE(Near(r.At(140, 1650), Px(255, 255, 0)));
    EXPECT_TRUE(Near(r.At(200, 1460), Px(0x20, 0x20, 0x20)));
    EXPECT_TRUE(Near(r.At(140, 1240), Px(0x20, 0x20, 0x20)));
}

TEST_F(SoftwareRenderTest, DrawsAMissingPictureAsAPlaceholderWithItsName) {
    Load(kScene);
    SoftwareRenderer r;
    r.Render(*engine);
    Color c = SdlRenderer::PlaceholderColor("NoPictureYet");
    Pixel fill = Px(c.R8(), c.G8(), c.B8());
    // Box 600x200 around (540, 1260): 240..840 x 1160..1360.
    EXPECT_TRUE(Near(r.At(260, 1180), fill));
    EXPECT_TRUE(Near(r.At(820, 1340), fill));
    EXPECT_FALSE(Near(r.At(241, 1260), fill, 8));  // the border
    // The name is written across the middle.
    EXPECT_GT(CountOther(r, 300, 1220, 780, 1300, fill), 400);
    EXPECT_FALSE(r.Painter().HasPicture("NoPictureYet"));
    EXPECT_TRUE(r.Painter().HasPicture("green"));
    // Different names get different colours; the same name always the same one.
    EXPECT_NE(SdlRenderer::PlaceholderColor("Sc01_Door"),
              SdlRenderer::PlaceholderColor("Sc01_Desk"));
    EXPECT_EQ(SdlRenderer::PlaceholderColor("Sc01_Door"),
              SdlRenderer::PlaceholderColor("Sc01_Door"));
}

TEST_F(SoftwareRenderTest, WritesLabelsWithJapaneseGlyphsInTheirColours) {
    if (!FontLibrary::Shared().HasFont()) GTEST_SKIP() << "no font installed";
    Load(kScene);
    SoftwareRenderer r;
    r.Render(*engine);
    // The label's box is 20..1060 x 410..510; its text is white and red on grey.
    int lit = 0, red = 0;
    for (int y = 410; y < 510; ++y)
        for (int x = 20; x < 1060; ++x) {
            Pixel p = r.At(x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) ++lit;
            if (p.r > 200 && p.g < 60 && p.b < 60) ++red;
        }
    EXPECT_GT(lit, 500);
    EXPECT_GT(red, 500);  // the two kanji drew, in the markup colour
    EXPECT_EQ(CountOther(r, 0, 560, 1080, 700, Px(0x20, 0x20, 0x20)), 0);  // nothing spills below
}

TEST_F(SoftwareRenderTest, FallsBackForMissingGlyphsAndShowsABoxForUnknownOnes) {
    FontLibrary& fonts = FontLibrary::Shared();
    if (!fonts.HasFont() || fonts.FallbackPath().empty()) GTEST_SKIP() << "fonts not installed";
    auto segs = fonts.Segments(
        "A世"
        "\u05D0"
        "\u16A0");  // A, a kanji, Hebrew alef, a rune
    ASSERT_EQ(segs.size(), 3u);
    EXPECT_EQ(segs[0].face, FontLibrary::Face::Primary);
    EXPECT_EQ(segs[0].text, "A世");
    EXPECT_EQ(segs[1].face, FontLibrary::Face::Fallback);
    EXPECT_EQ(segs[2].face, FontLibrary::Face::Missing);
    EXPECT_EQ(segs[2].chars, 1);

    // The rune alone still shows: an outlined box, hollow in the middle.
    Load(R"SCN(
node UI layer=ui {
    node Bg { UISprite width=1080 height=1920 color=#000000 }
    node Rune { UILabel text="ᚠ" width=0 font_size=100 alignment=left }
}
)SCN");
    SoftwareRenderer r;
    r.Render(*engine);
    int lit = CountOther(r, 500, 880, 700, 1040, Px(0, 0, 0));
    EXPECT_GT(lit, 100);
    EXPECT_LT(lit, 1000);
}

TEST_F(SoftwareRenderTest, LetterboxesTheScreenIntoOtherOutputSizes) {
    Load(kScene);
    struct Case {
        int w, h;
        int bar_x, bar_y;    // a point on a bar
        int view_x, view_y;  // where the reference screen's top left lands
        float scale;
    };
    const Case cases[] = {
        {1200, 800, 20, 400, 375, 0, 800 / 1920.f},  // landscape: bars left and right
        {1080, 2400, 540, 100, 0, 240, 1.f},         // tall: bars above and below
        {540, 960, -1, -1, 0, 0, 0.5f},              // same aspect: no bars
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SoftwareRenderer r(c.w, c.h);
        ASSERT_TRUE(r.Ok());
        r.Render(*engine);
        if (c.bar_x >= 0) {
            EXPECT_TRUE(Near(r.At(c.bar_x, c.bar_y), Px(0, 0, 0)));
            EXPECT_TRUE(Near(r.At(c.w - 1 - c.bar_x, c.h - 1 - c.bar_y), Px(0, 0, 0)));
        }
        // The screen's corner is background, and the green sprite sits scaled at its place.
        EXPECT_TRUE(Near(r.At(c.view_x + 2, c.view_y + 2), Px(0x20, 0x20, 0x20)));
        int gx = c.view_x + static_cast<int>(240 * c.scale),
            gy = c.view_y + static_cast<int>(460 * c.scale);
        EXPECT_TRUE(Near(r.At(gx, gy), Px(0, 255, 0)));
    }
}

TEST_F(SoftwareRenderTest, ScreenshotIsAPngThatLoadsBackAsAPicture) {
    Load(R"SCN(
node UI layer=ui {
    node Bg { UISprite width=1080 height=1920 color=#3366cc }
    node Corner pos=(-440, 860, 0) { UISprite width=200 height=200 color=#ff8800 }
}
)SCN");
    std::string error;
    fs::path png = dir / "sprites" / "shot.png";
    ASSERT_TRUE(SaveScreenshot(*engine, png.string(), error)) << error;
    std::ifstream in(png, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");

    // The screenshot drawn as a full-screen sprite shows the same picture.
    engine.reset();
    engine = std::make_unique<Engine>();
    Load(R"SCN(node UI layer=ui {
    node Shot { UISprite sprite="shot" width=1080 height=1920 }
    node Half pos=(270, -480, 0) { UISprite sprite="shot" width=540 height=960 color=#ffffff80 }
})SCN");
    SoftwareRenderer r;
    r.Render(*engine);
    EXPECT_TRUE(r.Painter().HasPicture("shot"));
    EXPECT_TRUE(Near(r.At(100, 100), Px(0xff, 0x88, 0x00)));
    EXPECT_TRUE(Near(r.At(400, 960), Px(0x33, 0x66, 0xcc)));
    // Scaled to half in the bottom right quarter and half transparent: its orange corner shows
    // at a quarter of the distance, blended with the blue below.
    EXPECT_TRUE(Near(r.At(540 + 50, 960 + 50),
                     Px((0xff + 0x33) / 2, (0x88 + 0x66) / 2, (0x00 + 0xcc) / 2), 4));
    EXPECT_TRUE(Near(r.At(540 + 150, 960 + 150), Px(0x33, 0x66, 0xcc)));

    EXPECT_FALSE(SaveScreenshot(*engine, (dir / "no-such-dir" / "x.png").string(), error));
    EXPECT_FALSE(error.empty());
}

TEST_F(SoftwareRenderTest, SpriteNamesCannotReachOutsideTheSpriteFolder) {
    std::ofstream(dir / "outside.svg") << SolidSvg("#00ff00");
    SoftwareRenderer r;
    EXPECT_FALSE(r.Painter().HasPicture("../outside"));
    EXPECT_TRUE(r.Painter().HasPicture("green"));
}

TEST_F(SoftwareRenderTest, InstalledMetricsMeasureWithTheDrawingFont) {
    if (!FontLibrary::Shared().HasFont()) GTEST_SKIP() << "no font installed";
    InstallTextMetrics();
    // A proportional font: narrow letters are narrower than wide ones, unlike the estimate.
    float narrow = TextMetrics::Width("iiiiiiii", 40), wide = TextMetrics::Width("MMMMMMMM", 40);
    EXPECT_LT(narrow, wide * 0.6f);
    EXPECT_EQ(TextMetrics::Width("世界", 40), FontLibrary::Shared().Width("世界", 40));
}

namespace {

// A w x h PNG of one colour, or of two: `right` on its right half.
void WritePng(const fs::path& file, int w, int h, Uint32 argb, Uint32 right = 0) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, argb);
    if (right) {
        SDL_Rect half{w / 2, 0, w - w / 2, h};
        SDL_FillRect(s, &half, right);
    }
    ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

void Age(const fs::path& file, int seconds) {
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::seconds(seconds));
}

}  // namespace

// The build renders every SVG to a PNG with rsvg-convert; the renderers draw that, and fall
// back to the SVG itself only when the PNG is missing or older than the drawing.
TEST_F(SoftwareRenderTest, DrawsTheBuildsRenderedPictureOfAnSvgWhileItIsCurrent) {
    fs::path rendered = dir / "rendered";
    fs::create_directories(rendered);
    std::ofstream(rendered / SpriteFiles::SOURCE_STAMP) << (dir / "sprites").string() << "\n";
    WritePng(rendered / "green.png", 64, 64, 0xffff00ffu);  // magenta: not what the SVG draws
    Age(dir / "sprites" / "green.svg", 60);
    Load(kScene);
    auto pixel_of_green = [&] {
        SoftwareRenderer r;
        r.Painter().SetRenderedDir(rendered);
        r.Render(*engine);
        return r.At(240, 460);
    };
    EXPECT_TRUE(Near(pixel_of_green(), Px(255, 0, 255)));
    // Changed since the build: drawn from the SVG.
    Age(rendered / "green.png", 120);
    EXPECT_TRUE(Near(pixel_of_green(), Px(0, 255, 0)));
}

// A picture drawn at a new size while it has another one stands in until the budget for new
// sizes allows: that frame reports itself incomplete, and drawing it again completes it.
TEST_F(SoftwareRenderTest, AFrameWithAStandInPictureIsReportedIncomplete) {
    // Pictures larger than drawn, so that every drawn size is a copy resized to it.
    WritePng(dir / "sprites" / "big_a.png", 400, 400, 0xff00ff00u, 0xff000000u);
    WritePng(dir / "sprites" / "big_b.png", 400, 400, 0xff0000ffu, 0xff000000u);
    Load(R"SCN(
node UI layer=ui {
    node A pos=(-300, 0, 0) { UISprite sprite="big_a" width=200 height=200 }
    node B pos=(300, 0, 0) { UISprite sprite="big_b" width=200 height=200 }
}
)SCN");
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    {
        SdlRenderer painter(renderer, target);
        painter.SetRasterBudget(1);
        const Letterbox box = Letterbox::Fit(1080, 1920);
        EXPECT_TRUE(painter.Draw(DrawList::Build(*engine), box)) << "first sizes are made at once";
        for (const char* name : {"A", "B"}) Obj(name)->GetComponent<UISprite>()->width = 260;
        EXPECT_FALSE(painter.Draw(DrawList::Build(*engine), box)) << "the budget made one of two";
        EXPECT_TRUE(painter.Draw(DrawList::Build(*engine), box));
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

// The window decodes its first frame's pictures on worker threads while it opens; what it
// draws with them is what it would have drawn without.
TEST_F(SoftwareRenderTest, PicturesDecodedAheadDrawTheSameFrame) {
    fs::path sprites = dir / "sprites";
    WritePng(sprites / "wall.png", 1080, 1920, 0xff405060u);
    WritePng(sprites / "tile.png", 300, 300, 0xffc08040u, 0xff208040u);
    Load(R"SCN(
node UI layer=ui {
    node Wall { UISprite sprite="wall" width=1080 height=1920 }
    node Tile pos=(0, 300, 0) { UISprite sprite="tile" width=300 height=300 color=#ffffffc0 }
    node Small pos=(0, -300, 0) { UISprite sprite="tile" width=120 height=120 }
}
)SCN");
    for (auto [w, h] : {std::pair{1080, 1920}, std::pair{540, 960}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        SoftwareRenderer plain(w, h), ahead(w, h);
        plain.Render(*engine);
        DrawList list = DrawList::Build(*engine);
        ahead.Painter().Adopt(SdlRenderer::LoadAhead(list, Letterbox::Fit(w, h)));
        ahead.Render(list);
        int differ = 0;
        for (int y = 0; y < h; y += 3)
            for (int x = 0; x < w; x += 3) differ += !(plain.At(x, y) == ahead.At(x, y));
        EXPECT_EQ(differ, 0);
        EXPECT_TRUE(Near(ahead.At(w / 2, h / 2), Px(0x40, 0x50, 0x60)));
    }
}

// A picture of one colour (the black cover of fades) is painted as a plain rectangle of its
// colour, tinted, turned and faded like the picture would be.
TEST_F(SoftwareRenderTest, APictureOfOneColourPaintsAsItsColour) {
    WritePng(dir / "sprites" / "cover.png", 64, 64, 0xffff0000u);
    Load(R"SCN(
node UI layer=ui {
    node Bg { UISprite width=1080 height=1920 color=#0000ff }
    node Faded pos=(-300, 0, 0) { UISprite sprite="cover" width=200 height=200 color=#ffffff80 }
    node Turned pos=(300, 0, 0) rot=(0, 0, 45) { UISprite sprite="cover" width=200 height=200 }
}
)SCN");
    SoftwareRenderer r;
    r.Render(*engine);
    EXPECT_TRUE(Near(r.At(240, 960), Px(128, 0, 127), 2));
    EXPECT_TRUE(Near(r.At(840, 960), Px(255, 0, 0)));
    EXPECT_TRUE(Near(r.At(840, 960 - 130), Px(255, 0, 0))) << "a corner turned upwards";
    EXPECT_TRUE(Near(r.At(840 + 90, 960 - 90), Px(0, 0, 255))) << "where the unturned corner was";
    EXPECT_TRUE(r.Painter().HasPicture("cover"));
}

// Walking through locations draws one large picture after another: the ones drawn longest ago
// are let go once the pictures held pass the cache's size, and the one on screen never is.
TEST_F(SoftwareRenderTest, PicturesHeldStayWithinTheCacheAsNewOnesAreShown) {
    constexpr int LOCATIONS = 8;
    std::string scene = "node UI layer=ui {\n";
    for (int i = 0; i < LOCATIONS; ++i) {
        WritePng(dir / "sprites" / ("loc" + std::to_string(i) + ".png"), 1080, 1920,
                 0xff000000u | static_cast<Uint32>(i * 20), 0xff101010u);
        scene += "  node Loc" + std::to_string(i) + " active=false { UISprite sprite=\"loc" +
                 std::to_string(i) + "\" width=1080 height=1920 }\n";
    }
    Load(scene + "}\n");
    SoftwareRenderer r;
    const size_t one = size_t{1080} * 1920 * 4;
    size_t most = 0;
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < LOCATIONS; ++i) {
            for (int k = 0; k < LOCATIONS; ++k) Obj("Loc" + std::to_string(k))->SetActive(k == i);
            r.Render(*engine);
            EXPECT_TRUE(Near(r.At(100, 100), Px(0, 0, i * 20))) << "location " << i;
            most = std::max(most, r.Painter().PictureBytes());
        }
    EXPECT_GE(most, 2 * one) << "nothing was kept for coming back";
    EXPECT_LE(most, 4 * one + one / 2);
}
