// The tap handling every stage writes the same way, from the stage's own gimmick tables:
//
//   class Manager0N : public StageTables<Manager0N> {
//   public:
//       static const GimmickTable<Manager0N>& Gimmicks();      // by tapped object
//       static const GimmickTable<Manager0N>& LineGimmicks();  // by a line's gimmick code
//   };
//   ESCAPE_REGISTER_COMPONENT(Manager0N, GirlStage) { ... }
//
// Gimmic runs the base handling, then the row of Gimmicks() for the tapped object; TapBtnAction
// runs the base reaction and the girl's "ff_" face, then the row of LineGimmicks() for the code
// of the line just started; StageAnswers tells the spots and the remarks which taps Gimmicks()
// answers. Both tables are public and required, so that a table the template
// cannot reach is a compile error rather than taps that silently do nothing; a controller that
// reacts to no tap of its own (the ending) returns an empty Gimmicks(). The template holds
// nothing, so the registered base of a stage is GirlStage.
#pragma once

#include <string_view>

#include "game/framework/GimmickTable.h"
#include "game/stages/GirlStage.h"

namespace game {

template <class Derived>
class StageTables : public GirlStage {
public:
    void Gimmic(platform::GameObject* obj3d, platform::GameObject* obj2d) override {
        GirlStage::Gimmic(obj3d, obj2d);
        // Also while the base tap limiter holds the base handling back.
        if (obj3d) RunGimmick(Derived::Gimmicks(), Self(), obj3d->Name());
    }

    void TapBtnAction() override {
        GirlStage::TapBtnAction();
        RunGimmick(Derived::LineGimmicks(), Self(), TextGimmic());
    }

    bool StageAnswers(std::string_view name) const override {
        return Answers(Derived::Gimmicks(), static_cast<const Derived&>(*this), name);
    }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
};

}  // namespace game
