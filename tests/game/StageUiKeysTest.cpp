// The keys the README promises players, on the real stage UI: which button each key presses as
// panels and bars come and go.
#include <gtest/gtest.h>

#include "platform/scene/GameObject.h"
#include "platform/scene/KeyShortcuts.h"
#include "support/EngineFixture.h"

namespace {

using platform::GameObject;
using platform::KeyShortcuts;

class StageUiKeysTest : public testing_support::EngineFixture {};

TEST_F(StageUiKeysTest, TheStageUiTakesTheKeysPlayersAreToldOf) {
    Load("include \"fragments/stage_ui.frag\"");
    Obj("UI/TopFade")->SetActive(false);  // the black cover takes every tap until a stage shows
    struct Step {
        const char* show;  // shown before the key ("-" first: hidden), or nullptr
        const char* key;
        const char* pressed;
    };
    const Step steps[] = {
        {"UI/Toolbar/Bottom/MoveBar", "Left", "BtnMoveLeft"},
        {nullptr, "Right", "BtnMoveRight"},
        {nullptr, "Down", "BtnMoveCenter"},
        {nullptr, "M", "BtnMenuShow"},
        {nullptr, "H", "BtnHintMenuShow"},
        {"-UI/Toolbar/Bottom/MoveBar", "Left", ""},
        {"UI/Toolbar/Bottom/ActionBar", "Space", ""},
        {"UI/Toolbar/Bottom/ActionBar/BtnTap", "Space", "BtnTap"},
        {nullptr, "Return", "BtnTap"},
        {nullptr, "Escape", ""},
        {"-UI/Toolbar/Bottom/ActionBar/BtnTap", "Space", ""},
        // Leaving a close-up is on purpose: the keys that read on never press the back button.
        {"UI/Toolbar/Bottom/ActionBar/BtnBack", "Space", ""},
        {nullptr, "Return", ""},
        {nullptr, "Escape", "BtnBack"},
        {nullptr, "BackSpace", "BtnBack"},
        {"-UI/Toolbar/Bottom/ActionBar/BtnBack", "Escape", ""},
        {"UI/Toolbar/Bottom/ActionBar/BtnClose", "Escape", "BtnClose"},
        {nullptr, "Space", ""},
        {"UI/Menu", "Escape", "BtnMenuClose"},
        {nullptr, "M", ""},  // under the menu
        {"UI/Hint", "BackSpace", "BtnHintMenuClose"},
        {"-UI/Hint", "Escape", "BtnMenuClose"},
    };
    for (const Step& step : steps) {
        if (step.show) {
            bool hide = step.show[0] == '-';
            GameObject* o = Obj(step.show + (hide ? 1 : 0));
            ASSERT_NE(o, nullptr) << step.show;
            o->SetActive(!hide);
        }
        GameObject* target = KeyShortcuts::Target(*engine, step.key);
        EXPECT_EQ(target ? target->Name() : "", step.pressed)
            << step.key << " after " << (step.show ? step.show : "(no change)");
    }
}

}  // namespace
