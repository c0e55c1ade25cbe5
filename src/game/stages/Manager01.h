// The controller of stage 1 ("Stage01"): the man wakes in the cabin after a crash, meets the
// girl in the clearing and gives her what she needs to draw: a sharpened pen and a sketchbook.
// On the way lie a gear machine whose gears show the code of the cabinet drawer's dial lock, a
// knife with its case and a reaching arm, which are carried into stage 2 through stored keys.
#pragma once

#include <string>
#include <vector>

#include "game/stages/PadRoutines.h"
#include "game/stages/StageTables.h"
#include "platform/core/Routine.h"

namespace game {

class St01_Input;

class Manager01 : public StageTables<Manager01> {
    ESCAPE_COMPONENT(Manager01)
public:
    ESCAPE_FIELD(platform::GameObject*, st01_block);
    ESCAPE_FIELD(std::vector<platform::GameObject*>, chara_00);
    ESCAPE_FIELD(platform::GameObject*, st01_chara);
    ESCAPE_FIELD(platform::GameObject*, st01_set_gear);
    ESCAPE_FIELD(platform::GameObject*, st01_lever);
    ESCAPE_FIELD(std::vector<platform::GameObject*>, st01_sketchbook_obj);
    ESCAPE_FIELD(std::vector<platform::GameObject*>, st01_page);
    ESCAPE_FIELD(platform::GameObject*, st01_noise);
    ESCAPE_FIELD(std::vector<platform::GameObject*>, st01_gear);
    ESCAPE_FIELD(platform::GameObject*, st01_sharpener);
    ESCAPE_FIELD(std::vector<platform::GameObject*>, st01_knife);
    ESCAPE_FIELD(platform::GameObject*, st01_pen);
    ESCAPE_FIELD(std::vector<platform::GameObject*>, st01_sketchbook);
    ESCAPE_FIELD(platform::GameObject*, st01_basket);
    ESCAPE_FIELD(std::vector<platform::GameObject*>, st01_magichand);
    ESCAPE_FIELD(St01_Input*, st01_input);
    ESCAPE_FIELD(std::vector<platform::GameObject*>, st01_btn_input);
    ESCAPE_FIELD(platform::GameObject*, st01_input_obj);
    ESCAPE_FIELD(platform::GameObject*, st01_knifecase);  // taken with the knife put into it
    // The room's machine and cabinet, and their pictures after the lever and the lock: the
    // room shows what the close-ups show.
    ESCAPE_FIELD(platform::GameObject*, sc01_machine);
    ESCAPE_FIELD(platform::GameObject*, sc01_machine_turned);
    ESCAPE_FIELD(platform::GameObject*, sc01_cabinet);
    ESCAPE_FIELD(platform::GameObject*, sc01_cabinet_unlocked);

    std::optional<StageOpening> Opening() const override;
    void BackBtnAction() override;
    void LocationEvent(int screen_num) override;
    static const GimmickTable<Manager01>& Gimmicks();      // by tapped object
    static const GimmickTable<Manager01>& LineGimmicks();  // by a line's gimmick code

    // Dial pad handlers bound in the scene.
    void InputAction01(int num);
    void InputClear01();
    void InputFaild01();

    // Read by tests.
    int CheckShelf() const { return check_shelf; }
    int PenState() const { return get_pen; }
    int BookState() const { return get_book; }

private:
    // Shows `later` in place of the picture of `room_obj`, which keeps taking the taps.
    static void ShowInstead(platform::GameObject* room_obj, platform::GameObject* later);
    // Closes the text and turns this stage's own sketchbook to page `num`.
    void TurnPage(int num);

    void GetGear();
    void GetSharpener();
    void GetKnife();
    void GetKnife2();
    void GetPen();
    void GetPen2();
    void GetSketchbook();
    void GetMagicHand();
    void UseItems();
    void UseGear();
    void UseSharpener();
    void UsePen();
    void UseMachine();

    platform::Routine IntroEvent01();
    platform::Routine IntroEvent02();
    platform::Routine IntroEvent03();
    platform::Routine IntroEvent04();
    platform::Routine MoveGear();
    platform::Routine OpenLockDrawer();
    platform::Routine SharpPen();
    platform::Routine St01_SketchBookPage(int num);
    platform::Routine ScreenNoise();
    platform::Routine ClearEvent();
    platform::Routine InputEvent(int num);

    int check_shelf = 0;
    int get_pen = 0;
    int get_book = 0;
    DelayedCheck invoke_check;  // the pending delayed check of the dial pad
};

}  // namespace game
