// The rows of a gimmick table: which row of a name acts, and what a name in no row does.
#include "game/framework/GimmickTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A stand-in controller: a door that opens with the key, a bell, a gate that never opens.
struct Lock {
    bool has_key = false;
    std::vector<std::string> done;
    void Open() { done.push_back("open"); }
};

const game::GimmickTable<Lock>& Rows() {
    static const game::GimmickTable<Lock> rows = {
        {"Door", [](const Lock& l) { return l.has_key; }, &Lock::Open},
        {"Door", game::ALWAYS, [](Lock& l) { l.done.push_back("locked"); }},
        {"Bell", game::ALWAYS, [](Lock& l) { l.done.push_back("ring"); }},
        {"Bell", game::ALWAYS, [](Lock& l) { l.done.push_back("ring again"); }},
        {"Gate", [](const Lock&) { return false; }, [](Lock& l) { l.done.push_back("gate"); }},
        {"Mat", game::ALWAYS, nullptr},  // a name that is known and does nothing
    };
    return rows;
}

struct Case {
    const char* name;
    bool has_key;
    bool acted;
    std::vector<std::string> done;
};

}  // namespace

TEST(GimmickTable, TheFirstRowOfTheNameWhoseConditionHoldsActsAlone) {
    const Case cases[] = {
        {"Door", true, true, {"open"}},
        {"Door", false, true, {"locked"}},  // falls through to the next row of the name
        {"Bell", false, true, {"ring"}},    // later rows of the name wait their turn
        {"Gate", true, false, {}},          // no row of the name holds
        {"Mat", false, true, {}},
        {"Window", true, false, {}},  // in no row
        {"door", true, false, {}},    // names are compared exactly
        {"", true, false, {}},
    };
    for (const Case& c : cases) {
        Lock lock;
        lock.has_key = c.has_key;
        EXPECT_EQ(game::RunGimmick(Rows(), lock, c.name), c.acted) << c.name;
        EXPECT_EQ(lock.done, c.done) << c.name << (c.has_key ? " with the key" : "");
    }
}
