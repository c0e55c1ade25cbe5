// The speaker pictures: the cast of a scene, placed at three positions (left, right, centre)
// marked by placeholder sprites, with the speaker's name, face picture and text colour.
#pragma once

#include <string>
#include <vector>

#include "game/framework/TextEvent.h"
#include "game/framework/UI_SpriteController.h"
#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/UILabel.h"
#include "platform/scene/UISprite.h"

namespace game {

// One member of the cast.
struct Character {
    std::string name;          // shown as the speaker's name
    std::string now_position;  // "left", "right" or "center": where last shown
    platform::GameObject* chara_obj = nullptr;
    platform::UISprite* chara_face = nullptr;
    platform::Color chara_color{1, 1, 1, 1};  // opaque white: no colour of its own
    SelectCharacter tag = SelectCharacter::End;

    static void Reflect(platform::StructBuilder<Character>& b);
};

class UI_Character : public platform::Component {
    ESCAPE_COMPONENT(UI_Character)
public:
    platform::UISprite* chara_left = nullptr;
    platform::UISprite* chara_right = nullptr;
    platform::UISprite* chara_center = nullptr;
    platform::GameObject* name_frame = nullptr;
    UI_SpriteController* name_text = nullptr;
    platform::UILabel* name_labels = nullptr;  // may be absent
    std::vector<Character> setting;
    platform::Vec3 pos_left, pos_right, pos_center;

    // Remembers the placeholders' local positions.
    void Init();
    // Shows the first member with that tag at "Left", "Right" or "Center"; "None" and
    // "TextOnly" show nobody.
    void CharacterShow(SelectCharacter tag_name, std::string situation);
    // "all", "left", "right" or "center": hides every member last shown there.
    void CharacterHide(std::string tag_name);
    void CharacterSpot(platform::UISprite* chara_sprt);
    void CharacterFace(SelectCharacter tag_name, std::string face_sprite);
    std::string CharacterName(SelectCharacter tag_name) const;
    platform::Color GetCharacterColor(SelectCharacter tag_name) const;
};

}  // namespace game
