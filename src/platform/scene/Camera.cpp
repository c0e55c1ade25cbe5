/*
 * Gives the scene loader the text names of the camera kinds and the fields it can set; a new kind
 * needs its row here.
 */
#include "platform/scene/Camera.h"

namespace platform {

std::span<const std::pair<CameraKind, const char*>> EnumNames(CameraKind) {
    static constexpr std::pair<CameraKind, const char*> names[] = {
        {CameraKind::Main, "main"}, {CameraKind::CloseUp, "closeup"}, {CameraKind::UI, "ui"}};
    return names;
}

ESCAPE_REGISTER_COMPONENT(Camera, Component) {
    type.Field("kind", &Camera::kind);
    type.Field("size", &Camera::size);
}

}  // namespace platform
