// The stage side of the pads that stages share: the pressed look, the check key, the
// wrong-entry routine, the delayed check of a dial pad, the keypads' key list and a stage's
// keypad handlers.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/FrameworkFixture.h"
#include "game/framework/ScreenManager.h"
#include "game/framework/UpscreenManager.h"
#include "game/stages/DialPad.h"
#include "game/stages/KeyPad.h"
#include "game/stages/PadRoutines.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/SpriteRenderer.h"

using framework_test::FrameworkFixture;
using game::KeyPadKeys;
using game::PadRoutines;
using platform::GameObject;

namespace {

// These tests add small pads to a loaded stage, start the shared pad routines on the stage's
// manager and compare the state right after the start with the state once the waits have passed. A
// press first locks colliders and hides a picture, then restores them, and only after that enters
// a digit or asks the pad to check. The pad answers through its clear and faild events, which the
// tests count. The later cases go through a stage's handlers and through placed key prefabs, which
// end in the same routines.
const char* const PAD = R"SCN(
node Pad {
    St01_Input mode=Sprite input_max=3 answer_text="21" autocheck=false input_objs=[@Pad/D0, @Pad/D1]
    node D0 { SpriteRenderer sprite="d0"  SpriteController sprite=@. sprites=["d0", "d1", "d2"] }
    node D1 { SpriteRenderer sprite="d0"  SpriteController sprite=@. sprites=["d0", "d1", "d2"] }
    node K0 { SpriteRenderer sprite="k"  BoxCollider }
    node K1 { SpriteRenderer sprite="k"  BoxCollider }
    node K2 { SpriteRenderer sprite="k"  BoxCollider }
}
)SCN";

// Both helpers dereference the component directly, so the object passed must have it. The dial
// elements D0 and D1 carry no BoxCollider and cannot be passed to this one.
bool ColliderOn(GameObject* o) {
    return o->GetComponent<platform::BoxCollider>()->enabled;
}
bool SpriteOn(GameObject* o) {
    return o->GetComponent<platform::SpriteRenderer>()->enabled;
}

}  // namespace

class PadRoutinesTest : public FrameworkFixture {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        LoadStage("Stage02", PAD);
        keys = {Obj("Pad/K0"), Obj("Pad/K1"), Obj("Pad/K2")};
    }
    std::vector<GameObject*> keys;
};

TEST_F(PadRoutinesTest, PressedKeyHidesItsPictureAndEveryKeyWaits) {
    // The routine runs up to its first wait inside StartRoutine, so the lock and the hidden
    // picture can be checked without stepping a frame.
    Gm()->StartRoutine(PadRoutines::PressKey(keys, keys[1], "input_01"));
    for (GameObject* k : keys) EXPECT_FALSE(ColliderOn(k));
    EXPECT_TRUE(SpriteOn(keys[0]));
    EXPECT_FALSE(SpriteOn(keys[1]));
    // The two waits bracket the hold: at 0.05 seconds the keys are still locked, and at 0.15 in
    // total they must be free again.
    Seconds(0.05);
    EXPECT_FALSE(ColliderOn(keys[2]));
    Seconds(0.1);
    for (GameObject* k : keys) {
        EXPECT_TRUE(ColliderOn(k));
        EXPECT_TRUE(SpriteOn(k));
    }
}

// Unlike PressKey, which locks the whole list, this routine gets one key and must leave the others
// tappable.
TEST_F(PadRoutinesTest, CheckKeyLocksOnlyItself) {
    Gm()->StartRoutine(PadRoutines::CheckKey(keys[2], "input_01"));
    EXPECT_FALSE(ColliderOn(keys[2]));
    EXPECT_FALSE(SpriteOn(keys[2]));
    EXPECT_TRUE(ColliderOn(keys[0]));
    Seconds(0.15);
    EXPECT_TRUE(ColliderOn(keys[2]));
    EXPECT_TRUE(SpriteOn(keys[2]));
}

TEST_F(PadRoutinesTest, WrongEntryHoldsTheScreenThenResetsAndShowsTheMessage) {
    int resets = 0;
    // The pointer is zeroed so that the 4 expected at the end can only have been set by the
    // routine.
    Gm()->text_pointer = 0;
    Gm()->StartRoutine(PadRoutines::WrongEntry(Gm(), [&resets] { ++resets; }));
    // Half a second in, the entry is held and nothing is reset yet. By 1.1 seconds in total the
    // reset has run once and the screen is released.
    Seconds(0.5);
    EXPECT_TRUE(Gm()->screen->blocker->ActiveSelf());  // event mode: taps held back
    EXPECT_EQ(resets, 0);
    Seconds(0.6);
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(Gm()->screen->blocker->ActiveSelf());
    EXPECT_EQ(Gm()->text_pointer, 4);  // line 4 of Common_01
}

TEST_F(PadRoutinesTest, BurstOfTapsGivesOneDelayedCheck) {
    auto* pad = Part<game::St01_Input>("Pad");
    int wrong = 0, right = 0;
    pad->faild.AddListener([&wrong] { ++wrong; });
    pad->clear.AddListener([&right] { ++right; });
    game::DelayedCheck check;
    // Element 0 is toggled twice, from 0 through 1 to 2, and element 1 once, to 1, so the entry
    // reads "21". The states on the way, "10" and "20", are wrong answers.
    for (int element : {0, 0, 1}) {  // 2, 1: the answer
        pad->ToggleInput(element);
        // Each tap restarts the wait, dropping the check the previous tap had pending. A surviving
        // earlier check would have raised faild on "10" or "20".
        check.Restart(*Gm(), pad);
        Seconds(0.3);
    }
    // The last check is still pending 0.3 seconds after its restart and done by 0.6, so the delay
    // lies between the two.
    EXPECT_TRUE(check.Pending());
    EXPECT_EQ(right + wrong, 0);
    Seconds(0.3);
    EXPECT_FALSE(check.Pending());
    EXPECT_EQ(right, 1);
    EXPECT_EQ(wrong, 0);
}

// --- Keypads: the ten digit keys first, the key at index d entering d, the check key after them

namespace {

// Drives a keypad the way the stages do: its keys call Press(code) or Check().
class KeyPadDriver : public platform::Component {
    ESCAPE_COMPONENT(KeyPadDriver)
public:
    std::vector<GameObject*> keys;
    GameObject* pad = nullptr;
    // Both calls start named routines on this component, and the pad is looked up anew each time,
    // so it need not be bound when the component is made.
    void Press(int code) {
        StartRoutine(PadRoutines::KeyPadPress(keys, code, Pad(), "input_01"), "InputEvent");
    }
    void Check() { StartRoutine(PadRoutines::KeyPadCheck(keys, Pad(), "input_01"), "CheckEvent"); }

private:
    // The scene binds the pad's object and not its component, so the component is fetched here. An
    // unbound object gives null.
    game::KeyPad* Pad() const { return pad ? pad->GetComponent<game::St02_Input>() : nullptr; }
};
ESCAPE_REGISTER_COMPONENT(KeyPadDriver, platform::Component) {
    // The names registered here are the ones the scene text uses, as in "pad=@Pad" and
    // "KeyPadDriver.Press(7)". Renaming one breaks the scene built in the prefab test.
    type.Field("keys", &KeyPadDriver::keys).Field("pad", &KeyPadDriver::pad);
    type.Method("Press", &KeyPadDriver::Press).Method("Check", &KeyPadDriver::Check);
}

// The answer is the ten digits in order and input_max is 10, so pressing every key once fits the
// pad and also spells the right answer.
const char* const KEYPAD = R"SCN(
node KeyPad {
    St02_Input input_max=10 answer_text="0123456789"
    node K0 { SpriteRenderer sprite="k"  BoxCollider }
    node K1 { SpriteRenderer sprite="k"  BoxCollider }
    node K2 { SpriteRenderer sprite="k"  BoxCollider }
    node K3 { SpriteRenderer sprite="k"  BoxCollider }
    node K4 { SpriteRenderer sprite="k"  BoxCollider }
    node K5 { SpriteRenderer sprite="k"  BoxCollider }
    node K6 { SpriteRenderer sprite="k"  BoxCollider }
    node K7 { SpriteRenderer sprite="k"  BoxCollider }
    node K8 { SpriteRenderer sprite="k"  BoxCollider }
    node K9 { SpriteRenderer sprite="k"  BoxCollider }
    node Check { SpriteRenderer sprite="k"  BoxCollider }
}
)SCN";

}  // namespace

class KeyPadRoutinesTest : public FrameworkFixture {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        LoadStage("Stage02", KEYPAD);
        for (int d = 0; d < 10; ++d) keys.push_back(Obj("KeyPad/K" + std::to_string(d)));
        // The check key must come last, at index 10, because the keypad routines find keys by
        // their place in this list.
        keys.push_back(Obj("KeyPad/Check"));
        pad = Part<game::St02_Input>("KeyPad");
        pad->clear.AddListener([this] { ++clears; });
        pad->faild.AddListener([this] { ++faults; });
    }
    // Which keys show their picture now, as a string of 1 and 0 (digits 0-9, then the check).
    std::string Pictures() const {
        std::string out;
        for (GameObject* k : keys) out += SpriteOn(k) ? '1' : '0';
        return out;
    }
    std::vector<GameObject*> keys;
    game::St02_Input* pad = nullptr;
    int clears = 0, faults = 0;
};

TEST_F(KeyPadRoutinesTest, EveryDigitKeyPressesItselfAndEntersItsDigit) {
    std::string entered;
    for (int d = 0; d < 10; ++d) {
        SCOPED_TRACE("digit " + std::to_string(d));
        Gm()->StartRoutine(PadRoutines::KeyPadPress(keys, d, pad, "input_01"));
        std::string pressed(11, '1');
        // Only the pressed key's picture is off: for digit 3 the expected string is "11101111111".
        // The colliders, in contrast, are off for the whole list.
        pressed[static_cast<size_t>(d)] = '0';
        EXPECT_EQ(Pictures(), pressed);
        for (GameObject* k : keys) EXPECT_FALSE(ColliderOn(k));
        EXPECT_EQ(pad->input_text, entered) << "the digit goes in after the press";
        Seconds(0.15);
        entered += std::to_string(d);
        EXPECT_EQ(pad->input_text, entered);
        EXPECT_EQ(Pictures(), std::string(11, '1'));
        for (GameObject* k : keys) EXPECT_TRUE(ColliderOn(k));
    }
    // By now the entry equals the answer, so a count of zero shows that a complete entry does not
    // check itself.
    EXPECT_EQ(clears + faults, 0) << "no check without the check key";
}

TEST_F(KeyPadRoutinesTest, TheCheckKeyPressesItselfNotTheThreeAndChecks) {
    // The digits go straight into the pad without a press routine, so no key is locked when the
    // check starts.
    for (int d : {0, 1, 2, 3}) pad->TenkeyInput(d);
    Gm()->StartRoutine(PadRoutines::KeyPadCheck(keys, pad, "input_01"));
    EXPECT_EQ(Pictures(), "11111111110");
    EXPECT_FALSE(ColliderOn(keys[KeyPadKeys::CHECK_INDEX]));
    // The check key locks itself alone. Key 3 is probed by name because taking the wrong list
    // entry for the check key would show up there.
    EXPECT_TRUE(ColliderOn(keys[3]));
    EXPECT_EQ(faults, 0) << "checked after the press";
    Seconds(0.15);
    EXPECT_EQ(Pictures(), std::string(11, '1'));
    // "0123" is not the ten-digit answer, so the check raises faild once. The entry stays, as
    // clearing it is not the check's work.
    EXPECT_EQ(faults, 1);
    EXPECT_EQ(pad->input_text, "0123") << "the check key enters nothing";
}

TEST_F(KeyPadRoutinesTest, AStageStepRunsBetweenThePressAndTheEntry) {
    std::string seen = "not run";
    Gm()->StartRoutine(PadRoutines::KeyPadPress(keys, 9, pad, "input_04", [&] {
        // The step must find the picture back on and the entry still empty. If it ran too early
        // the text would end in "during the press", and if it ran after the entry the text would
        // start with "9".
        seen = pad->input_text + (SpriteOn(keys[9]) ? " after the press" : " during the press");
    }));
    Seconds(0.15);
    EXPECT_EQ(seen, " after the press");
    EXPECT_EQ(pad->input_text, "9");
}

// A stage's handlers are made with the controller, before its scene binds the keys and the
// pad: they read both at each call.
TEST_F(KeyPadRoutinesTest, StageHandlersPressCheckAndResetWhatTheSceneBoundLater) {
    std::vector<GameObject*> bound_keys;
    game::St02_Input* bound_pad = nullptr;
    std::vector<std::string> steps;
    // The handlers are built while the key list is empty and the pad is null, and both are filled
    // in afterwards. That works because they refer to these variables and do not copy them, so the
    // variables must outlive the handlers.
    game::KeyPadHandlers handlers{*Gm(),
                                  bound_keys,
                                  bound_pad,
                                  "input_01",
                                  [&] { steps.push_back("entry after " + pad->input_text); },
                                  [&] { steps.push_back("wrong with " + pad->input_text); }};
    bound_keys = keys;
    bound_pad = pad;

    handlers.Press(4);
    EXPECT_EQ(Pictures(), "11110111111");
    Seconds(0.15);
    handlers.Press(2);
    Seconds(0.15);
    EXPECT_EQ(pad->input_text, "42");
    // The stage's step runs before the digit goes in, so it sees an empty entry at the first press
    // and "4" at the second.
    EXPECT_EQ(steps, (std::vector<std::string>{"entry after ", "entry after 4"}));

    handlers.Check();
    EXPECT_EQ(Pictures(), "11111111110");
    Seconds(0.15);
    EXPECT_EQ(faults, 1);
    EXPECT_EQ(pad->input_text, "42") << "the pad waits for the stage's reset";

    Gm()->text_pointer = 0;
    // Check only raises faild; the wrong-entry routine is a separate call, made here by hand. It
    // keeps "42" during the hold, runs the stage's step on it and then empties the pad.
    handlers.WrongEntry();
    Seconds(0.5);
    EXPECT_TRUE(Gm()->screen->blocker->ActiveSelf());
    EXPECT_EQ(pad->input_text, "42");
    Seconds(0.6);
    EXPECT_EQ(pad->input_text, "");
    EXPECT_EQ(steps.back(), "wrong with 42") << "the stage's step comes before the reset";
    EXPECT_FALSE(Gm()->screen->blocker->ActiveSelf());
    EXPECT_EQ(Gm()->text_pointer, 4);  // line 4 of Common_01
}

TEST_F(KeyPadRoutinesTest, CodesFindTheirKeys) {
    struct Case {
        int code;
        GameObject* key;
    };
    // Codes are not list indexes beyond the digits: 100 is the check key at index 10, while code
    // 10 finds nothing although keys[10] exists. Code 101 is null here because this list has no
    // reset key.
    const Case cases[] = {{0, keys[0]},   {3, keys[3]},  {9, keys[9]},  {100, keys[10]},
                          {101, nullptr}, {10, nullptr}, {-1, nullptr}, {42, nullptr}};
    for (const Case& c : cases) EXPECT_EQ(KeyPadKeys::KeyFor(keys, c.code), c.key) << c.code;
    EXPECT_EQ(KeyPadKeys::DigitKeys(keys),
              std::vector<GameObject*>(keys.begin(), keys.begin() + 10));
    // A pad with a reset key lists it after the check key.
    std::vector<GameObject*> with_reset = keys;
    with_reset.push_back(Obj("KeyPad"));  // any object but the others stands for it
    EXPECT_EQ(KeyPadKeys::KeyFor(with_reset, 101), with_reset[KeyPadKeys::RESET_INDEX]);
}

// The key prefab as a stage places it: the instance's picture, its collider where the picture
// is, the press bound to the stage, and the socket showing while the key is down.
class KeyPadKeyPrefabTest : public FrameworkFixture {};

TEST_F(KeyPadKeyPrefabTest, KeysAsTheStagesPlaceThem) {
    // The text is left open after the driver's line, so the keys appended in the loop become
    // children of Pad. The closing brace is added after the loop.
    std::string scene = R"SCN(
node Pad pos=(0, 0, -0.5) {
    St02_Input input_max=4 answer_text="7"
    KeyPadDriver pad=@Pad keys=[@Pad/K0, @Pad/K1, @Pad/K2, @Pad/K3, @Pad/K4, @Pad/K5, @Pad/K6, @Pad/K7, @Pad/K8, @Pad/K9, @Pad/K100]
)SCN";
    // Code 10 stands for the check key, which is named K100, uses the "check" picture and calls
    // Check without an argument.
    for (int code = 0; code <= 10; ++code) {
        const std::string name = code < 10 ? std::to_string(code) : "100";
        const std::string picture = code < 10 ? std::to_string(code) : "check";
        const std::string call =
            code < 10 ? "KeyPadDriver.Press(" + name + ")" : "KeyPadDriver.Check";
        // The keys form a grid four wide with a spacing of 1.6, the row coming from integer
        // division. Code 7 is column 3, row 1, which puts it at x 1.8 and y 1.4, clear of its
        // neighbours for the hit test.
        scene += "    instance \"prefabs/KeyPadKey.scene\" name=K" + name + " pos=(" +
                 std::to_string(-3 + 1.6 * (code % 4)) + ", " +
                 std::to_string(3 - 1.6 * (code / 4)) + ", 0) SpriteRenderer.sprite=\"keypad_key_" +
                 picture + "\" TapEventTrigger.On_Press=\"" + call + "\"\n";
    }
    scene += "}\n";
    LoadStage("Stage02", scene);
    Gm()->ScreenActive(true);
    auto* pad = Part<game::St02_Input>("Pad");
    int clears = 0;
    pad->clear.AddListener([&clears] { ++clears; });
    GameObject* seven = Obj("Pad/K7");
    EXPECT_EQ(seven->GetComponent<platform::SpriteRenderer>()->sprite, "keypad_key_7");
    // The sprite name is only text, so the picture's file is looked for separately.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ESCAPE_SOURCE_DIR) /
                                        "assets/sprites/keypad_key_7.svg"));
    Tap("K7");  // through the real hit test
    // While the key is down its own picture is hidden and its Socket child shows instead. The wait
    // below brings the picture back and enters the digit.
    EXPECT_FALSE(SpriteOn(seven));
    EXPECT_TRUE(SpriteOn(Obj("Pad/K7/Socket")));
    Seconds(0.15);
    EXPECT_TRUE(SpriteOn(seven));
    EXPECT_EQ(pad->input_text, "7");
    // The answer is the single digit "7", shorter than input_max, so checking after one press must
    // raise clear once.
    Tap("K100");
    Seconds(0.15);
    EXPECT_EQ(clears, 1);
}
