#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/DrawList.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/UILabel.h"
#include "platform/scene/UIScrollView.h"
#include "platform/sdl/FontLibrary.h"
#include "platform/sdl/Letterbox.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SoftwareRenderer.h"
#include "support/EngineFixture.h"

using namespace platform;
using testing_support::EngineFixture;

namespace {

// Counts the clicks of the button it is bound to.
class TapCount : public Component {
    ESCAPE_COMPONENT(TapCount)
public:
    int taps = 0;
    void Tapped() { ++taps; }
};
ESCAPE_REGISTER_COMPONENT(TapCount, Component) {
    type.Method("Tapped", &TapCount::Tapped);
}

// A 600x400 view in the middle of the screen (240..840 x 760..1160 on the screen) over a
// backdrop that takes every other tap. Its content is a sheet 1000 high whose top meets the
// view's top, so it scrolls 600; the button straddles the view's bottom edge.
const char* kView = R"SCN(
node UI layer=ui {
    node Backdrop { UISprite width=1080 height=1920 color=#000000  BoxCollider2D }
    node View {
        UIScrollView size=(600, 400)
        BoxCollider2D
        node Content {
            node Sheet pos=(0, -300, 0) { UISprite width=800 height=1000 color=#ff0000 }
            node Button pos=(0, -200, 0) {
                UISprite width=200 height=100 color=#00ff00 depth=1
                BoxCollider2D
                UIButton on_click={ target=@. call="TapCount.Tapped" }
                TapCount
            }
        }
    }
}
)SCN";

}  // namespace

class ScrollViewTest : public EngineFixture {
protected:
    UIScrollView* View() { return Obj("View")->GetComponent<UIScrollView>(); }
    float ContentY() { return Obj("Content")->LocalPosition().y; }
    // A press at `at`, one move a frame by each screen dy of `moves`, then the release (with
    // the last move in its frame when `last_with_release`).
    void Drag(Vec2 at, const std::vector<float>& moves, bool last_with_release = false) {
        Input& in = engine->GetInput();
        in.PushPointerDown(at);
        Frames();
        for (size_t i = 0; i < moves.size(); ++i) {
            at.y += moves[i];
            in.PushPointerMove(at);
            if (i + 1 < moves.size() || !last_with_release) Frames();
        }
        in.PushPointerUp(at);
        Frames();
    }
};

TEST_F(ScrollViewTest, DragsInsideTheViewMoveTheContentWithinItsBounds) {
    Load(kView);
    const Vec2 inside{540, 960}, outside{540, 300};
    struct Case {
        const char* what;
        Vec2 press;
        std::vector<float> moves;  // screen pixels, y down: a negative move drags up
        bool last_with_release;
        float content_y;
    };
    const Case cases[] = {
        {"up by the drag", inside, {-150}, false, 150},
        {"back down, stopping at the start", inside, {-150, 400}, false, 0},
        {"up, stopping at the end", inside, {-1000}, false, 600},
        {"back from the end at once", inside, {-1000, 100}, false, 500},
        {"moves that come with the release", inside, {-30, -20}, true, 50},
        {"a press outside the view, dragged across it", outside, {600, -600}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        View()->ResetPosition();
        Drag(c.press, c.moves, c.last_with_release);
        EXPECT_FLOAT_EQ(ContentY(), c.content_y);
        EXPECT_FLOAT_EQ(Obj("Content")->LocalPosition().x, 0);
    }
    Drag(inside, {-250});
    View()->ResetPosition();
    EXPECT_FLOAT_EQ(ContentY(), 0);
}

TEST_F(ScrollViewTest, ALabelThatGrowsStartsWithItsFirstLineAtTheTopOfTheView) {
    // The label grows about its centre, far below the view's top (200): the start is where its
    // top meets the view's top; it scrolls as far as its bottom reaches below the view's.
    Load(R"SCN(
node UI layer=ui {
    node View {
        UIScrollView size=(600, 400)
        BoxCollider2D
        node Content { node Text pos=(0, -100, 0) { UILabel width=0 font_size=50 line_spacing=1 grow=true } }
    }
}
)SCN");
    auto* label = Obj("Text")->GetComponent<UILabel>();
    struct Case {
        int lines;
        float max_offset;  // 50 a line, less the view's 400
    };
    for (const Case c : {Case{20, 600}, Case{3, 0}}) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines");
        std::string text = "line";
        for (int i = 1; i < c.lines; ++i) text += "\nline";
        label->SetText(text);
        View()->ResetPosition();
        auto top = [&] { return Obj("Text")->WorldPosition().y + label->height / 2; };
        EXPECT_FLOAT_EQ(top(), 200);
        Drag({540, 960}, {-2000});
        EXPECT_FLOAT_EQ(top() - 200, c.max_offset);
        EXPECT_FLOAT_EQ(View()->Offset(), c.max_offset);
    }
}

TEST_F(ScrollViewTest, TapsReachOnlyThePartOfAButtonInsideTheView) {
    Load(kView);
    auto taps = [&] { return Obj("Button")->GetComponent<TapCount>()->taps; };
    // The button spans 1110..1210 on the screen, the view ends at 1160.
    EXPECT_EQ(engine->HitTest2D({540, 1190}), Obj("Backdrop"));
    TapAt(540, 1190);
    EXPECT_EQ(taps(), 0);
    TapAt(540, 1130);
    EXPECT_EQ(taps(), 1);
    // Scrolled up, all of it is inside the view and takes the tap the clip took before.
    View()->ScrollBy(100);
    TapAt(540, 1090);
    EXPECT_EQ(taps(), 2);
    // Without a size the view clips nothing.
    View()->ResetPosition();
    View()->size = {};
    TapAt(540, 1190);
    EXPECT_EQ(taps(), 3);
}

TEST_F(ScrollViewTest, DrawCommandsCarryTheOverlapOfTheScrollViewsAboveThem) {
    Load(R"SCN(
node UI layer=ui {
    node Backdrop { UISprite width=1080 height=1920 }
    node Outer {
        UIScrollView size=(600, 400)
        UISprite width=600 height=400
        node Content {
            node Sheet { UISprite width=800 height=1000 }
            node Inner pos=(250, 0, 0) {
                UIScrollView size=(300, 100)
                node Content { node Deep { UISprite width=50 height=50 } }
            }
        }
    }
}
)SCN");
    DrawList list = DrawList::Build(*engine);
    struct Case {
        const char* object;
        bool clipped;
        Rect clip;
    };
    const Case cases[] = {
        {"Backdrop", false, {}},
        {"Outer", false, {}},  // a view's own widgets are not clipped by it
        {"Sheet", true, {240, 760, 600, 400}},
        {"Deep", true, {640, 910, 200, 100}},  // the inner view (640..940) cut at the outer's edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        const DrawCommand* cmd = list.Find(c.object);
        ASSERT_NE(cmd, nullptr);
        ASSERT_EQ(cmd->clip.has_value(), c.clipped);
        if (!c.clipped) continue;
        EXPECT_FLOAT_EQ(cmd->clip->x, c.clip.x);
        EXPECT_FLOAT_EQ(cmd->clip->y, c.clip.y);
        EXPECT_FLOAT_EQ(cmd->clip->w, c.clip.w);
        EXPECT_FLOAT_EQ(cmd->clip->h, c.clip.h);
    }
}

TEST_F(ScrollViewTest, ScreenshotsShowTheContentOnlyInsideTheView) {
    // A red sheet wider and taller than the view and a white text taller than it, over black.
    Load(R"SCN(
node UI layer=ui {
    node Backdrop { UISprite width=1080 height=1920 color=#000000 }
    node View {
        UIScrollView size=(600, 400)
        node Content {
            node Sheet pos=(0, -300, 0) { UISprite width=800 height=1000 color=#ff0000 }
            node Text pos=(0, -300, 0) {
                UILabel text="MMMMMMMMMMMMMMMMMMMMMM\nMMMMMMMMMMMMMMMMMMMMMM\nMMMMMMMMMMMMMMMMMMMMMM\nMMMMMMMMMMMMMMMMMMMMMM\nMMMMMMMMMMMMMMMMMMMMMM\nMMMMMMMMMMMMMMMMMMMMMM\nMMMMMMMMMMMMMMMMMMMMMM\nMMMMMMMMMMMMMMMMMMMMMM\nMMMMMMMMMMMMMMMMMMMMMM\nMMMMMMMMMMMMMMMMMMMMMM"
                        width=0 height=1000 font_size=80 line_spacing=1.25 alignment=center depth=1
            }
        }
    }
}
)SCN");
    const bool fonts = FontLibrary::Shared().HasFont();
    View()->ScrollBy(250);
    const DrawList list = DrawList::Build(*engine);
    using Pixel = SoftwareRenderer::Pixel;
    using PixelAt = std::function<Pixel(int, int)>;
    // Every pixel of a w x h output: none lit outside the view's rectangle (a pixel of margin
    // for rounding), red and white ones inside it.
    auto check = [&](int w, int h, const PixelAt& at) {
        const Letterbox box = Letterbox::Fit(w, h);
        const Vec2 a = box.ToOutput({240, 760}), b = box.ToOutput({840, 1160});
        int outside = 0, red = 0, white = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Pixel p = at(x, y);
                bool lit = p.r > 24 || p.g > 24 || p.b > 24;
                bool in = x >= a.x + 1 && x < b.x - 1 && y >= a.y + 1 && y < b.y - 1;
                bool near = x >= a.x - 1 && x < b.x + 1 && y >= a.y - 1 && y < b.y + 1;
                if (lit && !near) ++outside;
                if (in && p.r > 200 && p.g < 60) ++red;
                if (in && p.r > 200 && p.g > 200 && p.b > 200) ++white;
            }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(red, (b.x - a.x) * (b.y - a.y) / 4);
        if (fonts) {
            EXPECT_GT(white, (b.x - a.x) * (b.y - a.y) / 20);
        }
    };
    struct Case {
        const char* what;
        int w, h;
    };
    // The software renderer paints into its surface itself.
    for (const Case c :
         {Case{"painted 1080x1920", 1080, 1920}, Case{"painted 1200x800", 1200, 800}}) {
        SCOPED_TRACE(c.what);
        SoftwareRenderer r(c.w, c.h);
        ASSERT_TRUE(r.Ok()) << r.Error();
        r.Render(list);
        check(c.w, c.h, [&](int x, int y) { return r.At(x, y); });
    }
    {
        // Drawn by SDL's own copies, as in the window: the clip is SDL's.
        SCOPED_TRACE("drawn by SDL 540x960");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(s, nullptr);
        SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(s);
        ASSERT_NE(sdl, nullptr);
        {
            SdlRenderer painter(sdl);
            painter.Draw(list, Letterbox::Fit(s->w, s->h));
            SDL_RenderFlush(sdl);
            check(s->w, s->h, [&](int x, int y) {
                Uint32 v = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
                Pixel p;
                SDL_GetRGBA(v, s->format, &p.r, &p.g, &p.b, &p.a);
                return p;
            });
        }
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(s);
    }
}
