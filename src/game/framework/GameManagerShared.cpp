// The world shared by all stage scenes: the furniture of the locations, what of it each stage
// may use, and its open/close pairs.
#include "game/framework/GameManager.h"

#include "game/framework/ScreenManager.h"
#include "game/framework/UpscreenManager.h"
#include "platform/scene/Engine.h"
#include "platform/services/AudioKit.h"

namespace game {

using platform::GameObject;
using platform::Routine;

// Maps taps on the furniture shared by the stages to what they do, depending on the stage number.
// CommonGimmic passes the object name to a table whose rows show text, open a close-up, flip an
// open/close pair, start a short routine or move through the cave. SetPair holds the pair rule:
// element 0 is the open picture and element 1 the closed one, so opening shows 0 and hides 1, and
// a shorter list just skips the missing part. InitStage sets the starting state of some objects by
// stage, and its limits have to agree with those of the rows.
void GameManager::SetPair(const std::vector<GameObject*>& pair, bool open) {
    if (pair.size() > 0) SetActive(pair[0], open);
    if (pair.size() > 1) SetActive(pair[1], !open);
}

// Each use defines one method taking the new state and whether to make a noise. The sound comes
// before the null check, so it is requested even without a close-up manager; passing false for
// sound changes the pictures silently.
#define ESCAPE_PAIR_OPERATION(Name, field, sound_name)  \
    void GameManager::Name(bool open, bool sound) {     \
        if (sound) PlaySound(sound_name);               \
        if (up_screen) SetPair(up_screen->field, open); \
    }

// For example, Sc01_Drawer_Open(true, true) plays "drawer_01", shows sc01_drawer_open[0] and hides
// sc01_drawer_open[1].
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

std::function<bool(const GameManager&)> GameManager::UpToStage(int last) {
    // The limit is inclusive and copied into the closure, while stage_num is read from the
    // controller at each check.
    return [last](const GameManager& g) { return g.stage_num <= last; };
}

// Also inclusive, so UpToStage(n) and FromStage(n + 1) split the stages without gap or overlap:
// with n = 1, stage 1 meets the first and stage 2 the second.
std::function<bool(const GameManager&)> GameManager::FromStage(int first) {
    return [first](const GameManager& g) { return g.stage_num >= first; };
}

void GameManager::CommonGimmic(std::string obj_name) {
    RunGimmick(SharedGimmicks(), *this, obj_name);
}

// One row per shared object and range of stages. A row with a close-up and a text opens the
// close-up first.
const GimmickTable<GameManager>& GameManager::SharedGimmicks() {
    // Built once, on the first call, and shared from then on. The actions therefore take the
    // controller as an argument and must not capture one.
    static const GimmickTable<GameManager> rows = {
        {"Sc00_Up_Ship", ALWAYS, ShowLine("Common_02", 24)},
        {"Sc01_Hint", ALWAYS, [](GameManager& g) { g.TextClose(); }},
        {"Sc01_Drawer_Close", ALWAYS,
         [](GameManager& g) {
             g.TextClose();
             // The object name tells the state being tapped, not the result: tapping the "_Close"
             // object opens the drawer, and tapping the "_Open" object shuts it.
             g.Sc01_Drawer_Open(true, true);
         }},
        {"Sc01_Drawer_Open", ALWAYS, [](GameManager& g) { g.Sc01_Drawer_Open(false, true); }},
        {"Sc01_Box_Close", UpToStage(1), ShowLine("Common_02", 2)},
        {"Sc01_Box_Close", FromStage(2),
         [](GameManager& g) {
             // The text is closed before the lid moves; if it stood on its last line, TextClose
             // also puts the back button in place of an active tap button.
             g.TextClose();
             g.Sc01_Box_Open(true, true);
         }},
        {"Sc01_Box_Open", ALWAYS, [](GameManager& g) { g.Sc01_Box_Open(false, true); }},
        {"Sc01_ShelfDoor_CloseLeft", ALWAYS,
         [](GameManager& g) {
             g.TextClose();
             g.Sc01_ShelfDoor_OpenLeft(true, true);
         }},
        {"Sc01_ShelfDoor_OpenLeft", ALWAYS,
         [](GameManager& g) { g.Sc01_ShelfDoor_OpenLeft(false, true); }},
        {"Sc01_ShelfDoor_CloseRight", UpToStage(1),
         ShowCloseUpLine("Sc01_ShelfLock", "Common_02", 4)},
        {"Sc01_ShelfDoor_CloseRight", FromStage(2),
         [](GameManager& g) {
             g.TextClose();
             g.Sc01_ShelfDoor_OpenRight(true, true);
         }},
        {"Sc01_ShelfDoor_OpenRight", ALWAYS,
         [](GameManager& g) { g.Sc01_ShelfDoor_OpenRight(false, true); }},
        {"Sc01_Toolbox_Close", UpToStage(5),
         [](GameManager& g) {
             g.TextClose();
             // Through stage 5 a tap leads to the lock close-up, with the "upscreen" sound; from
             // stage 6 the next row opens the toolbox directly.
             g.UpscreenShow("Sc01_Lock", "upscreen");
         }},
        {"Sc01_Toolbox_Close", FromStage(6),
         [](GameManager& g) {
             g.TextClose();
             g.Sc01_Toolbox_Open(true, true);
         }},
        {"Sc01_Toolbox_Open", ALWAYS, [](GameManager& g) { g.Sc01_Toolbox_Open(false, true); }},
        {"Sc01_Up_Lock", ALWAYS, [](GameManager& g) { g.StartRoutine(g.ToolLock(), "ToolLock"); }},
        {"Sc01_SketchBook", ALWAYS, ShowLine("Common_02", 6)},
        {"Sc01_Sketchbook_01", ALWAYS,
         [](GameManager& g) {
             g.TextClose();
             // The argument is the page to turn to, counted from 0, so the first page's object
             // asks for page 1.
             g.StartRoutine(g.SketchBookPage(1), "SketchBookPage");
         }},
        {"Sc01_Sketchbook_02", ALWAYS,
         [](GameManager& g) {
             g.TextClose();
             g.StartRoutine(g.SketchBookPage(2), "SketchBookPage");
         }},
        {"Sc01_Sketchbook_03", ALWAYS,
         [](GameManager& g) {
             g.TextClose();
             // The last page leads back to page 0, which closes the cycle 0, 1, 2, 0.
             g.StartRoutine(g.SketchBookPage(0), "SketchBookPage");
         }},
        {"Sc02_Up_Fall", ALWAYS, ShowLine("Common_02", 10)},
        {"Sc03_Up_Microscope", UpToStage(4), ShowLine("Common_02", 12)},
        {"Sc03_Up_Furnace", UpToStage(4), ShowLine("Common_02", 14)},
        {"Sc03_Furnace", UpToStage(4),
         [](GameManager& g) { g.UpscreenShow("Sc03_Furnace_Under", "upscreen"); }},
        {"Sc03_Furnace", FromStage(5),
         [](GameManager& g) { g.UpscreenShow("Sc03_Furnace_Door", "upscreen"); }},
        {"Sc03_Furnace_Close", ALWAYS,
         [](GameManager& g) {
             g.TextClose();
             g.Sc03_Furnace_Open(true, true);
         }},
        {"Sc03_Furnace_Open", ALWAYS, [](GameManager& g) { g.Sc03_Furnace_Open(false, true); }},
        {"Sc03_Drawer_Close", ALWAYS,
         [](GameManager& g) {
             g.TextClose();
             g.Sc03_Drawer_Open(true, true);
         }},
        {"Sc03_Drawer_Open", ALWAYS, [](GameManager& g) { g.Sc03_Drawer_Open(false, true); }},
        {"Sc03_Pull_Close", ALWAYS,
         [](GameManager& g) {
             // Opening this one shows a line instead of closing the text; the "_Open" row below
             // closes the text when it is shut again.
             g.TextShow("Common_02", 26);
             g.Sc03_Pull_Open(true, true);
         }},
        {"Sc03_Pull_Open", ALWAYS,
         [](GameManager& g) {
             g.TextClose();
             g.Sc03_Pull_Open(false, true);
         }},
        {"Sc03_Box_Close", UpToStage(5), ShowCloseUpLine("Sc03_Lock", "Common_02", 16)},
        {"Sc03_Box_Close", FromStage(6),
         [](GameManager& g) {
             g.TextClose();
             g.Sc03_Box_Open(true, true);
         }},
        {"Sc03_Box_Open", ALWAYS, [](GameManager& g) { g.Sc03_Box_Open(false, true); }},
        {"Sc03_Up_Lock", ALWAYS, ShowLine("Common_02", 22)},
        {"Sc04_Shack", UpToStage(4), ShowCloseUpLine("Sc04_Door", "Common_01", 0)},
        {"Sc04_Shack", FromStage(5),
         [](GameManager& g) { g.UpscreenShow("Sc04_Room", "upscreen"); }},
        {"Sc05_Up_Fill", ALWAYS, ShowLine("Common_02", 20)},
        {"Sc05_Move", ALWAYS, [](GameManager& g) { g.MoveThroughTheCave(6); }},
        {"Sc06_Move", UpToStage(6), ShowCloseUpLine("TextUp", "Common_02", 18)},
        {"Sc06_Move", FromStage(7), [](GameManager& g) { g.MoveThroughTheCave(7); }},
        // The furniture that only talks, in every stage it is seen in (a stage's own row says
        // more of it where its story does).
        {"Sc00_Tree", ALWAYS, ShowCloseUpLine("TextUp", "Common_02", 28)},
        {"Sc01_Window", ALWAYS, ShowCloseUpLine("TextUp", "Common_02", 30)},
        {"Sc01_Table", ALWAYS, ShowCloseUpLine("TextUp", "Common_02", 32)},
        {"Sc01_Rug", ALWAYS, ShowCloseUpLine("TextUp", "Common_02", 34)},
        {"Sc01_Up_Books", ALWAYS, ShowLine("Common_02", 36)},
        {"Sc01_Up_Bird", ALWAYS, ShowLine("Common_02", 38)},
        {"Sc01_Cabinet_Panel", ALWAYS, ShowLine("Common_02", 40)},
        {"Sc01_Up_Machine", FromStage(2), ShowLine("Common_02", 42)},
    };
    return rows;
}

// Starts the fade directly, because MoveTarget has no way from 5 to 6 or from 6 to 7; its table
// covers only the way out.
void GameManager::MoveThroughTheCave(int location) {
    PlaySound("btn_move_long");
    StartRoutine(LocationFade(location, 0.6f, true), "LocationFade");
}

void GameManager::InitStage() {
    // The two limits are cumulative: stages up to 4 run both blocks, 5 and 6 only the second, and
    // from 7 on nothing is changed here.
    if (stage_num <= 4) {
        if (screen) SetActive(screen->sc00_ship, false);
        if (up_screen) SetActive(up_screen->sc05_hole, false);
    }
    if (stage_num <= 6) {
        if (up_screen) {
            SetActive(up_screen->sc01_box_unlock, false);
            for (GameObject* b : up_screen->sc03_button) SetActive(b, false);
        }
        // The stone is in place for the same stages in which "Sc06_Move" only shows text; from
        // stage 7 that object leads on to location 7.
        if (screen) SetActive(screen->sc06_bigstone, true);
    }
}

// Turns the sketchbook to page num by showing a page-turn picture around the swap. Both directions
// take two steps, half a second in all; they differ in whether the page changes before or after
// the first step.
Routine GameManager::SketchBookPage(int num) {
    constexpr double STEP = 0.25;
    static const std::vector<GameObject*> none;
    // Without a close-up manager both lists are empty, so the sound, the waits and the closing
    // text still run but no page is touched.
    const auto& pages = up_screen ? up_screen->sc01_sketchbook : none;
    const auto& turn = up_screen ? up_screen->sc01_page : none;
    auto at = [](const std::vector<GameObject*>& list, size_t i) {
        // An index past the end gives null instead of reading outside the list.
        return i < list.size() ? list[i] : nullptr;
    };

    PlaySound("paper_01");
    EventMode(true);
    // Page 1 uses turn picture 0; page 2 and the return to page 0 both use picture 1.
    SetActive(at(turn, num == 1 ? 0 : 1), true);
    // On the way back to page 0 the turn picture stands for one step over the old page, and the
    // swap follows. Going forward, the new page is already set while the turn picture is showing.
    if (num == 0) co_await platform::WaitSeconds(STEP);
    // All pages go off before the wanted one comes on, so the routine need not know which page was
    // open.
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
    // Event mode must be left on every path; the branches above rejoin here, before any text
    // starts.
    EventMode(false);
    // Only arriving at page 2 brings up a line of text.
    if (num == 2) TextShow("Common_02", 0);
}

// Blinks the lock picture twice, on, off, on, off at quarter-second steps, so the text follows
// after 0.75 seconds. Event mode covers the whole blink and ends before the line is shown.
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
    // The picture must end up off, as the blink is only a passing effect and nothing later in the
    // routine hides it.
    SetActive(lock, false);
    EventMode(false);
    TextShow("Common_02", 8);
}

}  // namespace game
