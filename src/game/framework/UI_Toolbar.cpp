/*
 * Places the top and bottom bars and switches which of their parts and buttons are visible. Init
 * positions the bars and then hides them together with the move bar, the action bar and the
 * dialogue frame, so callers turn on what they need afterwards. ChangeBtnMode picks between the
 * move and action bars, and ChangeBtnAction and ChangeBtnMove pick the buttons inside them without
 * showing the bar itself. Parts the scene leaves null are skipped.
 */
#include "game/framework/UI_Toolbar.h"

#include <cmath>
#include <cstdio>

#include "game/framework/GameManager.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/UIWidget.h"

namespace game {

using platform::GameObject;

void TopToolbar::Reflect(platform::StructBuilder<TopToolbar>& b) {
    b.Field("obj", &TopToolbar::obj);
    b.Field("menu", &TopToolbar::menu);
    b.Field("hint", &TopToolbar::hint);
    b.Field("location_frame", &TopToolbar::location_frame);
    b.Field("location_label", &TopToolbar::location_label);
    b.Field("location_text", &TopToolbar::location_text);
}

void BottomToolbar::Reflect(platform::StructBuilder<BottomToolbar>& b) {
    b.Field("obj", &BottomToolbar::obj);
    b.Field("text_frame", &BottomToolbar::text_frame);
    b.Field("chara_frame", &BottomToolbar::chara_frame);
}

void BtnMove::Reflect(platform::StructBuilder<BtnMove>& b) {
    b.Field("obj", &BtnMove::obj);
    b.Field("btn_left", &BtnMove::btn_left);
    b.Field("btn_right", &BtnMove::btn_right);
    b.Field("btn_center", &BtnMove::btn_center);
}

void BtnAction::Reflect(platform::StructBuilder<BtnAction>& b) {
    b.Field("obj", &BtnAction::obj);
    b.Field("btn_tap", &BtnAction::btn_tap);
    b.Field("btn_back", &BtnAction::btn_back);
    b.Field("btn_close", &BtnAction::btn_close);
}

ESCAPE_REGISTER_COMPONENT(UI_Toolbar, platform::Component) {
    type.Field("obj", &UI_Toolbar::obj);
    type.Field("top", &UI_Toolbar::top);
    type.Field("bottom", &UI_Toolbar::bottom);
    type.Field("move", &UI_Toolbar::move);
    type.Field("action", &UI_Toolbar::action);
    type.Method("ChangeBtnMode", &UI_Toolbar::ChangeBtnMode);
    type.Method("ChangeBtnAction", &UI_Toolbar::ChangeBtnAction);
    type.Method("ChangeBtnMove", &UI_Toolbar::ChangeBtnMove);
    type.Method("ChangeLocationText", &UI_Toolbar::ChangeLocationText);
    type.Method("RePosition", &UI_Toolbar::RePosition);
}

namespace {
void Show(GameObject* obj, bool active) {
    if (obj) obj->SetActive(active);
}
// 80 as "80", 80.5 as "80.5".
std::string FormatNumber(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}
// UI coordinates have their origin at the screen's centre with y up, so the edges lie half a
// screen height above and below zero.
constexpr float SCREEN_TOP = platform::Engine::SCREEN_HEIGHT / 2.f;
constexpr float SCREEN_BOTTOM = -platform::Engine::SCREEN_HEIGHT / 2.f;
}  // namespace

// The centre goes midway between the two edges, and the widget's height becomes their distance.
// With anchor 960 and offsets 0 and -256 the centre is at y 832 and the height 256. Without a
// UIWidget the object is still moved, but no height is set.
void UI_Toolbar::PlaceBar(GameObject* bar, float anchor_y, float top_offset, float bottom_offset) {
    if (!bar) return;
    platform::Vec3 p = bar->WorldPosition();
    bar->SetWorldPosition({p.x, anchor_y + (top_offset + bottom_offset) / 2, p.z});
    if (auto* widget = bar->GetComponent<platform::UIWidget>())
        widget->height = top_offset - bottom_offset;
}

void UI_Toolbar::BarOffsets(const GameObject* bar, float anchor_y, float& top_offset,
                            float& bottom_offset) {
    // A null bar reports 0 for both edges. A bar without a UIWidget counts as having no height, so
    // both offsets equal its centre's distance from the anchor.
    top_offset = bottom_offset = 0;
    if (!bar) return;
    float y = bar->WorldPosition().y - anchor_y;
    float h = 0;
    if (auto* widget = bar->GetComponent<platform::UIWidget>()) h = widget->height;
    top_offset = y + h / 2;
    bottom_offset = y - h / 2;
}

void UI_Toolbar::Init() {
    ToolderSetting();
    Show(top.obj, false);
    Show(bottom.obj, false);
    Show(move.obj, false);
    Show(action.obj, false);
    Show(bottom.text_frame, false);
}

void UI_Toolbar::ToolderSetting() {
    float a = 0;
    if (use_safeArea) {
        // The engine's safe area is in screen pixels with y down, so its y is the height of the
        // unsafe strip at the top of the screen, which the top bar must stay below.
        platform::Rect safe = GetEngine().SafeArea();
        platform::Log::Info("_SafeArea:" + FormatNumber(safe.y));
        // Negative because offsets count upwards from the top edge. A safe y of 80 gives a = -80,
        // so the top bar spans -80 to -336 and its centre lies at 960 - 208 = 752.
        a = -std::floor(safe.y);
    }
    PlaceBar(top.obj, SCREEN_TOP, a, a - BAR_HEIGHT);
    // The offsets are 396 and 140, which put the centre at -960 + 268 = -692.
    PlaceBar(bottom.obj, SCREEN_BOTTOM, BOTTOM_BAR_LIFT + BAR_HEIGHT, BOTTOM_BAR_LIFT);
}

// Sets both bars flush with the screen edges, with neither the safe area nor the banner lift.
// ToolderSetting brings those distances back.
void UI_Toolbar::RePosition() {
    PlaceBar(top.obj, SCREEN_TOP, 0, -BAR_HEIGHT);
    PlaceBar(bottom.obj, SCREEN_BOTTOM, BAR_HEIGHT, 0);
}

void UI_Toolbar::ChangeBtnMode(std::string mode) {
    if (mode == "action") {
        Show(move.obj, false);
        Show(action.obj, true);
    } else if (mode == "move") {
        Show(move.obj, true);
        Show(action.obj, false);
    }
}

void UI_Toolbar::ChangeBtnAction(std::string btn_name) {
    // All three are hidden first, so a name that matches none of them leaves the action bar
    // without a button.
    Show(action.btn_tap, false);
    Show(action.btn_back, false);
    Show(action.btn_close, false);
    if (btn_name == "tap")
        Show(action.btn_tap, true);
    else if (btn_name == "back")
        Show(action.btn_back, true);
    else if (btn_name == "close")
        Show(action.btn_close, true);
}

void UI_Toolbar::ChangeBtnMove(int screen_num) {
    Show(move.btn_left, false);
    Show(move.btn_right, false);
    Show(move.btn_center, false);
    GameManager* gm = GameManager::Instance();
    // Without a GameManager the stage counts as -1, which fails every `stage >=` test below and
    // keeps those buttons hidden.
    const int stage = gm ? gm->stage_num : -1;
    // The row of locations opens step by step with the stages.
    bool left = false, right = false, center = false;
    switch (screen_num) {
        case 0:
            // From screen 0 the right button needs stage 3: stage 2 shows left alone, stage 3
            // shows both.
            left = true, right = stage >= 3;
            break;
        case 1:
            left = stage >= 2, right = true;
            break;
        case 2:
            right = true;
            break;
        case 3:
            left = true, right = true;
            break;
        case 4:
            left = true, right = stage >= 5;
            break;
        case 5:
            left = true;
            break;
        case 6:
        case 7:
            // Screens 6 and 7 lie outside the left and right row and offer the centre button
            // alone; an unknown number offers none.
            center = true;
            break;
        default:
            break;
    }
    Show(move.btn_left, left);
    Show(move.btn_right, right);
    Show(move.btn_center, center);
}

void UI_Toolbar::ChangeLocationLabel(std::string name) {
    if (top.location_label) top.location_label->SetText(std::move(name));
}

void UI_Toolbar::ChangeLocationText(int num) {
    if (top.location_text) top.location_text->ChangeNum(num);
}

}  // namespace game
