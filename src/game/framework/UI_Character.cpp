/*
 * Places, hides and describes the speakers of a scene, looking each one up in `setting` by tag.
 * Init has to run before CharacterShow, because it stores the placeholder positions that showing
 * copies from. CharacterShow records where a member stands in `now_position`, and CharacterHide
 * later picks members by that record.
 */
#include "game/framework/UI_Character.h"

namespace game {

void Character::Reflect(platform::StructBuilder<Character>& b) {
    b.Field("name", &Character::name);
    b.Field("now_position", &Character::now_position);
    b.Field("chara_obj", &Character::chara_obj);
    b.Field("chara_face", &Character::chara_face);
    b.Field("chara_color", &Character::chara_color);
    b.Field("tag", &Character::tag);
}

ESCAPE_REGISTER_COMPONENT(UI_Character, platform::Component) {
    type.Field("chara_left", &UI_Character::chara_left);
    type.Field("chara_right", &UI_Character::chara_right);
    type.Field("chara_center", &UI_Character::chara_center);
    type.Field("name_frame", &UI_Character::name_frame);
    type.Field("name_text", &UI_Character::name_text);
    type.Field("name_labels", &UI_Character::name_labels);
    type.Field("setting", &UI_Character::setting);
    type.Method("Init", &UI_Character::Init);
    type.Method("CharacterHide", &UI_Character::CharacterHide);
}

namespace {
// A missing placeholder gives a default vector instead of a null access.
platform::Vec3 LocalPositionOf(const platform::UISprite* sprite) {
    return sprite ? sprite->game_object()->LocalPosition() : platform::Vec3{};
}
}  // namespace

void UI_Character::Init() {
    pos_left = LocalPositionOf(chara_left);
    pos_right = LocalPositionOf(chara_right);
    pos_center = LocalPositionOf(chara_center);
}

// The situation is capitalised ("Left") while the stored position is lower case ("left"), the
// spelling CharacterHide compares with.
void UI_Character::CharacterShow(SelectCharacter tag_name, std::string situation) {
    for (Character& member : setting) {
        if (member.tag != tag_name) continue;
        if (situation == "None" || situation == "TextOnly") return;
        const platform::Vec3* at = nullptr;
        const char* position = nullptr;
        if (situation == "Left")
            at = &pos_left, position = "left";
        else if (situation == "Right")
            at = &pos_right, position = "right";
        else if (situation == "Center")
            at = &pos_center, position = "center";
        // An unknown situation sets no position, so the loop runs out without changing anybody.
        if (!at) continue;
        // A member without an object ends the search before `now_position` changes, even if a
        // later member has the same tag.
        if (!member.chara_obj) return;
        platform::Vec3 p = member.chara_obj->LocalPosition();
        // Only x comes from the placeholder: with the left one at x = -200, an object at (50, 10,
        // 0) goes to (-200, 10, 0) and keeps its own height and depth.
        p.x = at->x;
        member.chara_obj->SetLocalPosition(p);
        member.chara_obj->SetActive(true);
        member.now_position = position;
        CharacterSpot(member.chara_face);
        return;
    }
}

void UI_Character::CharacterHide(std::string tag_name) {
    const bool all = tag_name == "all";
    for (Character& member : setting) {
        // The second test leaves out members with no known position: an empty `now_position` would
        // otherwise match an empty tag or "all". Hiding keeps the record, so hiding the same place
        // again is harmless.
        const bool hit = (all || tag_name == member.now_position) &&
                         (member.now_position == "left" || member.now_position == "right" ||
                          member.now_position == "center");
        if (hit && member.chara_obj) member.chara_obj->SetActive(false);
    }
}

void UI_Character::CharacterSpot(platform::UISprite* chara_sprt) {
    if (chara_sprt) chara_sprt->color = platform::Color{1, 1, 1, 1};
}

// Unlike the name and colour lookups, this does not stop at the first match: members sharing the
// tag all get the picture.
void UI_Character::CharacterFace(SelectCharacter tag_name, std::string face_sprite) {
    for (Character& member : setting)
        if (member.tag == tag_name && member.chara_face) member.chara_face->sprite = face_sprite;
}

std::string UI_Character::CharacterName(SelectCharacter tag_name) const {
    for (const Character& member : setting)
        if (member.tag == tag_name) return member.name;
    return {};
}

// An unknown tag gives opaque white, the same value a member has when no colour was set for it.
platform::Color UI_Character::GetCharacterColor(SelectCharacter tag_name) const {
    for (const Character& member : setting)
        if (member.tag == tag_name) return member.chara_color;
    return platform::Color{1, 1, 1, 1};
}

}  // namespace game
