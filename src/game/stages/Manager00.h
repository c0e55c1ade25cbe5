// The controller of the test stage (the stage scene numbered 0, "Stage00"): no puzzle, no
// music, a test item to pick up and use, faces of its own for the System speaker. No scene move
// leads here; it is loaded directly.
#pragma once

#include <vector>

#include "game/framework/GameManager.h"

namespace game {

class Manager00 : public GameManager {
    ESCAPE_COMPONENT(Manager00)
public:
    static constexpr const char* TEST_ITEM = "item_dummy_01";

    ESCAPE_FIELD(std::vector<platform::GameObject*>, faceset_01);  // the System speaker's faces
    ESCAPE_FIELD(platform::GameObject*, dummy);  // the test item's pick-up picture

    std::optional<StageOpening> Opening() const override;
    void TapBtnAction() override;
    void BackBtnAction() override;

    void FaceChange(SelectCharacter chara, int num);
    void GetTest();
    void UseTest();
    void InputAction01(int /*num*/) {}
    void InputClear01() {}
    void InputFaild01() {}
};

}  // namespace game
