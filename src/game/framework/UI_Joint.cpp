#include "game/framework/UI_Joint.h"

#include <cstdlib>

#include "game/framework/GameManager.h"

namespace game {

ESCAPE_REGISTER_COMPONENT(UI_Joint, platform::Component) {
    type.Field("obj", &UI_Joint::obj);
    type.Field("st_num_01", &UI_Joint::st_num_01);
}

std::string StageNumberSprite(int stage_num) {
    // The last digit of the number as written (the test stage's -1 would otherwise give "-1").
    return "stage_num_0" + std::to_string(std::abs(stage_num % 10));
}

void UI_Joint::Init() {
    GameManager* gm = GameManager::Instance();
    if (st_num_01 && gm) st_num_01->sprite = StageNumberSprite(gm->stage_num);
}

}  // namespace game
