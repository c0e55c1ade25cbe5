// The holder of a scene's UI parts. Any part may be absent in a scene that does not need it.
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace net {
class HintTextDL;
}

namespace game {

class UI_Toolbar;
class UI_Menu;
class UI_Joint;
class UI_Hint;
class UI_Clear;
class UI_Text;
class UI_Character;
class UI_Fade;
struct TextEvent;

class UIManager : public platform::Component {
    ESCAPE_COMPONENT(UIManager)
public:
    UI_Toolbar* tool = nullptr;
    UI_Menu* menu = nullptr;
    UI_Joint* joint = nullptr;
    UI_Hint* hint = nullptr;
    UI_Clear* clear = nullptr;
    UI_Text* text = nullptr;
    UI_Character* chara = nullptr;
    UI_Fade* mid_fade = nullptr;
    UI_Fade* top_fade = nullptr;  // the black cover of scene changes and location moves
    net::HintTextDL* text_dl = nullptr;

    // Sets up every part that is present (toolbar, clear, menu, joint, speakers, hints).
    void InitUI();
    // The top fade's object shown and opaque at once.
    void SetBlackScreen();

private:
    const TextEvent* text_event = nullptr;
};

}  // namespace game
