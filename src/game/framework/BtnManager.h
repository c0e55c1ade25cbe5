// The button handler of a scene: every toolbar, menu and panel button calls one of its methods
// (bound in the scene: the button objects are named after the method). Each button group has a
// limiter flag: a press while the group is locked does nothing (sounds listed before the guard
// still play), and an accepted press locks its group for 0.01 s, which swallows a second press
// in the same or the next frame. A scene move locks every group for good.
#pragma once

#include <string>

#include "platform/core/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Reflection.h"

namespace game {

class BtnManager : public platform::Component {
    ESCAPE_COMPONENT(BtnManager)
public:
    static constexpr float LIMIT_SECONDS = 0.01f;

    bool top_limiter = false;     // item boxes, menu, hint
    bool bottom_limiter = false;  // move, tap, back, close
    bool system_limiter = false;  // menu close, hint panel, scene buttons, clear
    bool item_limiter = false;    // item boxes
    bool clear_limiter = false;   // the clear button's sound has been played
    std::string stamp_url;        // the setting "stamp.url"

    BtnManager();

    void AllBtnLimiter(bool state);
    platform::Routine TopButtonLimiter(float wait_time);
    platform::Routine BottomButtonLimiter(float wait_time);
    platform::Routine SystemButtonLimiter(float wait_time);

    void BtnMoveLeft();
    void BtnMoveRight();
    void BtnMoveCenter();
    void BtnTap();
    void BtnBack();
    void BtnClose();
    // A tap on an item box: the digits of the box object's name are the box index (0 when it
    // has none).
    void BtnItemSelect(platform::GameObject* item_box);
    // The same for scene bindings, which pass the box object's name: "BtnItemSelect(ItemBox03)".
    void BtnItemSelectNamed(const std::string& item_box_name);
    void BtnMenuShow();
    void BtnMenuClose();
    void BtnHintMenuShow();
    void BtnHintMenuClose();
    void BtnHint();
    void BtnHint2();
    void BtnAnswer();
    void BtnHintYes();
    void BtnHintNo();
    void BtnTitle();
    void BtnStart();
    void BtnStageSelect();
    void BtnSelect();
    void BtnNext();
    void BtnRetry();
    void BtnOmake();
    void BtnClear();
    void BtnStamp();
    // The menu's comforts: the settings panel (over the menu), the story so far, the tappable
    // spots (the menu closes first, so they are seen).
    void BtnSettings();
    void BtnHistory();
    void BtnHistoryClose();
    void BtnSpots();

    // The box index of an item box name: its digits read as a decimal, 0 without digits.
    static int BoxNumber(const std::string& item_box_name);

private:
    void StartLimiter(bool BtnManager::*flag);
    // Stops the music with a fade, plays `sound` and moves with the top fade's fade to black.
    void MoveScene(double music_fade, const char* sound, const char* scene_name, float fade);
};

}  // namespace game
