// A controller's reactions as rows of (name, condition, effect), read the way a stage's puzzle
// is written down: the tapped object's name in Gimmic, the gimmick code of a dialogue line in
// TapBtnAction, the shared world's objects in CommonGimmic.
//
//   const GimmickTable<Manager01>& Manager01::Gimmicks() {
//       static const GimmickTable<Manager01> rows = {
//           {"St01_Gear", ALWAYS, &Manager01::GetGear},
//           {"Up_Pen_01", ItemSelected("item_sharpener_01"), &Manager01::UseSharpener},
//           {"St01_Chara", ALWAYS, Run(&Manager01::IntroEvent03, "IntroEvent03")},
//       };
//       return rows;
//   }
//
// The first row whose name matches and whose condition holds acts; a name in no row, or whose
// rows' conditions all fail, does nothing. Rows of one name are tried in their order, so a
// name's rows read as "if ..., otherwise if ...".
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/core/Routine.h"

namespace game {

template <class M>
struct GimmickRow {
    std::string_view name;
    std::function<bool(const M&)> when;  // empty: always
    std::function<void(M&)> effect;
};

template <class M>
using GimmickTable = std::vector<GimmickRow<M>>;

// The condition of a row that always acts.
inline constexpr std::nullptr_t ALWAYS = nullptr;

// Runs the row of `table` for `name` on `controller`; false when no row acted.
template <class M>
bool RunGimmick(const GimmickTable<M>& table, M& controller, std::string_view name) {
    for (const GimmickRow<M>& row : table) {
        if (row.name != name || (row.when && !row.when(controller))) continue;
        if (row.effect) row.effect(controller);
        return true;
    }
    return false;
}

// Whether a row of `table` would act for `name` now (what RunGimmick would run).
template <class M>
bool Answers(const GimmickTable<M>& table, const M& controller, std::string_view name) {
    for (const GimmickRow<M>& row : table)
        if (row.name == name && (!row.when || row.when(controller))) return true;
    return false;
}

// Whether `table` has a row for `name` at all, whatever its condition.
template <class M>
bool HasRow(const GimmickTable<M>& table, std::string_view name) {
    for (const GimmickRow<M>& row : table)
        if (row.name == name) return true;
    return false;
}

// An effect that starts one of the controller's routines, named for error messages.
template <class M>
std::function<void(M&)> Run(platform::Routine (M::*routine)(), const char* routine_name) {
    return [routine, routine_name](M& m) { m.StartRoutine((m.*routine)(), routine_name); };
}

}  // namespace game
