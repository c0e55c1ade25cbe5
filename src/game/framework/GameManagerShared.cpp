// The world shared by all stage scenes: the furniture of the locations, what of it each stage
// may use, and its open/close pairs.
#include "game/framework/GameManager.h"

#include <limits>

#include "game/framework/ScreenManager.h"
#include "game/framework/UpscreenManager.h"
#include "platform/scene/Engine.h"
#include "platform/services/AudioKit.h"

namespace game {

using platform::GameObject;
using platform::Routine;

void GameManager::SetPair(const std::vector<GameObject*>& pair, bool open) {
    if (pair.size() > 0) SetActive(pair[0], open);
    if (pair.size() > 1) SetActive(pair[1], !open);
}

#define ESCAPE_PAIR_OPERATION(Name, field, sound_name)  \
    void GameManager::Name(bool open, bool sound) {     \
        if (sound) PlaySound(sound_name);               \
        if (up_screen) SetPair(up_screen->field, open); \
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
    // One row per shared object and range of stages (both ends included); the first row that
    // matches acts. A row with a close-up and a text opens the close-up first.
    struct Row {
        const char* name;
        int min_stage, max_stage;
        void (*effect)(GameManager& gm);
    };
    constexpr int ANY_LOW = std::numeric_limits<int>::min(),
                  ANY_HIGH = std::numeric_limits<int>::max();
    static constexpr Row rows[] = {
        {"Sc00_Up_Ship", ANY_LOW, ANY_HIGH, [](GameManager& g) { g.TextShow("Common_02", 24); }},
        {"Sc01_Hint", ANY_LOW, ANY_HIGH, [](GameManager& g) { g.TextClose(); }},
        {"Sc01_Drawer_Close", ANY_LOW, ANY_HIGH,
         [](GameManager& g) {
             g.TextClose();
             g.Sc01_Drawer_Open(true, true);
         }},
        {"Sc01_Drawer_Open", ANY_LOW, ANY_HIGH,
         [](GameManager& g) { g.Sc01_Drawer_Open(false, true); }},
        {"Sc01_Box_Close", ANY_LOW, 1, [](GameManager& g) { g.TextShow("Common_02", 2); }},
        {"Sc01_Box_Close", 2, ANY_HIGH,
         [](GameManager& g) {
             g.TextClose();
             g.Sc01_Box_Open(true, true);
         }},
        {"Sc01_Box_Open", ANY_LOW, ANY_HIGH, [](GameManager& g) { g.Sc01_Box_Open(false, true); }},
        {"Sc01_ShelfDoor_CloseLeft", ANY_LOW, ANY_HIGH,
         [](GameManager& g) {
             g.TextClose();
             g.Sc01_ShelfDoor_OpenLeft(true, true);
         }},
        {"Sc01_ShelfDoor_OpenLeft", ANY_LOW, ANY_HIGH,
         [](GameManager& g) { g.Sc01_ShelfDoor_OpenLeft(false, true); }},
        {"Sc01_ShelfDoor_CloseRight", ANY_LOW, 1,
         [](GameManager& g) {
             g.UpscreenShow("Sc01_ShelfLock", "upscreen");
             g.TextShow("Common_02", 4);
         }},
        {"Sc01_ShelfDoor_CloseRight", 2, ANY_HIGH,
         [](GameManager& g) {
             g.TextClose();
             g.Sc01_ShelfDoor_OpenRight(true, true);
         }},
        {"Sc01_ShelfDoor_OpenRight", ANY_LOW, ANY_HIGH,
         [](GameManager& g) { g.Sc01_ShelfDoor_OpenRight(false, true); }},
        {"Sc01_Toolbox_Close", ANY_LOW, 5,
         [](GameManager& g) {
             g.TextClose();
             g.UpscreenShow("Sc01_Lock", "upscreen");
         }},
        {"Sc01_Toolbox_Close", 6, ANY_HIGH,
         [](GameManager& g) {
             g.TextClose();
             g.Sc01_Toolbox_Open(true, true);
         }},
        {"Sc01_Toolbox_Open", ANY_LOW, ANY_HIGH,
         [](GameManager& g) { g.Sc01_Toolbox_Open(false, true); }},
        {"Sc01_Up_Lock", ANY_LOW, ANY_HIGH,
         [](GameManager& g) { g.StartRoutine(g.ToolLock(), "ToolLock"); }},
        {"Sc01_SketchBook", ANY_LOW, ANY_HIGH, [](GameManager& g) { g.TextShow("Common_02", 6); }},
        {"Sc01_Sketchbook_01", ANY_LOW, ANY_HIGH,
         [](GameManager& g) {
             g.TextClose();
             g.StartRoutine(g.SketchBookPage(1), "SketchBookPage");
         }},
        {"Sc01_Sketchbook_02", ANY_LOW, ANY_HIGH,
         [](GameManager& g) {
             g.TextClose();
             g.StartRoutine(g.SketchBookPage(2), "SketchBookPage");
         }},
        {"Sc01_Sketchbook_03", ANY_LOW, ANY_HIGH,
         [](GameManager& g) {
             g.TextClose();
             g.StartRoutine(g.SketchBookPage(0), "SketchBookPage");
         }},
        {"Sc02_Up_Fall", ANY_LOW, ANY_HIGH, [](GameManager& g) { g.TextShow("Common_02", 10); }},
        {"Sc03_Up_Microscope", ANY_LOW, 4, [](GameManager& g) { g.TextShow("Common_02", 12); }},
        {"Sc03_Up_Furnace", ANY_LOW, 4, [](GameManager& g) { g.TextShow("Common_02", 14); }},
        {"Sc03_Furnace", ANY_LOW, 4,
         [](GameManager& g) { g.UpscreenShow("Sc03_Furnace_Under", "upscreen"); }},
        {"Sc03_Furnace", 5, ANY_HIGH,
         [](GameManager& g) { g.UpscreenShow("Sc03_Furnace_Door", "upscreen"); }},
        {"Sc03_Furnace_Close", ANY_LOW, ANY_HIGH,
         [](GameManager& g) {
             g.TextClose();
             g.Sc03_Furnace_Open(true, true);
         }},
        {"Sc03_Furnace_Open", ANY_LOW, ANY_HIGH,
         [](GameManager& g) { g.Sc03_Furnace_Open(false, true); }},
        {"Sc03_Drawer_Close", ANY_LOW, ANY_HIGH,
         [](GameManager& g) {
             g.TextClose();
             g.Sc03_Drawer_Open(true, true);
         }},
        {"Sc03_Drawer_Open", ANY_LOW, ANY_HIGH,
         [](GameManager& g) { g.Sc03_Drawer_Open(false, true); }},
        {"Sc03_Pull_Close", ANY_LOW, ANY_HIGH,
         [](GameManager& g) {
             g.TextShow("Common_02", 26);
             g.Sc03_Pull_Open(true, true);
         }},
        {"Sc03_Pull_Open", ANY_LOW, ANY_HIGH,
         [](GameManager& g) {
             g.TextClose();
             g.Sc03_Pull_Open(false, true);
         }},
        {"Sc03_Box_Close", ANY_LOW, 5,
         [](GameManager& g) {
             g.UpscreenShow("Sc03_Lock", "upscreen");
             g.TextShow("Common_02", 16);
         }},
        {"Sc03_Box_Close", 6, ANY_HIGH,
         [](GameManager& g) {
             g.TextClose();
             g.Sc03_Box_Open(true, true);
         }},
        {"Sc03_Box_Open", ANY_LOW, ANY_HIGH, [](GameManager& g) { g.Sc03_Box_Open(false, true); }},
        {"Sc03_Up_Lock", ANY_LOW, ANY_HIGH, [](GameManager& g) { g.TextShow("Common_02", 22); }},
        {"Sc04_Shack", ANY_LOW, 4,
         [](GameManager& g) {
             g.UpscreenShow("Sc04_Door", "upscreen");
             g.TextShow("Common_01", 0);
         }},
        {"Sc04_Shack", 5, ANY_HIGH,
         [](GameManager& g) { g.UpscreenShow("Sc04_Room", "upscreen"); }},
        {"Sc05_Up_Fill", ANY_LOW, ANY_HIGH, [](GameManager& g) { g.TextShow("Common_02", 20); }},
        {"Sc05_Move", ANY_LOW, ANY_HIGH, [](GameManager& g) { g.MoveThroughTheCave(6); }},
        {"Sc06_Move", ANY_LOW, 6,
         [](GameManager& g) {
             g.UpscreenShow("TextUp", "upscreen");
             g.TextShow("Common_02", 18);
         }},
        {"Sc06_Move", 7, ANY_HIGH, [](GameManager& g) { g.MoveThroughTheCave(7); }},
    };
    for (const Row& row : rows) {
        if (obj_name == row.name && stage_num >= row.min_stage && stage_num <= row.max_stage) {
            row.effect(*this);
            return;
        }
    }
}

void GameManager::MoveThroughTheCave(int location) {
    PlaySound("btn_move_long");
    StartRoutine(LocationFade(location, 0.6f, true), "LocationFade");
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
    auto at = [](const std::vector<GameObject*>& list, size_t i) {
        return i < list.size() ? list[i] : nullptr;
    };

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
