// The menu, the hint panel and the stage clear of the stage controller.
#include "ads/AdBanner.h"
#include "game/framework/BtnManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/ScreenManager.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Clear.h"
#include "game/framework/UI_Hint.h"
#include "game/framework/UI_Joint.h"
#include "game/framework/UI_Menu.h"
#include "game/framework/UI_Toolbar.h"
#include "game/framework/UpscreenManager.h"
#include "net/HintTextDL.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/services/AudioKit.h"
#include "storage/Prefs.h"

namespace game {

using platform::Routine;

// Opens and closes the menu and hint panels over the stage, loads the hint texts, and runs the
// sequence from stage clear to the joint panel. Each panel swaps the banner for its own ad while
// ads_limiter is off and restores the banner on closing. Opening deactivates the screen through
// ScreenActive, and closing lowers the blockers. StageClear switches ads_limiter off, which lets
// the ad calls in ShowJoint run afterwards.
void GameManager::MenuShow() {
    if (!ads_limiter) {
        AdsBanner(false);
        AdsRectangle(true);
    }
    ScreenActive(false);
    if (ui && ui->menu) ui->menu->MenuChange(true);
}

void GameManager::MenuClose() {
    if (!ads_limiter) {
        AdsBanner(true);
        AdsRectangle(false);
    }
    if (up_screen) SetActive(up_screen->blocker, false);
    // An open close-up still needs the location blocked, so this blocker is lowered only when none
    // is open.
    if (screen && !UpscreenOpen()) SetActive(screen->blocker, false);
    if (ui && ui->menu) ui->menu->MenuChange(false);
}

void GameManager::HintMenuShow() {
    if (!ads_limiter) {
        AdsBanner(false);
        AdsHint(true);
    }
    ScreenActive(false);
    UI_Hint* hint = ui ? ui->hint : nullptr;
    if (hint) {
        SetActive(hint->obj, true);
        // The panel starts on tab 0 each time, whichever tab was left open before.
        hint->TabChange(0);
    }
    ScreenActive(false);
}

void GameManager::HintMenuClose() {
    if (!ads_limiter) {
        AdsBanner(true);
        AdsHint(false);
    }
    if (up_screen) SetActive(up_screen->blocker, false);
    if (screen && !UpscreenOpen()) SetActive(screen->blocker, false);
    if (ui && ui->hint) SetActive(ui->hint->obj, false);
}

void GameManager::HintTabChange(int tab_num) {
    if (ui && ui->hint) ui->hint->TabChange(tab_num);
}

// The three texts are kept in members and handed to the panel after the load. Without a loader
// they are all NONE, so the panel is still given defined values.
Routine GameManager::HintTextInit(int num) {
    net::HintTextDL* loader = ui ? ui->text_dl : nullptr;
    if (loader) {
        net::HintTextDL::StageTexts texts;
        co_await loader->LoadStage(num, texts);
        hint_dl = texts.hint;
        answer_dl = texts.answer;
        hint2_dl = texts.hint2;
    } else {
        hint_dl = answer_dl = hint2_dl = net::HintTextDL::NONE;
    }
    if (ui && ui->hint) ui->hint->SetHintText(hint_dl, answer_dl, hint2_dl);
}

Routine GameManager::StageClear() {
    platform::AudioKit& audio = GetEngine().Audio();
    audio.StopCategory("BGS", 1);
    audio.StopMusic(1);
    // The "ending" sound is stopped by name, in addition to the BGS category and the music.
    if (audio.IsPlaying("ending")) audio.Stop("ending", 1);
    UpscreenClose();
    ScreenActive(false);
    if (ui && ui->tool) SetActive(ui->tool->bottom.obj, false);
    // Hidden directly on the banner object, without asking ads_limiter, so it applies in either
    // state.
    ads::AdBanner::Instance()->BannerHide();
    UI_Clear* clear = ui ? ui->clear : nullptr;
    if (clear) {
        // The send runs as a routine of its own and is not awaited, so the save and the clear
        // panel do not wait for it to finish.
        clear->StartRoutine(clear->ServerSend(), "ServerSend");
        clear->StageSave();
    } else {
        platform::Log::Warn("no clear panel: the clear of stage " + std::to_string(stage_num) +
                            " is not stored");
    }
    ads_limiter = false;
    if (clear) co_await clear->ClearShow();
}

Routine GameManager::ShowJoint() {
    UI_Clear* clear = ui ? ui->clear : nullptr;
    // Only mode 0 with a clear panel present waits for that panel to hide; otherwise the joint
    // panel is shown straight away.
    if (storage::Prefs::Get(storage::PrefKeys::CLEAR_MODE) == 0 && clear)
        co_await clear->ClearHide_A(-1);
    if (btn) btn->system_limiter = false;
    if (ui && ui->joint) SetActive(ui->joint->obj, true);
    if (!ads_limiter) {
        AdsBanner(false);
        AdsRectangle(true);
    }
}

}  // namespace game
