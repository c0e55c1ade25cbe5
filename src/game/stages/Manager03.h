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

#include "game/stages/KeyPad.h"
#include "game/stages/PadRoutines.h"
#include "game/stages/StageTables.h"
#include "platform/core/Routine.h"

namespace game {

class Manager03 : public StageTables<Manager03> {
    ESCAPE_COMPONENT(Manager03)
public:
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
    void BackBtnAction() override;
    void LocationEvent(int screen_num) override;
    static const GimmickTable<Manager03>& Gimmicks();      // by tapped object
    static const GimmickTable<Manager03>& LineGimmicks();  // by a line's gimmick code

    // Keypad handlers bound in the scene.
    void InputAction01(int num) { keypad.Press(num); }
    void InputCheck01() { keypad.Check(); }
    void InputClear01() { StartRoutine(OpenLockDrawer(), "OpenLockDrawer"); }
    void InputFaild01() { keypad.WrongEntry(); }

    // Read by tests.
    int PartsTaken() const { return get_cnt; }
    int MechaState() const { return use_mecha; }

private:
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

    int get_cnt = 0;
    int use_mecha = 0;  // 1 broken, 2 shown to the girl, 3 her text closed
    KeyPadHandlers keypad{*this, st03_input_btns, st03_input, "input_01"};
};

}  // namespace game
