// The toolbar: the top bar (menu and hint buttons, the location label, the item boxes) and the
// bottom bar (the dialogue frame with the speaker frame, and either the move bar with the three
// move buttons or the action bar with the tap, back and close buttons).
//
// The bars are placed by their edges, in UI pixels from the screen's top (top bar) and bottom
// (bottom bar) edge: the top bar starts below the unsafe area at the top of the screen, the
// bottom bar sits 140 pixels above the bottom, over the banner ad.
#pragma once

#include <string>

#include "game/framework/UI_SpriteController.h"
#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/UILabel.h"

namespace game {

struct TopToolbar {
    platform::GameObject* obj = nullptr;
    platform::GameObject* menu = nullptr;
    platform::GameObject* hint = nullptr;
    platform::GameObject* location_frame = nullptr;
    platform::UILabel* location_label = nullptr;
    UI_SpriteController* location_text = nullptr;

    static void Reflect(platform::StructBuilder<TopToolbar>& b);
};

struct BottomToolbar {
    platform::GameObject* obj = nullptr;
    platform::GameObject* text_frame = nullptr;
    platform::GameObject* chara_frame = nullptr;

    static void Reflect(platform::StructBuilder<BottomToolbar>& b);
};

struct BtnMove {
    platform::GameObject* obj = nullptr;
    platform::GameObject* btn_left = nullptr;
    platform::GameObject* btn_right = nullptr;
    platform::GameObject* btn_center = nullptr;

    static void Reflect(platform::StructBuilder<BtnMove>& b);
};

struct BtnAction {
    platform::GameObject* obj = nullptr;
    platform::GameObject* btn_tap = nullptr;
    platform::GameObject* btn_back = nullptr;
    platform::GameObject* btn_close = nullptr;

    static void Reflect(platform::StructBuilder<BtnAction>& b);
};

class UI_Toolbar : public platform::Component {
    ESCAPE_COMPONENT(UI_Toolbar)
public:
    static constexpr float BAR_HEIGHT = 256;
    static constexpr float BOTTOM_BAR_LIFT = 140;  // room for the banner ad below the bottom bar

    platform::GameObject* obj = nullptr;
    TopToolbar top;
    BottomToolbar bottom;
    BtnMove move;
    BtnAction action;

    void Init();
    void ToolderSetting();
    // "action": action bar shown, move bar hidden; "move": the other way; else no change.
    void ChangeBtnMode(std::string mode);
    // Hides tap, back and close, then shows the one named ("tap", "back", "close").
    void ChangeBtnAction(std::string btn_name);
    // Shows the move buttons that lead somewhere from location `screen_num` in this stage.
    void ChangeBtnMove(int screen_num);
    void ChangeLocationLabel(std::string name);
    void ChangeLocationText(int num);
    void RePosition();

    // Places a bar by the distances of its top and bottom edge from an anchor line of the
    // screen (`anchor_y` in UI pixels: 960 the top edge, -960 the bottom edge); y up.
    static void PlaceBar(platform::GameObject* bar, float anchor_y, float top_offset,
                         float bottom_offset);
    // The edge offsets of a bar from that anchor line (the inverse of PlaceBar).
    static void BarOffsets(const platform::GameObject* bar, float anchor_y, float& top_offset,
                           float& bottom_offset);

    bool UsesSafeArea() const { return use_safeArea; }
    void SetUseSafeArea(bool use) { use_safeArea = use; }

private:
    bool use_safeArea = true;
};

}  // namespace game
