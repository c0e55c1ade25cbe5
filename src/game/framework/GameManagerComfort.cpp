// What the stage controller does for the player's comfort around the dialogue: how a text ends
// and how a close-up is left.
//
// Reading a text to its end never leaves a close-up. The tap button ends the text; over a
// close-up that stays (any but "TextUp", which only carries the text) the back button then takes
// its place, and the stage's back-button logic (BackBtnAction) runs when the player leaves with
// it, once, exactly as the one press that used to close both did. With nothing to stay in (no
// close-up, or "TextUp") ending the text is that press at once.
#include "game/framework/BtnManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Toolbar.h"
#include "game/framework/UpscreenManager.h"
#include "platform/scene/Engine.h"

namespace game {

bool GameManager::KeepsCloseUpAfterText() const {
    if (!up_screen || up_screen->now_up.empty() || up_screen->now_up == "TextUp") return false;
    return !(btn && btn->top_limiter);
}

void GameManager::EndText() {
    text_at_end_ = false;
    if (!KeepsCloseUpAfterText()) {
        UpscreenBack();
        BackBtnAction();
        return;
    }
    TextClose();
    if (ui && ui->tool) ui->tool->ChangeBtnAction("back");
    back_guard_until_ = GetEngine().Time().time + BACK_GUARD_SECONDS;
}

bool GameManager::BackGuarded() const {
    return GetEngine().Time().time < back_guard_until_;
}

}  // namespace game
