// The controller of stage 2 ("Stage02"): the girl has drawn all night and is hungry. She wants a
// ripe fruit from the great tree and the sandwich in her lunch basket, which she has locked
// and whose code she drew instead of writing down. The way there: the knife in its case carves
// a piece of driftwood into a handle for the cabin's right cupboard, which holds pliers and a
// hammer; the pliers cut the wire round the cabin's box, whose nail the hammer pulls out; the
// nail mends the reaching arm's claw, the arm picks the fruit, the waterfall washes it, and the
// basket's keypad opens on the things her drawing asks to count. Both foods clear the stage.
//
// The knife, its case and the arm taken in stage 1 are carried in through stored keys.
#pragma once

#include <string>
#include <vector>

#include "game/stages/KeyPad.h"
#include "game/stages/PadRoutines.h"
#include "game/stages/StageTables.h"
#include "platform/core/Routine.h"

namespace game {

class Manager02 : public StageTables<Manager02> {
    ESCAPE_COMPONENT(Manager02)
public:
    ESCAPE_FIELD(platform::GameObject*, st02_arrow);
    ESCAPE_FIELD(platform::GameObject*, st02_hint);
    ESCAPE_FIELD(std::vector<platform::GameObject*>, sc01_handle);
    ESCAPE_FIELD(std::vector<platform::GameObject*>, st02_wire);
    ESCAPE_FIELD(platform::GameObject*, sc01_shelflock);
    ESCAPE_FIELD(std::vector<platform::GameObject*>, st02_set_handle);
    ESCAPE_FIELD(platform::GameObject*, sc01_set_handle);
    ESCAPE_FIELD(std::vector<platform::GameObject*>, st02_eat_food);
    ESCAPE_FIELD(std::vector<platform::GameObject*>, st02_knife);
    // The knife case in the cabinet drawer: it goes with the knife it takes, or with the cased
    // knife carried in from stage 1.
    ESCAPE_FIELD(platform::GameObject*, st02_knifecase);
    ESCAPE_FIELD(platform::GameObject*, st02_basket);
    ESCAPE_FIELD(platform::GameObject*, st02_wood);
    ESCAPE_FIELD(platform::GameObject*, st02_nail);
    ESCAPE_FIELD(platform::GameObject*, st02_items);
    ESCAPE_FIELD(std::vector<platform::GameObject*>, st02_magichand);
    ESCAPE_FIELD(std::vector<platform::GameObject*>, st02_fruits);
    ESCAPE_FIELD(platform::GameObject*, st02_blt);
    ESCAPE_FIELD(std::vector<platform::GameObject*>, st02_basket_open);
    ESCAPE_FIELD(platform::GameObject*, st02_input_obj);
    ESCAPE_FIELD(St02_Input*, st02_input);
    ESCAPE_FIELD(std::vector<platform::GameObject*>, st02_input_btns);

    std::optional<StageOpening> Opening() const override;
    void GiveStartItems() override;
    void BackBtnAction() override;
    void LocationEvent(int screen_num) override;
    static const GimmickTable<Manager02>& Gimmicks();      // by tapped object
    static const GimmickTable<Manager02>& LineGimmicks();  // by a line's gimmick code

    // Keypad handlers and the basket's lid, bound in the scene.
    void InputAction01(int num) { keypad.Press(num); }
    void InputCheck01() { keypad.Check(); }
    void InputClear01() { StartRoutine(OpenLockBasket(), "OpenLockBasket"); }
    void InputFaild01() { keypad.WrongEntry(); }
    void St02_Basket_Open(bool open, bool sound);

    // Foods obtained so far (the washed fruit, the sandwich); read by tests.
    int FoodCount() const { return get_cnt; }

private:
    void GetKnife();
    void GetKnife2();
    void GetBasket();
    void GetWood();
    void GetWood2();
    void GetItems();
    void GetNail();
    void GetMagicHand();
    void GetMagicHand2();
    void GetFruits();
    void GetFruits2();
    void GetBLT();
    void UseKnife();
    void UseWood();
    void UseWood02();
    void UsePenchi();
    void UseHammer();
    void UseFruits();
    void UseMagicHand();
    void UseItems();

    platform::Routine IntroEvent01();
    platform::Routine IntroEvent02();
    platform::Routine CutWood();
    platform::Routine HandleSet();
    platform::Routine CutWire();
    platform::Routine RepairMagicHand();
    platform::Routine FallFruits();
    platform::Routine OpenLockBasket();
    platform::Routine EatMouth(int cnt);
    platform::Routine ClearEvent();

    int get_cnt = 0;
    KeyPadHandlers keypad{*this, st02_input_btns, st02_input, "input_01"};
};

}  // namespace game
