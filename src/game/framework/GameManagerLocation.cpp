// Locations and close-ups of the stage controller.
#include "game/framework/GameManager.h"
#include "game/framework/PlayerSettings.h"
#include "game/framework/ScreenManager.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Fade.h"
#include "game/framework/UI_Toolbar.h"
#include "game/framework/UpscreenManager.h"
#include "platform/core/Log.h"
#include "platform/core/StringUtil.h"
#include "platform/scene/Engine.h"
#include "platform/services/AudioKit.h"

namespace game {

using platform::Routine;

// Moves the player between numbered locations and opens, swaps and closes the close-ups that lie
// over them. LocationMove takes a direction or a number: a direction with a neighbour goes through
// the LocationFade routine, while a number switches the screen at once. Both paths end by
// refreshing the toolbar and running LocationEvent for the place reached. UpscreenShow and
// UpscreenClose are a matched pair over the location blocker, the toolbar and the banner, so a
// change to one needs its counterpart in the other.
int GameManager::MoveTarget(int from, const std::string& move) {
    // The locations form a row 2 - 1 - 0 - 3 - 4 - 5 ("left" goes towards 2), and the cave
    // 7 - 6 is left by "center" towards 5.
    struct Row {
        int left, right, center;
    };
    // The index is the current location and -1 means no way on: from 3, "left" gives 0, "right"
    // gives 4 and "center" gives -1.
    static constexpr Row table[] = {
        {1, 3, -1}, {2, 0, -1},  {-1, 1, -1}, {0, 4, -1},
        {3, 5, -1}, {4, -1, -1}, {-1, -1, 5}, {-1, -1, 6},
    };
    // Locations outside the eight rows, such as the 9 that LocationAmbience knows, have no
    // neighbours.
    if (from < 0 || from >= static_cast<int>(std::size(table))) return -1;
    const Row& row = table[from];
    if (move == "left") return row.left;
    if (move == "right") return row.right;
    if (move == "center") return row.center;
    return -1;
}

// An empty result, as for location 1, means that no loop is started there.
std::string GameManager::LocationAmbience(int location) {
    switch (location) {
        case 0:
        case 3:
        case 5:
            return "bgs_forest";
        case 2:
            return "bgs_fall";
        case 4:
            return "bgs_river";
        case 6:
            return "bgs_cave";
        case 7:
            return "bgs_cave2";
        case 9:
            return "bgs_space";
        default:
            return {};
    }
}

void GameManager::LocationMove(std::string move) {
    if (!screen) return;
    if (move == "left" || move == "right" || move == "center") {
        int target = MoveTarget(screen->now_screen, move);
        if (target >= 0) {
            PlaySound("btn_move_long");
            // The routine refreshes the toolbar and runs the location event itself once the fade
            // is over, hence the early return.
            StartRoutine(LocationFade(target, 0.6f, true), "LocationFade");
            return;
        }
    } else if (std::optional<int> n = platform::ParseInt(move)) {
        // A numeric move has no fade and leaves the ambience as it is.
        screen->ScreenMove(*n);
    } else {
        platform::Log::Warn("'" + move + "' is neither a direction nor a location");
    }
    if (ui && ui->tool) {
        ui->tool->ChangeLocationLabel(screen->GetLocationName());
        ui->tool->ChangeBtnMove(screen->now_screen);
    }
    // This is also reached when the direction has no neighbour; now_screen is then unchanged and
    // the event runs again for the same place.
    LocationEvent(screen->now_screen);
}

Routine GameManager::LocationFade(int move, float time, bool bgs) {
    if (!screen) co_return;
    UI_Toolbar* tool = ui ? ui->tool : nullptr;
    UI_Fade* cover = ui ? ui->top_fade : nullptr;
    if (tool) {
        SetActive(tool->top.obj, false);
        SetActive(tool->bottom.obj, false);
    }
    platform::AudioKit& audio = GetEngine().Audio();
    // The old loop is stopped whatever bgs says; the flag decides only whether a new one starts.
    audio.StopCategory("BGS", time);
    // The screen is switched only after the fade-in has finished, so the change itself stays
    // behind the cover.
    if (cover) co_await cover->FadeIn(time, 0);
    screen->ScreenMove(move);
    // Kept before the waits below, so the event at the end belongs to this arrival even if
    // now_screen changes meanwhile.
    const int arrival = screen->now_screen;
    // With the 0.6 passed by the callers here this waits about 0.5 seconds; time should stay above
    // 0.1 for the wait to be positive.
    co_await platform::WaitSeconds(time - 0.1);
    if (bgs) {
        std::string loop = LocationAmbience(move);
        if (!loop.empty()) {
            audio.SetSubItemFadeIn(loop, 0, time);
            audio.Play(loop);
        }
    }
    if (cover) co_await cover->FadeOut(time, 1);
    if (tool) {
        SetActive(tool->top.obj, true);
        SetActive(tool->bottom.obj, true);
        tool->ChangeLocationLabel(screen->GetLocationName());
        tool->ChangeBtnMove(screen->now_screen);
    }
    LocationEvent(arrival);
}

void GameManager::UpscreenShow(std::string upscreen_name, std::string situation) {
    // The location under the close-up stays blocked until UpscreenClose; the menu and hint panels
    // respect this when they close.
    if (screen) SetActive(screen->blocker, true);
    UI_Toolbar* tool = ui ? ui->tool : nullptr;
    if (tool) {
        tool->ChangeBtnMode("action");
        tool->ChangeBtnAction("back");
    }
    if (up_screen) up_screen->Show(upscreen_name);
    UpscreenSituation(situation);
    if (!ads_limiter) AdsUpBanner(true);
    if (tool) SetActive(tool->top.location_frame, false);
    if (PlayerSettings::GetSpotDisplay() == SpotDisplay::OnArrival) ShowSpots();
}

void GameManager::UpscreenSituation(std::string situation) {
    if (situation == "upscreen") PlaySound("upscreen");
}

// Only the first close-up goes through the full opening. With one already open just the picture
// changes, and situation is not used.
void GameManager::UpscreenChange(std::string upscreen_name, std::string situation) {
    if (!up_screen || up_screen->now_up.empty())
        UpscreenShow(upscreen_name, situation);
    else
        up_screen->Change(upscreen_name);
}

// With no earlier close-up to return to, going back means leaving the close-up view altogether.
void GameManager::UpscreenBack() {
    if (!up_screen || up_screen->prev_up.empty())
        UpscreenClose();
    else
        up_screen->Back();
}

void GameManager::UpscreenClose() {
    if (screen) SetActive(screen->blocker, false);
    UI_Toolbar* tool = ui ? ui->tool : nullptr;
    if (tool) {
        tool->ChangeBtnAction("all");
        tool->ChangeBtnMode("move");
    }
    if (up_screen) up_screen->Close();
    // Leaving a close-up also ends its text. TextClose looks at the tap button as the lines above
    // left it, so their order matters.
    TextClose();
    if (!ads_limiter) AdsUpBanner(false);
    if (tool) SetActive(tool->top.location_frame, true);
}

}  // namespace game
