/*
 * Turns the panel object on and off through MenuChange, while Init picks the stage number's
 * picture from GameManager, so the stage number has to be set before Init runs.
 */
#include "game/framework/UI_Menu.h"

#include "game/framework/GameManager.h"
#include "game/framework/UI_Joint.h"

namespace game {

ESCAPE_REGISTER_COMPONENT(UI_Menu, platform::Component) {
    type.Field("obj", &UI_Menu::obj);
    type.Field("close", &UI_Menu::close);
    type.Field("st_num_01", &UI_Menu::st_num_01);
    type.Method("MenuChange", &UI_Menu::MenuChange);
}

void UI_Menu::Init() {
    GameManager* gm = GameManager::Instance();
    if (st_num_01 && gm) st_num_01->sprite = StageNumberSprite(gm->stage_num);
}

void UI_Menu::MenuChange(bool enable) {
    if (obj) obj->SetActive(enable);
}

}  // namespace game
