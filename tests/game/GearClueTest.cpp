// The first chapter's code is read off the gear machine: each gear's red tooth points at a
// digit of the gauge painted over its axle once the lever has turned the gears (3, 1, 4 for the
// big, middle and small gear), and at no digit before, so that nothing can be misread. The test
// reads the pictures themselves (the red tooth of each gear, the ticks of the machine's gauges)
// and the turned gears' rotation of a later stage's scene, the state the lever leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "game/FrameworkFixture.h"
#include "platform/scene/GameObject.h"

namespace {

struct Point {
    double x, y;
};

std::string ReadSprite(const std::string& name) {
    std::ifstream in(std::string(ESCAPE_SOURCE_DIR) + "/assets/sprites/" + name + ".svg");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<Point> Points(const std::string& path) {
    std::vector<Point> points;
    static const std::regex pair(R"re((-?[0-9.]+),(-?[0-9.]+))re");
    for (std::sregex_iterator it(path.begin(), path.end(), pair), end; it != end; ++it)
        points.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
    return points;
}

// Degrees clockwise from up of `p` seen from `centre`, in (-180, 180].
double Angle(Point centre, Point p) {
    return std::atan2(p.x - centre.x, centre.y - p.y) * 180 / M_PI;
}

double Difference(double a, double b) {
    double d = std::fmod(a - b, 360);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return std::abs(d);
}

// Where the red tooth of a gear picture points: the middle of its two outermost corners.
double ToothAngle(const std::string& sprite, double size) {
    std::smatch m;
    const std::string svg = ReadSprite(sprite);
    EXPECT_TRUE(std::regex_search(svg, m, std::regex(R"re(<path d="([^"]+)" fill="#d8342a")re")))
        << sprite;
    std::vector<Point> p = Points(m[1]);
    const Point c{size / 2, size / 2};
    std::sort(p.begin(), p.end(), [&](Point a, Point b) {
        return std::hypot(a.x - c.x, a.y - c.y) > std::hypot(b.x - c.x, b.y - c.y);
    });
    return Angle(c, {(p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2});
}

struct Gear {
    const char* sprite;
    double size;  // px
    Point axle;   // in the machine's close-up picture
    const char* node;
    int digit;  // the code's digit for this gear
};

class GearClueTest : public framework_test::FrameworkFixture {};

TEST_F(GearClueTest, TheRedTeethPointAtNoDigitBeforeTheLeverAndExactlyAtTheCodeAfterIt) {
    const Gear gears[] = {
        {"up_sc01_gear_big", 320, {240, 540}, "Upscreen/Common/Sc01_Machine/Gear_00", 3},
        {"up_sc01_gear_mid", 240, {540, 540}, "Upscreen/Common/Sc01_Machine/Gear_01", 1},
        {"up_sc01_gear_small", 160, {780, 540}, "Upscreen/Common/Sc01_Machine/Gear_02", 4},
    };
    // The gauges' ticks, each given to the axle it surrounds, in the order of their digits.
    const std::string machine = ReadSprite("up_sc01_machine");
    std::vector<std::vector<double>> ticks(3);
    static const std::regex tick(
        R"re(<path d="(M[-0-9.]+,[-0-9.]+ L[-0-9.]+,[-0-9.]+)" stroke="#3a2a20" stroke-width="6")re");
    for (std::sregex_iterator it(machine.begin(), machine.end(), tick), end; it != end; ++it) {
        const Point inner = Points((*it)[1])[0];
        size_t nearest = 0;
        for (size_t g = 1; g < 3; ++g)
            if (std::hypot(inner.x - gears[g].axle.x, inner.y - gears[g].axle.y) <
                std::hypot(inner.x - gears[nearest].axle.x, inner.y - gears[nearest].axle.y))
                nearest = g;
        ticks[nearest].push_back(Angle(gears[nearest].axle, inner));
    }
    for (auto& t : ticks) std::sort(t.begin(), t.end());
    ASSERT_EQ(ticks[0].size(), 4u);  // 0-3
    ASSERT_EQ(ticks[1].size(), 3u);  // 0-2
    ASSERT_EQ(ticks[2].size(), 5u);  // 0-4

    LoadSceneFileAs("Stage02.scene", "Stage02");  // the machine as the lever left it
    for (size_t g = 0; g < 3; ++g) {
        SCOPED_TRACE(gears[g].sprite);
        const double before = ToothAngle(gears[g].sprite, gears[g].size);
        for (double t : ticks[g])
            EXPECT_GT(Difference(before, t), 30) << "points at a digit before the lever";
        platform::GameObject* gear = Obj(gears[g].node);
        ASSERT_NE(gear, nullptr);
        // A positive turn about z is anticlockwise.
        const double after = before - gear->LocalRotation().z;
        EXPECT_LT(Difference(after, ticks[g][gears[g].digit]), 0.5)
            << "points at " << after << ", its digit's tick at " << ticks[g][gears[g].digit];
    }
}

}  // namespace
