/*
 * Keeps a layer on its target's world position and, if asked, copies the target's visibility to
 * the layer's children.
 */
#include "game/framework/StageLayer.h"

#include "platform/scene/GameObject.h"

namespace game {

ESCAPE_REGISTER_COMPONENT(StageLayer, platform::Component) {
    type.Field("target", &StageLayer::target);
    type.Field("follow_active", &StageLayer::follow_active);
}

void StageLayer::Follow() {
    if (!target || target->IsDestroyed()) return;
    game_object()->SetWorldPosition(target->WorldPosition());
    if (!follow_active) return;
    bool shown = target->ActiveInHierarchy();
    // Switches the children and leaves the layer's own active state alone.
    for (auto& child : game_object()->Children()) child->SetActive(shown);
}

}  // namespace game
