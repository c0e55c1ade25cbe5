/*
 * Sets up a scene's UI parts through the pointers the scene binds, passing over those that are
 * null, and raises the black cover on request even before the cover's own creation hooks have run.
 */
#include "game/framework/UIManager.h"

#include "game/framework/UI_Character.h"
#include "game/framework/UI_Clear.h"
#include "game/framework/UI_Fade.h"
#include "game/framework/UI_Hint.h"
#include "game/framework/UI_Joint.h"
#include "game/framework/UI_Menu.h"
#include "game/framework/UI_Text.h"
#include "game/framework/UI_Toolbar.h"
#include "net/HintTextDL.h"
#include "platform/scene/Engine.h"

namespace game {

ESCAPE_REGISTER_COMPONENT(UIManager, platform::Component) {
    type.Field("tool", &UIManager::tool);
    type.Field("menu", &UIManager::menu);
    type.Field("joint", &UIManager::joint);
    type.Field("hint", &UIManager::hint);
    type.Field("clear", &UIManager::clear);
    type.Field("text", &UIManager::text);
    type.Field("chara", &UIManager::chara);
    type.Field("mid_fade", &UIManager::mid_fade);
    type.Field("top_fade", &UIManager::top_fade);
    type.Field("text_dl", &UIManager::text_dl);
    type.Method("InitUI", &UIManager::InitUI);
    type.Method("SetBlackScreen", &UIManager::SetBlackScreen);
}

// The text part, the two fades and `text_dl` get no call here; the top fade is set up by
// SetBlackScreen.
void UIManager::InitUI() {
    if (tool) tool->Init();
    if (clear) clear->Init();
    if (menu) menu->Init();
    if (joint) joint->Init();
    if (chara) chara->Init();
    if (hint) hint->Init();
}

void UIManager::SetBlackScreen() {
    if (!top_fade) return;
    // Called from the controller's creation hook: the fade's tween must have had its own
    // creation hook first, or that hook would stop the tween again.
    platform::Engine& engine = GetEngine();
    if (top_fade->tween) engine.AwakeComponent(top_fade->tween);
    // The fade is woken after its tween and before Init, which drives that tween.
    engine.AwakeComponent(top_fade);
    if (top_fade->tween) top_fade->tween->game_object()->SetActive(true);
    // Init(1) runs the tween from 0 to 1 in 0.001 s, so the object has to be active by now to show
    // the cover.
    top_fade->Init(1);
}

}  // namespace game
