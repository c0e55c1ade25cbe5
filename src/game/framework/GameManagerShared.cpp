// The world shared by all stage scenes: the furniture of the locations, what of it each stage
// may use, and its open/close pairs.
#include "game/framework/GameManager.h"
#include "game/framework/ScreenManager.h"
#include "game/framework/UpscreenManager.h"
#include "platform/AudioKit.h"
#include "platform/Engine.h"

namespace game {

using platform::GameObject;
using platform::Routine;

void GameManager::SetPair(const std::vector<GameObject*>& pair, bool open) {
    if (pair.size() > 0) SetActive(pair[0], open);
    if (pair.size() > 1) SetActive(pair[1], !open);
}

#define ESCAPE_PAIR_OPERATION(Name, field, sound_name)              \
    void GameManager::Name(bool open, bool sound) {                 \
        if (sound) PlaySound(sound_name);                           \
        if (up_screen) SetPair(up_screen->field, open);             \
    }

ESCAPE_PAIR_OPERATION(Sc01_Drawer_Open, sc01_drawer_open, "drawer_01")
ESCAPE_PAIR_OPERATION(Sc01_Box_Open, sc01_box_open, "open_06")
ESCAPE_PAIR_OPERATION(Sc01_ShelfDoor_OpenLeft, sc01_left_open, "open_01")
ESCAPE_PAIR_OPERATION(Sc01_ShelfDoor_OpenRight, sc01_right_open, "open_01")
ESCAPE_PAIR_OPERATION(Sc01_Toolbox_Open, sc01_toolbox_open, "open_07")
ESCAPE_PAIR_OPERATION(Sc03_Drawer_Open, sc03_drawer_open, "drawer_01")
ESCAPE_PAIR_OPERATION(Sc03_Pull_Open, sc03_pull_open, "open_08")
ESCAPE_PAIR_OPERATION(Sc03_Box_Open, sc03_box_open, "open_06")
ESCAPE_PAIR_OPERATION(Sc03_Furnace_Open, sc03_furnace_open, "open_05")

#undef ESCAPE_PAIR_OPERATION

void GameManager::CommonGimmic(std::string obj_name) {
    const int stage = stage_num;
    const std::string& n = obj_name;
    auto closeup = [this](const char* name) { UpscreenShow(name, "upscreen"); };
    auto move_to = [this](int location) {
        PlaySound("btn_move_long");
        StartRoutine(LocationFade(location, 0.6f, true), "LocationFade");
    };

    if (n == "Sc00_Up_Ship") TextShow("Common_02", 24);
    else if (n == "Sc01_Hint") TextClose();
    else if (n == "Sc01_Drawer_Close") TextClose(), Sc01_Drawer_Open(true, true);
    else if (n == "Sc01_Drawer_Open") Sc01_Drawer_Open(false, true);
    else if (n == "Sc01_Box_Close") {
        if (stage < 2) TextShow("Common_02", 2);
        else TextClose(), Sc01_Box_Open(true, true);
    } else if (n == "Sc01_Box_Open") Sc01_Box_Open(false, true);
    else if (n == "Sc01_ShelfDoor_CloseLeft") TextClose(), Sc01_ShelfDoor_OpenLeft(true, true);
    else if (n == "Sc01_ShelfDoor_OpenLeft") Sc01_ShelfDoor_OpenLeft(false, true);
    else if (n == "Sc01_ShelfDoor_CloseRight") {
        if (stage <= 1) closeup("Sc01_ShelfLock"), TextShow("Common_02", 4);
        else TextClose(), Sc01_ShelfDoor_OpenRight(true, true);
    } else if (n == "Sc01_ShelfDoor_OpenRight") Sc01_ShelfDoor_OpenRight(false, true);
    else if (n == "Sc01_Toolbox_Close") {
        TextClose();
        if (stage <= 5) closeup("Sc01_Lock");
        else Sc01_Toolbox_Open(true, true);
    } else if (n == "Sc01_Toolbox_Open") Sc01_Toolbox_Open(false, true);
    else if (n == "Sc01_Up_Lock") StartRoutine(ToolLock(), "ToolLock");
    else if (n == "Sc01_SketchBook") TextShow("Common_02", 6);
    else if (n == "Sc01_Sketchbook_01") TextClose(), StartRoutine(SketchBookPage(1), "SketchBookPage");
    else if (n == "Sc01_Sketchbook_02") TextClose(), StartRoutine(SketchBookPage(2), "SketchBookPage");
    else if (n == "Sc01_Sketchbook_03") TextClose(), StartRoutine(SketchBookPage(0), "SketchBookPage");
    else if (n == "Sc02_Up_Fall") TextShow("Common_02", 10);
    else if (n == "Sc03_Up_Microscope") {
        if (stage <= 4) TextShow("Common_02", 12);
    } else if (n == "Sc03_Up_Furnace") {
        if (stage <= 4) TextShow("Common_02", 14);
    } else if (n == "Sc03_Furnace") {
        closeup(stage <= 4 ? "Sc03_Furnace_Under" : "Sc03_Furnace_Door");
    } else if (n == "Sc03_Furnace_Close") TextClose(), Sc03_Furnace_Open(true, true);
    else if (n == "Sc03_Furnace_Open") Sc03_Furnace_Open(false, true);
    else if (n == "Sc03_Drawer_Close") TextClose(), Sc03_Drawer_Open(true, true);
    else if (n == "Sc03_Drawer_Open") Sc03_Drawer_Open(false, true);
    else if (n == "Sc03_Pull_Close") TextShow("Common_02", 26), Sc03_Pull_Open(true, true);
    else if (n == "Sc03_Pull_Open") TextClose(), Sc03_Pull_Open(false, true);
    else if (n == "Sc03_Box_Close") {
        if (stage <= 5) closeup("Sc03_Lock"), TextShow("Common_02", 16);
        else TextClose(), Sc03_Box_Open(true, true);
    } else if (n == "Sc03_Box_Open") Sc03_Box_Open(false, true);
    else if (n == "Sc03_Up_Lock") TextShow("Common_02", 22);
    else if (n == "Sc04_Shack") {
        if (stage <= 4) closeup("Sc04_Door"), TextShow("Common_01", 0);
        else closeup("Sc04_Room");
    } else if (n == "Sc05_Up_Fill") TextShow("Common_02", 20);
    else if (n == "Sc05_Move") move_to(6);
    else if (n == "Sc06_Move") {
        if (stage <= 6) closeup("TextUp"), TextShow("Common_02", 18);
        else move_to(7);
    }
}

void GameManager::InitStage() {
    if (stage_num <= 4) {
        if (screen) SetActive(screen->sc00_ship, false);
        if (up_screen) SetActive(up_screen->sc05_hole, false);
    }
    if (stage_num <= 6) {
        if (up_screen) {
            SetActive(up_screen->sc01_box_unlock, false);
            for (GameObject* b : up_screen->sc03_button) SetActive(b, false);
        }
        if (screen) SetActive(screen->sc06_bigstone, true);
    }
}

Routine GameManager::SketchBookPage(int num) {
    constexpr double STEP = 0.25;
    static const std::vector<GameObject*> none;
    const auto& pages = up_screen ? up_screen->sc01_sketchbook : none;
    const auto& turn = up_screen ? up_screen->sc01_page : none;
    auto at = [](const std::vector<GameObject*>& list, size_t i) { return i < list.size() ? list[i] : nullptr; };

    PlaySound("paper_01");
    EventMode(true);
    SetActive(at(turn, num == 1 ? 0 : 1), true);
    if (num == 0) co_await platform::WaitSeconds(STEP);
    for (GameObject* page : pages) SetActive(page, false);
    SetActive(at(pages, static_cast<size_t>(num)), true);
    if (num == 0) {
        for (GameObject* t : turn) SetActive(t, false);
        co_await platform::WaitSeconds(STEP);
    } else {
        co_await platform::WaitSeconds(STEP);
        for (GameObject* t : turn) SetActive(t, false);
        co_await platform::WaitSeconds(STEP);
    }
    EventMode(false);
    if (num == 2) TextShow("Common_02", 0);
}

Routine GameManager::ToolLock() {
    constexpr double STEP = 0.25;
    GameObject* lock = up_screen ? up_screen->sc01_box_unlock2 : nullptr;
    EventMode(true);
    SetActive(lock, true);
    co_await platform::WaitSeconds(STEP);
    SetActive(lock, false);
    co_await platform::WaitSeconds(STEP);
    SetActive(lock, true);
    co_await platform::WaitSeconds(STEP);
    SetActive(lock, false);
    EventMode(false);
    TextShow("Common_02", 8);
}

}  // namespace game
