#include "ads/BannerAnchor.h"

#include <array>

#include "platform/scene/Camera.h"
#include "platform/scene/Engine.h"
#include "storage/PrefKeys.h"
#include "storage/Prefs.h"

namespace ads {

namespace {
constexpr std::array<std::pair<BannerAnchor::Type, const char*>, 2> TYPE_NAMES{
    {{BannerAnchor::Type::Sprite2D, "Sprite2D"}, {BannerAnchor::Type::UILayer, "UILayer"}}};
constexpr std::array<std::pair<BannerAnchor::Point, const char*>, 2> POINT_NAMES{
    {{BannerAnchor::Point::TopCenter, "TopCenter"},
     {BannerAnchor::Point::BottomCenter, "BottomCenter"}}};
constexpr float SCREEN_H = static_cast<float>(platform::Engine::SCREEN_HEIGHT);
}  // namespace

std::span<const std::pair<BannerAnchor::Type, const char*>> EnumNames(BannerAnchor::Type) {
    return TYPE_NAMES;
}
std::span<const std::pair<BannerAnchor::Point, const char*>> EnumNames(BannerAnchor::Point) {
    return POINT_NAMES;
}

ESCAPE_REGISTER_COMPONENT(BannerAnchor, platform::Component) {
    type.Field("type", &BannerAnchor::type);
    type.Field("point", &BannerAnchor::point);
    type.Field("timing", &BannerAnchor::timing);
    type.Field("main_camera", &BannerAnchor::main_camera);
    type.Field("ui_camera", &BannerAnchor::ui_camera);
}

void BannerAnchor::Start() {
    Init();
    UpdatePosition();
    if (!timing) StartRoutine(FollowEveryFrame(), "FollowEveryFrame");
}

// Routines run after the frame's updates, so the anchor sees where everything else moved to.
platform::Routine BannerAnchor::FollowEveryFrame() {
    while (true) {
        co_await platform::NextFrame();
        UpdatePosition();
    }
}

void BannerAnchor::Init() {
    float ratio = storage::Prefs::Get(storage::PrefKeys::WEB_DPI_RATIO);
    float height = ratio <= 0.5f ? 100.0f : ratio * 50.0f;
    banner_point = {
        0, height + static_cast<float>(storage::Prefs::Get(storage::PrefKeys::TOOL_POS)), 0};
}

void BannerAnchor::UpdatePosition() {
    if (!main_camera || (type == Type::UILayer && !ui_camera)) return;
    // The banner line counted from the bottom of the screen, as a point of our screen (origin
    // top left, y down).
    float from_bottom = point == Point::TopCenter ? SCREEN_H - banner_point.y : banner_point.y;
    float screen_y = SCREEN_H - from_bottom;
    platform::Vec3 cam = main_camera->game_object()->WorldPosition();
    float world_y = cam.y + (0.5f - screen_y / SCREEN_H) * 2 * main_camera->HalfHeight();
    float y = world_y;
    if (type == Type::UILayer) {
        // Back to the screen through the world camera, then into the UI camera's space.
        float back = (0.5f - (world_y - cam.y) / (2 * main_camera->HalfHeight())) * SCREEN_H;
        y = SCREEN_H / 2 - back + ui_camera->game_object()->WorldPosition().y;
    }
    platform::Vec3 p = game_object()->WorldPosition();
    game_object()->SetWorldPosition({p.x, y, p.z});
}

}  // namespace ads
