#include "game/stages/Manager00.h"

#include "game/framework/ItemManager.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Fade.h"
#include "game/framework/UI_Text.h"
#include "game/framework/UI_Toolbar.h"
#include "platform/core/StringUtil.h"
#include "platform/scene/Engine.h"

namespace game {

using platform::GameObject;
using platform::Routine;

ESCAPE_REGISTER_COMPONENT(Manager00, GameManager) {
    type.Field("faceset_01", &Manager00::faceset_01);
    type.Field("dummy", &Manager00::dummy);
    type.Method("GetTest", &Manager00::GetTest);
    type.Method("UseTest", &Manager00::UseTest);
    type.Method("InputAction01", &Manager00::InputAction01);
    type.Method("InputClear01", &Manager00::InputClear01);
    type.Method("InputFaild01", &Manager00::InputFaild01);
}

void Manager00::StageAwake() {
    GameManager::StageAwake();
    UI_Toolbar* tool = ui ? ui->tool : nullptr;
    top_fade = TakeBarFade(tool ? tool->top.obj : nullptr, 0);
    bottom_fade = TakeBarFade(tool ? tool->bottom.obj : nullptr, 0);
}

Routine Manager00::StageStart() {
    co_await GameManager::StageStart();
    co_await RevealStage(top_fade, bottom_fade);
    UI_Toolbar* tool = ui ? ui->tool : nullptr;
    ScreenActive(true);
    if (tool) tool->ChangeBtnMode("move");
}

void Manager00::TapBtnAction() {
    GameManager::TapBtnAction();
    const TextLineEvent& line = StartedLine();
    if (line.gimmic == "face_01") FaceChange(line.character, 0);
}

void Manager00::BackBtnAction() {
    GameManager::BackBtnAction();
    if (intro_flg == 0)
        intro_flg = 1;
    else if (clear_flg == 0)
        clear_flg = 1;
}

void Manager00::FaceChange(SelectCharacter chara, int num) {
    if (chara != SelectCharacter::System) return;
    if (num >= 0 && static_cast<size_t>(num) < faceset_01.size()) SetActive(faceset_01[num], true);
}

void Manager00::GetTest() {
    SetActive(dummy, false);
    ItemGet(TEST_ITEM, true);
    UpscreenClose();
    UpscreenShow(TEST_ITEM, "item");
    TextShow("Common", 4);
}

void Manager00::UseTest() {
    if (item && platform::Contains(item->item_state, TEST_ITEM)) {
        ItemUse(TEST_ITEM);
        UpscreenShow(TEST_ITEM, "upscreen");
        TextShow("Common", 6);
    } else {
        TextShow("Common", 0);
    }
}

}  // namespace game
