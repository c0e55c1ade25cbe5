/*
 * Lets one item be picked up and used, and switches on a face when a text line asks for it.
 * GetTest hides the pick-up picture, hands over the item and shows its close-up; UseTest takes the
 * item back if it is the selected one. Back presses move two flags on, one per press.
 */
#include "game/stages/Manager00.h"

#include "game/framework/ItemManager.h"

namespace game {

ESCAPE_REGISTER_COMPONENT(Manager00, GameManager) {
    type.Method("GetTest", &Manager00::GetTest);
    type.Method("UseTest", &Manager00::UseTest);
    type.Method("InputAction01", &Manager00::InputAction01);
    type.Method("InputClear01", &Manager00::InputClear01);
    type.Method("InputFaild01", &Manager00::InputFaild01);
}

// The test stage plays no music, leaves the banner alone and has no opening text: the move
// buttons are there at once.
std::optional<StageOpening> Manager00::Opening() const {
    StageOpening opening;
    opening.music.clear();
    opening.banner = false;
    return opening;
}

void Manager00::TapBtnAction() {
    GameManager::TapBtnAction();
    // Other gimmick codes end here; face_01 shows the first face, and only if the line's speaker
    // is System.
    if (TextGimmic() != "face_01") return;
    if (const TextParameter* line = TextLine()) FaceChange(line->character, 0);
}

void Manager00::BackBtnAction() {
    GameManager::BackBtnAction();
    // The first press sets intro_flg, the second clear_flg, and later ones change neither.
    if (intro_flg == 0)
        intro_flg = 1;
    else if (clear_flg == 0)
        clear_flg = 1;
}

void Manager00::FaceChange(SelectCharacter chara, int num) {
    if (chara != SelectCharacter::System) return;
    // Faces are only switched on here; none is switched off.
    if (num >= 0 && static_cast<size_t>(num) < faceset_01.size()) SetActive(faceset_01[num], true);
}

void Manager00::GetTest() {
    SetActive(dummy, false);
    ItemGet(TEST_ITEM, true);
    UpscreenClose();
    UpscreenShow(TEST_ITEM, "item");
    TextShow("Common", 4);
}

void Manager00::UseTest() {
    if (Selected(TEST_ITEM)) {
        ItemUse(TEST_ITEM);
        UpscreenShow(TEST_ITEM, "upscreen");
        TextShow("Common", 6);
    } else {
        TextShow("Common", 0);
    }
}

}  // namespace game
