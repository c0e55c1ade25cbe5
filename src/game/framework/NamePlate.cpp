/*
 * Polls the label on each update and switches the plate's sprite to match; an unset label hides it
 * too.
 */
#include "game/framework/NamePlate.h"

#include "platform/scene/UISprite.h"

namespace game {

ESCAPE_REGISTER_COMPONENT(NamePlate, platform::Component) {
    type.Field("label", &NamePlate::label);
}

void NamePlate::Update() {
    if (auto* plate = game_object()->GetComponent<platform::UISprite>())
        plate->enabled = label && !label->text.empty();
}

}  // namespace game
