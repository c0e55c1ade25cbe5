// The inventory operations of the stage controller.
#include "game/framework/GameManager.h"
#include "game/framework/ItemManager.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Character.h"
#include "game/framework/UI_Text.h"
#include "game/framework/UI_Toolbar.h"
#include "game/framework/UpscreenManager.h"
#include "platform/core/Log.h"
#include "platform/core/StringUtil.h"
#include "platform/scene/Engine.h"
#include "platform/services/AudioKit.h"

namespace game {

// Passes item pickups and uses on to the item manager, answers whether an item is selected, and
// turns a press on an item box into a new selection and sometimes a close-up. ItemSelect changes
// item_state first and then reads it back; only a state containing "_up" goes on to the close-up.
// The description is then written straight into the dialogue label instead of being run as a text
// event.
void GameManager::ItemGet(std::string item_name, bool use) {
    platform::AudioKit& audio = GetEngine().Audio();
    audio.Stop("btn_tap");
    if (use) audio.Play("item_get");
    if (item) item->ItemEnable(item_name, use);
}

// This is a substring search, so "key" also matches a state of "key_up".
bool GameManager::Selected(std::string_view item_name) const {
    return item && item->item_state.find(item_name) != std::string::npos;
}

// The name is moved into the closure, so the condition can outlive the caller's argument; the
// selection is read only when the condition is evaluated.
std::function<bool(const GameManager&)> GameManager::ItemSelected(std::string item_name) {
    return
        [item_name = std::move(item_name)](const GameManager& g) { return g.Selected(item_name); };
}

void GameManager::ItemUse(std::string item_name) {
    if (item) item->ItemDisable(item_name);
}

void GameManager::ItemSelect(int item_num) {
    if (!item || !item->HasBox(item_num)) {
        platform::Log::Warn("item box " + std::to_string(item_num) + " does not exist");
        return;
    }
    item->ChangeItemState(item_num, "");
    PlaySound("btn_item");
    if (!platform::Contains(item->item_state, "_up")) return;

    platform::UISprite* shown = item->item_sprite[item_num];
    // The sprite on display names the close-up; the state stored for the box stands in when there
    // is no sprite object.
    std::string name = shown ? shown->sprite : item->box_state[item_num];
    // An item close-up replaces the item close-up open before it.
    if (up_screen && platform::Contains(up_screen->now_up, "item"))
        UpscreenBack();
    else
        UpscreenClose();
    // UpscreenSituation has no sound for "soundoff", so "btn_item" is the only sound requested
    // here.
    UpscreenShow(name, "soundoff");

    std::string description = item->item_setting.Find(item->box_state[item_num]);
    if (ui && ui->text) ui->text->StopScroll();
    // TextShow raises this blocker, and a line cut short may not have lowered it again.
    if (up_screen) SetActive(up_screen->blocker, false);
    if (ui && ui->text) {
        if (platform::UILabel* label = ui->text->text_labels) {
            label->color = {1, 1, 1, 1};
            label->SetText("");
            label->SetText(description);
            label->alignment = platform::TextAlign::Left;
        }
    }
    // A description has no speaker: the name of whoever spoke last must not stand over it.
    if (ui && ui->chara && ui->chara->name_labels) ui->chara->name_labels->SetText("");
    if (ui && ui->tool) {
        // The frames must come on after the close-up change, because UpscreenClose runs TextClose,
        // which hides them both.
        SetActive(ui->tool->bottom.text_frame, true);
        SetActive(ui->tool->bottom.chara_frame, true);
        ui->tool->ChangeBtnAction("back");
    }
}

}  // namespace game
