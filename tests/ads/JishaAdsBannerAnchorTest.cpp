// The banner anchor: its height from the stored density ratio and tool offset, and the object
// kept on that screen line in world or UI space.
#include <gtest/gtest.h>

#include "ads/BannerAnchor.h"
#include "ads/ServerFixture.h"
#include "storage/PrefKeys.h"
#include "storage/Prefs.h"

namespace {

using ads::BannerAnchor;
using storage::PrefKeys;
using storage::Prefs;

// Splices a case's fields into the BannerAnchor line of a scene that has both cameras, so each
// case states only what differs. The node starts at x 1.5 and z 2 rather than zero, so a test can
// see that those two are kept.
std::string Scene(const std::string& anchor) {
    return R"SCN(
node "Main Camera" pos=(0, 0, -10) { Camera kind=main }
node "UI Camera" layer=ui { Camera kind=ui }
node "Anchored" pos=(1.5, -3, 2) {
    BannerAnchor main_camera=@"Main Camera" ui_camera=@"UI Camera" )SCN" +
           anchor + R"SCN(
}
)SCN";
}

class JishaAdsBannerAnchorTest : public adcfg_test::ServerFixture {
protected:
    BannerAnchor* Anchor() { return Obj("Anchored")->GetComponent<BannerAnchor>(); }
    float Y() { return Obj("Anchored")->WorldPosition().y; }
};

// The rows fit 50 of height per unit of ratio plus the tool offset, except that 0.4 and 0.5 both
// give 100. So 3.0 gives 150, and 0.6 with -10 gives 30 - 10 = 20.
TEST_F(JishaAdsBannerAnchorTest, HeightFromTheDensityRatioPlusToolPos) {
    struct Case {
        float ratio;
        int tool_pos;
        float height;
    } cases[] = {{0.4f, 20, 120}, {2.0f, 20, 120}, {0.5f, 0, 100}, {3.0f, 0, 150}, {0.6f, -10, 20}};
    Load("node A { BannerAnchor }");
    // The scene is loaded once, so Init has to read both preferences afresh for each row.
    for (const auto& c : cases) {
        Prefs::Set(PrefKeys::WEB_DPI_RATIO, c.ratio);
        Prefs::Set(PrefKeys::TOOL_POS, c.tool_pos);
        auto* anchor = Obj("A")->GetComponent<BannerAnchor>();
        anchor->Init();
        EXPECT_FLOAT_EQ(anchor->banner_point.y, c.height) << c.ratio << " " << c.tool_pos;
    }
}

TEST_F(JishaAdsBannerAnchorTest, FollowsTheBannerLineInWorldOrUiSpace) {
    Prefs::Set(PrefKeys::WEB_DPI_RATIO, 2.0f);
    Prefs::Set(PrefKeys::TOOL_POS, 20);  // 120 px
    struct Case {
        const char* fields;
        float y;
    } cases[] = {
        // 120 px below the top of a 19.2-unit view: 9.6 - 1.2.
        {"type=Sprite2D point=TopCenter", 8.4f},
        {"type=Sprite2D point=BottomCenter", -8.4f},
        // UI pixels: 960 - 120 from the centre.
        {"type=UILayer point=TopCenter", 840.0f},
        {"type=UILayer point=BottomCenter", -840.0f},
    };
    for (const auto& c : cases) {
        Load(Scene(c.fields));
        Frames();
        EXPECT_NEAR(Y(), c.y, 1e-3) << c.fields;
        EXPECT_FLOAT_EQ(Obj("Anchored")->WorldPosition().x, 1.5f) << "x and z stay";
        EXPECT_FLOAT_EQ(Obj("Anchored")->WorldPosition().z, 2.0f);
    }
}

TEST_F(JishaAdsBannerAnchorTest, EveryFrameUnlessTimingAndNothingWithoutItsCameras) {
    Load(Scene("point=TopCenter"));
    Frames();
    float y = Y();
    Frames(30);
    EXPECT_FLOAT_EQ(Y(), y) << "no drift from frame to frame";
    // Only y changes, to 0, so the old value can come back only through a new placement.
    Obj("Anchored")->SetLocalPosition({1.5f, 0, 2});
    Frames(2);
    EXPECT_FLOAT_EQ(Y(), y) << "moved back onto the line";

    Load(Scene("point=TopCenter timing=true"));
    Frames();
    // The start has already placed the node, so this y of 0 lasts only if later frames leave it
    // alone.
    Obj("Anchored")->SetLocalPosition({1.5f, 0, 2});
    Frames(5);
    EXPECT_FLOAT_EQ(Y(), 0) << "with timing set only the start places it";

    // Each node lacks a camera it needs: the first has a world camera but no UI camera, the second
    // has neither. Both must stay at the y of -3 they were given.
    Load(R"SCN(
node "Main Camera" pos=(0, 0, -10) { Camera kind=main }
node "Anchored" pos=(0, -3, 0) { BannerAnchor main_camera=@"Main Camera" type=UILayer }
node "Top" pos=(0, -3, 0) { BannerAnchor point=TopCenter }
)SCN");
    Frames(3);
    EXPECT_FLOAT_EQ(Y(), -3) << "UILayer needs the UI camera too";
    EXPECT_FLOAT_EQ(Obj("Top")->WorldPosition().y, -3) << "no world camera";
}

}  // namespace
