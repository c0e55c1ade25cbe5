// Keeps a scene object level with the top or bottom banner area. The area's height is 100
// screen pixels for a web-view density ratio (stored "WebDpiRatio") of 0.5 or less, else the
// ratio x 50, plus the stored "ToolPos". The object's height follows that screen line, in the
// world camera's space (Sprite2D) or the UI camera's (UILayer); its other coordinates stay.
// With `timing` off the position is renewed every frame after the frame's updates, else only
// when the scene starts.
#pragma once

#include <span>
#include <utility>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace platform {
class Camera;
}

namespace ads {

class BannerAnchor : public platform::Component {
    ESCAPE_COMPONENT(BannerAnchor)
public:
    enum class Type { Sprite2D = 0, UILayer = 1 };
    enum class Point { TopCenter = 0, BottomCenter = 1 };

    Type type = Type::Sprite2D;
    Point point = Point::TopCenter;
    bool timing = false;
    platform::Camera* main_camera = nullptr;
    platform::Camera* ui_camera = nullptr;
    platform::Vec3 banner_point{};  // only the height is set: the anchor height in screen pixels

    void Init();
    void UpdatePosition();

    void Start() override;

private:
    platform::Routine FollowEveryFrame();
};

std::span<const std::pair<BannerAnchor::Type, const char*>> EnumNames(BannerAnchor::Type);
std::span<const std::pair<BannerAnchor::Point, const char*>> EnumNames(BannerAnchor::Point);

}  // namespace ads
