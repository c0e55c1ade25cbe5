// Registration of the two picture switchers, which share SpriteSwitcher.
#include "game/framework/SpriteController.h"
#include "game/framework/UI_SpriteController.h"

namespace game {

// Scenes set the renderer under the key "sprite", though the member is sprite_renderer. The
// "sprites" list is copied in Awake, and Change and ChangeNum pick from that copy.
ESCAPE_REGISTER_COMPONENT(UI_SpriteController, platform::Component) {
    type.Field("sprite", &UI_SpriteController::sprite_renderer);
    type.SpriteField("sprites", &UI_SpriteController::sprites);
    type.Method("Change", &UI_SpriteController::Change);
    type.Method("ChangeNum", &UI_SpriteController::ChangeNum);
}

// The same keys and methods as above, for world sprites.
ESCAPE_REGISTER_COMPONENT(SpriteController, platform::Component) {
    type.Field("sprite", &SpriteController::sprite_renderer);
    type.SpriteField("sprites", &SpriteController::sprites);
    type.Method("Change", &SpriteController::Change);
    type.Method("ChangeNum", &SpriteController::ChangeNum);
}

}  // namespace game
