// The controller of the test stage (the stage scene numbered 0, "Stage00"): no puzzle, no
// music, a test item to pick up and use, faces of its own for the System speaker. No scene move
// leads here; it is loaded directly.
#pragma once

#include <vector>

#include "game/framework/GameManager.h"

namespace game {

class UI_Fade;

class Manager00 : public GameManager {
    ESCAPE_COMPONENT(Manager00)
public:
    static constexpr const char* TEST_ITEM = "item_dummy_01";

    std::vector<platform::GameObject*> faceset_01;  // faces of the System speaker
    platform::GameObject* dummy = nullptr;          // the test item's pick-up picture

    void StageAwake() override;
    platform::Routine StageStart() override;
    void TapBtnAction() override;
    void BackBtnAction() override;

    void FaceChange(SelectCharacter chara, int num);
    void GetTest();
    void UseTest();
    void InputAction01(int /*num*/) {}
    void InputClear01() {}
    void InputFaild01() {}

private:
    UI_Fade* top_fade = nullptr;
    UI_Fade* bottom_fade = nullptr;
};

}  // namespace game
