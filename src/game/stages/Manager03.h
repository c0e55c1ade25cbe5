// The controller of stage 3 ("Stage03"): the girl's clockwork bird, Pip, lies in pieces in the
// workshop, where she hid them after she took him apart and could not put him back. She draws
// him for the man: a body and a pair of wings, with the signs along his side that are his name.
// The body lies in the desk drawer, whose keypad wants that name as numbers (the scratches on
// the desk's pull-out board say which sign is which number); the wings lie in the cold
// furnace. Taking the second piece fits the bird together in a scripted text, and winding him
// snaps a wing off. Back at the clearing she remembers the glue in the cabin; glued, Pip goes
// back to her and the stage is clear.
#pragma once

#include <string>
#include <vector>

#include "game/framework/GameManager.h"
#include "platform/core/Routine.h"

namespace game {

class Sc00_CharaSet;
class St03_Input;

class Manager03 : public GameManager {
    ESCAPE_COMPONENT(Manager03)
public:
    ESCAPE_FIELD(Sc00_CharaSet*, sc00_chara);
    ESCAPE_FIELD(platform::GameObject*, sc00_up_chara);
    // The clearing's pictures of the girl: 1 at her tree, 2 the bush she pushes through, 3 at
    // the path, 4 the path's girl taking taps, 5 the tree's girl taking taps.
    ESCAPE_FIELD(std::vector<platform::GameObject*>, chara_00);
    ESCAPE_FIELD(platform::GameObject*, st03_arrow);
    // 0 and 1: the piece taken last, then the two fitted, in that piece's close-up; 2 and 3:
    // the whole bird and its key turning, 4 and 5: the bird without its wing and the wing
    // snapped off, in the broken bird's close-up.
    ESCAPE_FIELD(std::vector<platform::GameObject*>, st03_parts);
    // Elements 0 and 1 of st03_parts as the body's close-up draws them: they stand in for the
    // wings' pair when the body is the piece taken last.
    ESCAPE_FIELD(std::vector<platform::GameObject*>, st03_parts_01);
    ESCAPE_FIELD(platform::GameObject*, st03_glue);
    ESCAPE_FIELD(std::vector<platform::GameObject*>, st03_mecha_01);
    ESCAPE_FIELD(std::vector<platform::GameObject*>, st03_mecha_02);
    ESCAPE_FIELD(platform::GameObject*, st03_input_obj);
    // The keypad as the room shows it on the desk's drawer, gone with st03_input_obj.
    ESCAPE_FIELD(platform::GameObject*, st03_input_room);
    ESCAPE_FIELD(St03_Input*, st03_input);
    ESCAPE_FIELD(std::vector<platform::GameObject*>, st03_input_btns);

    std::optional<StageOpening> Opening() const override;
    void Gimmic(platform::GameObject* obj3d, platform::GameObject* obj2d) override;
    void TapBtnAction() override;
    void BackBtnAction() override;
    void LocationEvent(int screen_num) override;

    // Keypad handlers bound in the scene.
    void InputAction01(int num);
    void InputCheck01();
    void InputClear01();
    void InputFaild01();
    void FaceChange(SelectCharacter chara, std::string face_num);

    // Read by tests.
    int PartsTaken() const { return get_cnt; }
    int MechaState() const { return use_mecha; }

private:
    static const GimmickTable<Manager03>& Gimmicks();      // by tapped object
    static const GimmickTable<Manager03>& LineGimmicks();  // by a line's gimmick code

    void SetFace(const std::string& face_num);
    void ShowArm(size_t pose, bool shown);
    void ShowEmo(bool shown);
    void HideArms();
    // Every Get: the item arrives selected, the open close-up gives way to the item's own.
    void Receive(const char* item_name, const char* text_name, int text_line);
    // Taking a piece of the bird: the count chooses the pick-up text.
    void TakePart(const std::vector<platform::GameObject*>& pictures, const char* item_name,
                  const char* first_text);

    void GetMecha01();
    void GetMecha02();
    void GetMecha04();
    void GetGlue();
    void GetHint();
    void UseMecha();
    void UseGlue();
    void UseMecha03();

    platform::Routine IntroEvent01();
    platform::Routine IntroEvent02();
    platform::Routine SetParts01();
    platform::Routine SetParts02();
    platform::Routine BrokenMecha();
    platform::Routine RepairMecha();
    platform::Routine OpenLockDrawer();
    platform::Routine ClearEvent();
    platform::Routine InputEvent(int num);
    platform::Routine CheckEvent();
    platform::Routine FaildEvent();

    int get_cnt = 0;
    int use_mecha = 0;  // 1 broken, 2 shown to the girl, 3 her text closed
};

}  // namespace game
