// The stage side of the pads that stages share: the pressed look, the check key, the
// wrong-entry routine and the delayed check of a dial pad.
#include <gtest/gtest.h>

#include "game/FrameworkFixture.h"
#include "game/framework/ScreenManager.h"
#include "game/framework/UpscreenManager.h"
#include "game/stages/DialPad.h"
#include "game/stages/PadRoutines.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/SpriteRenderer.h"

using framework_test::FrameworkFixture;
using game::PadRoutines;
using platform::GameObject;

namespace {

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
    Gm()->StartRoutine(PadRoutines::PressKey(keys, keys[1], "input_01"));
    for (GameObject* k : keys) EXPECT_FALSE(ColliderOn(k));
    EXPECT_TRUE(SpriteOn(keys[0]));
    EXPECT_FALSE(SpriteOn(keys[1]));
    Seconds(0.05);
    EXPECT_FALSE(ColliderOn(keys[2]));
    Seconds(0.1);
    for (GameObject* k : keys) {
        EXPECT_TRUE(ColliderOn(k));
        EXPECT_TRUE(SpriteOn(k));
    }
}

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
    Gm()->text_pointer = 0;
    Gm()->StartRoutine(PadRoutines::WrongEntry(Gm(), [&resets] { ++resets; }));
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
    for (int element : {0, 0, 1}) {  // 2, 1: the answer
        pad->ToggleInput(element);
        check.Restart(*Gm(), pad);
        Seconds(0.3);
    }
    EXPECT_TRUE(check.Pending());
    EXPECT_EQ(right + wrong, 0);
    Seconds(0.3);
    EXPECT_FALSE(check.Pending());
    EXPECT_EQ(right, 1);
    EXPECT_EQ(wrong, 0);
}
