/*
 * Loads small scenes written as text, sends key codes to a dial pad or a key pad, and compares the
 * pad's entry, its pictures and the notices it sent. The notices reach a PadWatch node that each
 * scene places beside the pad, so the counts start at zero after every Load. On both kinds of pad
 * 100 checks the entry and 101 resets it; lower codes are a dial's index or a typed digit.
 */
#include <gtest/gtest.h>

#include "game/stages/DialPad.h"
#include "game/stages/KeyPad.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/SpriteRenderer.h"
#include "support/EngineFixture.h"

using namespace platform;
using game::DialPad;
using game::KeyPad;

namespace {

// Counts the pad's notifications.
class PadWatch : public Component {
    ESCAPE_COMPONENT(PadWatch)
public:
    int clears = 0, faults = 0;
    void Clear() { ++clears; }
    void Faild() { ++faults; }
};
// The pads find these methods through the strings "PadWatch.Clear" and "PadWatch.Faild" in the
// scene text, so the names here must match those letter for letter.
ESCAPE_REGISTER_COMPONENT(PadWatch, Component) {
    type.Method("Clear", &PadWatch::Clear).Method("Faild", &PadWatch::Faild);
}

}  // namespace

class PadTest : public testing_support::EngineFixture {
protected:
    PadWatch* watch() { return Obj("Watch")->GetComponent<PadWatch>(); }
};

TEST_F(PadTest, DialPadEntriesAgainstOneAnswer) {
    struct Case {
        const char* name;
        bool autocheck;
        std::vector<int> taps;  // key codes, in order
        int clears, faults;
        std::string entry;
    };
    // The entry has one digit per dial, A to C, and a tap moves its dial one state on. So 0, 2, 2,
    // 2 turns A once and C three times, giving 103. Five taps on B with input_max=4 run 1, 2, 3,
    // 0, 1 and leave 010. With autocheck the first row's taps pass 100, 101 and 102, three faults,
    // before 103 clears.
    const Case cases[] = {
        {"right combination, checked by key", false, {0, 2, 2, 2, 100}, 1, 0, "103"},
        {"wrong combination", false, {0, 100}, 0, 1, "100"},
        {"dial wraps from the last state to 0", false, {1, 1, 1, 1, 1, 100}, 0, 1, "010"},
        {"reset returns every dial to 0", false, {0, 1, 101}, 0, 0, "000"},
        {"autocheck reports every wrong tap and the right one once",
         true,
         {0, 2, 2, 2},
         1,
         3,
         "103"},
        {"a solved pad ignores later checks", false, {0, 2, 2, 2, 100, 100, 0, 100}, 1, 0, "203"},
    };
    for (const auto& tc : cases) {
        Load(std::string(R"SCN(
node Watch { PadWatch }
node Pad { St01_Input mode=Sprite input_objs=[@Pad/A, @Pad/B, @Pad/C] answer_text="103" input_max=4
           autocheck=)SCN") +
             (tc.autocheck ? "true" : "false") +
             R"SCN( clear="PadWatch.Clear" faild="PadWatch.Faild"
    node A { SpriteRenderer sprite="d0"  BoxCollider  SpriteController sprite=@. sprites=["d0", "d1", "d2", "d3"] }
    node B { SpriteRenderer sprite="d0"  BoxCollider  SpriteController sprite=@. sprites=["d0", "d1", "d2", "d3"] }
    node C { SpriteRenderer sprite="d0"  BoxCollider  SpriteController sprite=@. sprites=["d0", "d1", "d2", "d3"] }
}
)SCN");
        Frames();  // Start() builds the state list
        auto* pad = Obj("Pad")->GetComponent<game::St01_Input>();
        // Calls the pad directly, past the colliders, so even a solved pad can be turned: the last
        // row's extra tap moves A to 2, yet the check after it reports nothing.
        for (int key : tc.taps) pad->ToggleInput(key);
        EXPECT_EQ(watch()->clears, tc.clears) << tc.name;
        EXPECT_EQ(watch()->faults, tc.faults) << tc.name;
        EXPECT_EQ(pad->EntryText(), tc.entry) << tc.name;
        // B is the middle dial, so its picture must follow the second digit: entry 010 needs d1 on
        // B.
        EXPECT_EQ(Obj("B")->GetComponent<SpriteRenderer>()->sprite,
                  "d" + std::string(1, tc.entry[1]))
            << tc.name;
        EXPECT_EQ(Obj("A")->GetComponent<BoxCollider>()->enabled, tc.clears == 0) << tc.name;
    }
}

TEST_F(PadTest, DialPadModesAndAnswerLists) {
    // One tap moves the knob from state 0 to state 1, so the table row in force is (10, 10, 90);
    // from a start of (5, 6, 0) the result is (5, 6, 90).
    Load(R"SCN(
node Watch { PadWatch }
node Pad { St06_Input mode=Rotation input_objs=[@Pad/Knob] change_transform=[(0, 0, 0), (10, 10, 90), (0, 0, 180)]
           answer_text=["2", "1"] input_max=3 clear="PadWatch.Clear" faild="PadWatch.Faild"
    node Knob rot=(5, 6, 0) { SpriteRenderer }
}
node Empty { St07_Input_01 input_objs=[@Empty/T] input_max=2 faild="PadWatch.Faild"  node T { SpriteRenderer } }
)SCN");
    Frames();
    auto* pad = Obj("Pad")->GetComponent<game::St06_Input>();
    pad->ToggleInput(0);
    // Only the view axis comes from the table; the other two angles stay.
    EXPECT_EQ(Obj("Knob")->LocalRotation(), (Vec3{5, 6, 90}));
    pad->ToggleCheck();  // "1" is the second accepted entry
    EXPECT_EQ(watch()->clears, 1);
    auto* empty = Obj("Empty")->GetComponent<game::St07_Input_01>();
    // Both pads report to the same Watch. Pad has only cleared so far, so the one fault expected
    // below must come from Empty.
    empty->ToggleInput(0);
    empty->ToggleCheck();
    EXPECT_EQ(watch()->faults, 1);  // an empty answer list accepts nothing
}

TEST_F(PadTest, KeyPadEntries) {
    struct Case {
        const char* name;
        bool autocheck;
        std::vector<int> keys;
        int clears, faults;
        std::string entry;
        int slots_shown;
    };
    // input_max=3 caps the entry: of 1 to 5 only 123 stays, and with no check key neither counter
    // moves. With autocheck the third digit itself runs the check, so 123 counts one fault and is
    // emptied, while 471 clears and stays.
    const Case cases[] = {
        {"right code checked by key", false, {4, 7, 1, 100}, 1, 0, "471", 3},
        {"digits past the maximum are ignored", false, {1, 2, 3, 4, 5}, 0, 0, "123", 3},
        {"a wrong code stays shown without autocheck", false, {1, 2, 3, 100}, 0, 1, "123", 3},
        {"autocheck checks on the last digit and clears a wrong code",
         true,
         {1, 2, 3},
         0,
         1,
         "",
         0},
        {"autocheck accepts the right code and keeps it", true, {4, 7, 1}, 1, 0, "471", 3},
        {"reset empties entry and display", false, {4, 7, 101}, 0, 0, "", 0},
    };
    for (const auto& tc : cases) {
        Load(std::string(R"SCN(
node Watch { PadWatch }
node Pad { St02_Input display_num=[@Pad/S0, @Pad/S1, @Pad/S2] answer_text="471" input_max=3 autocheck=)SCN") +
             (tc.autocheck ? "true" : "false") +
             R"SCN( clear="PadWatch.Clear" faild="PadWatch.Faild"
    node S0 { SpriteRenderer enabled=false }
    node S1 { SpriteRenderer enabled=false }
    node S2 { SpriteRenderer enabled=false }
}
)SCN");
        auto* pad = Obj("Pad")->GetComponent<game::St02_Input>();
        for (int key : tc.keys) pad->TenkeyInput(key);
        EXPECT_EQ(watch()->clears, tc.clears) << tc.name;
        EXPECT_EQ(watch()->faults, tc.faults) << tc.name;
        EXPECT_EQ(pad->input_text, tc.entry) << tc.name;
        int shown = 0;
        for (const char* s : {"S0", "S1", "S2"})
            shown += Obj(s)->GetComponent<SpriteRenderer>()->enabled ? 1 : 0;
        EXPECT_EQ(shown, tc.slots_shown) << tc.name;
    }
}

// The player sees what was typed: a pad that names its digits' pictures shows each digit in its
// slot.
TEST_F(PadTest, KeyPadShowsTheDigitsTypedInItsSlots) {
    // Each slot starts with the picture lit, so d4 or d7 can only come from digit_sprites, where
    // the digit is the index into the list.
    Load(R"SCN(
node Watch { PadWatch }
node Pad {
    St02_Input display_num=[@Pad/S0, @Pad/S1, @Pad/S2] answer_text="471" input_max=3
        digit_sprites=["d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9"]
        clear="PadWatch.Clear" faild="PadWatch.Faild"
    node S0 { SpriteRenderer sprite="lit" enabled=false }
    node S1 { SpriteRenderer sprite="lit" enabled=false }
    node S2 { SpriteRenderer sprite="lit" enabled=false }
}
)SCN");
    auto* pad = Obj("Pad")->GetComponent<game::St02_Input>();
    auto slot = [&](const char* name) { return Obj(name)->GetComponent<SpriteRenderer>(); };
    pad->TenkeyInput(4);
    pad->TenkeyInput(7);
    EXPECT_TRUE(slot("S0")->enabled);
    EXPECT_EQ(slot("S0")->sprite, "d4");
    EXPECT_EQ(slot("S1")->sprite, "d7");
    EXPECT_FALSE(slot("S2")->enabled);
    // Reset empties the entry, so the 0 that follows lands in the first slot again and replaces
    // d4. Zero counts as a typed digit, not as an empty slot.
    pad->TenkeyInput(101);
    pad->TenkeyInput(0);
    EXPECT_EQ(slot("S0")->sprite, "d0");
    EXPECT_FALSE(slot("S1")->enabled);
}
