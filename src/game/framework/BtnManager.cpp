/*
 * Takes button presses, drops those that come too soon, and passes the others to the GameManager
 * instance. The handlers share the limiter flags: the bottom one covers moving, reading on and
 * going back, the top one items and opening menus, and the system one closing panels, hint tabs
 * and scene moves. An accepted press usually ends in StartLimiter, whose routine clears the flag
 * after LIMIT_SECONDS. Scene changes meet in MoveScene, except for the one in BtnClear.
 */
#include "game/framework/BtnManager.h"

#include <cctype>

#include "game/framework/ConfirmDialog.h"
#include "game/framework/GameManager.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Fade.h"
#include "game/framework/UI_Hint.h"
#include "game/framework/UI_Menu.h"
#include "game/framework/UI_Settings.h"
#include "game/framework/UI_Toolbar.h"
#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/services/AudioKit.h"
#include "platform/services/WebView.h"

namespace game {

using platform::Routine;

ESCAPE_REGISTER_COMPONENT(BtnManager, platform::Component) {
    type.Field("stamp_url", &BtnManager::stamp_url);
    type.Method("AllBtnLimiter", &BtnManager::AllBtnLimiter);
    type.Method("BtnMoveLeft", &BtnManager::BtnMoveLeft);
    type.Method("BtnMoveRight", &BtnManager::BtnMoveRight);
    type.Method("BtnMoveCenter", &BtnManager::BtnMoveCenter);
    type.Method("BtnTap", &BtnManager::BtnTap);
    type.Method("BtnTapFrame", &BtnManager::BtnTapFrame);
    type.Method("BtnBack", &BtnManager::BtnBack);
    type.Method("BtnClose", &BtnManager::BtnClose);
    type.Method("BtnItemSelect", &BtnManager::BtnItemSelectNamed);
    type.Method("BtnMenuShow", &BtnManager::BtnMenuShow);
    type.Method("BtnMenuClose", &BtnManager::BtnMenuClose);
    type.Method("BtnHintMenuShow", &BtnManager::BtnHintMenuShow);
    type.Method("BtnHintMenuClose", &BtnManager::BtnHintMenuClose);
    type.Method("BtnHint", &BtnManager::BtnHint);
    type.Method("BtnHint2", &BtnManager::BtnHint2);
    type.Method("BtnAnswer", &BtnManager::BtnAnswer);
    type.Method("BtnHintYes", &BtnManager::BtnHintYes);
    type.Method("BtnHintNo", &BtnManager::BtnHintNo);
    type.Method("BtnTitle", &BtnManager::BtnTitle);
    type.Method("BtnStart", &BtnManager::BtnStart);
    type.Method("BtnStageSelect", &BtnManager::BtnStageSelect);
    type.Method("BtnSelect", &BtnManager::BtnSelect);
    type.Method("BtnNext", &BtnManager::BtnNext);
    type.Method("BtnRetry", &BtnManager::BtnRetry);
    type.Method("BtnOmake", &BtnManager::BtnOmake);
    type.Method("BtnClear", &BtnManager::BtnClear);
    type.Method("BtnStamp", &BtnManager::BtnStamp);
    type.Method("BtnSettings", &BtnManager::BtnSettings);
    type.Method("BtnHistory", &BtnManager::BtnHistory);
    type.Method("BtnHistoryClose", &BtnManager::BtnHistoryClose);
    type.Method("BtnSpots", &BtnManager::BtnSpots);
}

BtnManager::BtnManager() : stamp_url(platform::Config::App().Get("stamp.url", "")) {}

// Sets the four flags at once and starts no timer. `item_limiter` has no timed routine of its own
// here, so a caller that locks the items must also release them.
void BtnManager::AllBtnLimiter(bool state) {
    top_limiter = state;
    bottom_limiter = state;
    system_limiter = state;
    item_limiter = state;
}

Routine BtnManager::TopButtonLimiter(float wait_time) {
    top_limiter = true;
    co_await platform::WaitSeconds(wait_time);
    top_limiter = false;
}

Routine BtnManager::BottomButtonLimiter(float wait_time) {
    bottom_limiter = true;
    co_await platform::WaitSeconds(wait_time);
    bottom_limiter = false;
}

Routine BtnManager::SystemButtonLimiter(float wait_time) {
    system_limiter = true;
    co_await platform::WaitSeconds(wait_time);
    system_limiter = false;
}

// The flag is passed as a pointer to member so that a handler names the group it locks. Whatever
// is not the top or bottom flag falls through to the system limiter, so a new flag needs its own
// branch.
void BtnManager::StartLimiter(bool BtnManager::*flag) {
    if (flag == &BtnManager::top_limiter)
        StartRoutine(TopButtonLimiter(LIMIT_SECONDS), "TopButtonLimiter");
    else if (flag == &BtnManager::bottom_limiter)
        StartRoutine(BottomButtonLimiter(LIMIT_SECONDS), "BottomButtonLimiter");
    else
        StartRoutine(SystemButtonLimiter(LIMIT_SECONDS), "SystemButtonLimiter");
}

namespace {
// Looked up again at each use and may be null, which is why the handlers test it before they call
// through it.
GameManager* Gm() {
    return GameManager::Instance();
}
platform::AudioKit& Audio() {
    return platform::Engine::Instance().Audio();
}
}  // namespace

void BtnManager::BtnMoveLeft() {
    // A refused press returns before StartLimiter, so hammering a locked button does not lengthen
    // the lock. The same holds for the other handlers that leave early.
    if (bottom_limiter || !Gm() || Gm()->MoveGuarded()) return;
    Gm()->LocationMove("left");
    StartLimiter(&BtnManager::bottom_limiter);
}

void BtnManager::BtnMoveRight() {
    if (bottom_limiter || !Gm() || Gm()->MoveGuarded()) return;
    Gm()->LocationMove("right");
    StartLimiter(&BtnManager::bottom_limiter);
}

void BtnManager::BtnMoveCenter() {
    if (bottom_limiter || !Gm() || Gm()->MoveGuarded()) return;
    Gm()->LocationMove("center");
    StartLimiter(&BtnManager::bottom_limiter);
}

void BtnManager::BtnTap() {
    if (bottom_limiter || !Gm()) return;
    // Decided before anything changes the text. At the end of the text neither TextChange nor
    // TapBtnAction runs, so the closing press does not also act on the scene.
    if (Gm()->TextAtEnd()) {
        // The last line read: the press ends the text, and leaves only what carried the text.
        Audio().Play("btn_close");
        Gm()->GuardMoves();
        Gm()->EndText();
    } else {
        Audio().Play("btn_tap");
        Gm()->TextChange();
        Gm()->TapBtnAction();
    }
    StartLimiter(&BtnManager::bottom_limiter);
}

void BtnManager::BtnTapFrame() {
    // Only while the tap button reads on: a description in the frame has nothing to read on to.
    GameManager* gm = Gm();
    UI_Toolbar* tool = gm && gm->ui ? gm->ui->tool : nullptr;
    // Goes through BtnTap, so a press on the frame and one on the button share one limiter and
    // cannot both count.
    if (tool && tool->action.btn_tap && tool->action.btn_tap->ActiveInHierarchy()) BtnTap();
}

void BtnManager::BtnBack() {
    // The press that ended a text a moment ago on this spot is not a wish to leave.
    if (bottom_limiter || !Gm() || Gm()->BackGuarded()) return;
    Audio().Play("btn_close");
    Gm()->UpscreenBack();
    Gm()->BackBtnAction();
    StartLimiter(&BtnManager::bottom_limiter);
}

// Unlike BtnBack, this neither calls UpscreenBack nor asks BackGuarded: only the manager's back
// action runs.
void BtnManager::BtnClose() {
    if (bottom_limiter || !Gm()) return;
    Audio().Play("btn_close");
    Gm()->BackBtnAction();
    StartLimiter(&BtnManager::bottom_limiter);
}

// Joins all digits of the name: "Box03" gives 3 and "Box1_2" gives 12. No digits give 0, more than
// six give -1. The limit keeps the value at 999999 or below, within what std::stoi can return as
// an int, so it does not throw.
int BtnManager::BoxNumber(const std::string& item_box_name) {
    std::string digits;
    for (char c : item_box_name)
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    // Too many digits for a box index: no box has such a number.
    if (digits.empty() || digits.size() > 6) return digits.empty() ? 0 : -1;
    return std::stoi(digits);
}

// A null box becomes an empty name and so number 0, which is still passed on to ItemSelect.
void BtnManager::BtnItemSelect(platform::GameObject* item_box) {
    BtnItemSelectNamed(item_box ? item_box->Name() : std::string());
}

void BtnManager::BtnItemSelectNamed(const std::string& item_box_name) {
    int num = BoxNumber(item_box_name);
    // Items answer to two flags: the short top lock shared with the menu buttons, and
    // `item_limiter`, which can hold the items alone.
    if (top_limiter || item_limiter || !Gm()) return;
    Gm()->ItemSelect(num);
    StartLimiter(&BtnManager::top_limiter);
}

void BtnManager::BtnMenuShow() {
    if (top_limiter || !Gm()) return;
    Audio().Play("btn_menu");
    Gm()->MenuShow();
    StartLimiter(&BtnManager::top_limiter);
}

void BtnManager::BtnMenuClose() {
    // The opening sound may still be playing when the panel is closed quickly; it is faded out
    // over 0.3 s so that it does not run on under the cancel sound.
    if (Audio().IsPlaying("btn_menu")) Audio().Stop("btn_menu", 0.3);
    Audio().Play("btn_cancel");
    if (system_limiter || !Gm()) return;
    Gm()->MenuClose();
    StartLimiter(&BtnManager::system_limiter);
}

void BtnManager::BtnHintMenuShow() {
    if (top_limiter || !Gm()) return;
    Audio().Play("btn_hint");
    Gm()->HintMenuShow();
    StartLimiter(&BtnManager::top_limiter);
}

void BtnManager::BtnHintMenuClose() {
    if (Audio().IsPlaying("btn_hint")) Audio().Stop("btn_hint", 0.3);
    Audio().Play("btn_cancel");
    if (system_limiter || !Gm()) return;
    Gm()->HintMenuClose();
    StartLimiter(&BtnManager::system_limiter);
}

void BtnManager::BtnHint() {
    Audio().Play("btn_tap");
    if (system_limiter || !Gm()) return;
    // The three hint buttons differ only in the tab index: 0 here, 1 for BtnHint2 and 2 for
    // BtnAnswer. The order must match the tabs HintTabChange knows.
    Gm()->HintTabChange(0);
    StartLimiter(&BtnManager::system_limiter);
}

void BtnManager::BtnHint2() {
    Audio().Play("btn_tap");
    if (system_limiter || !Gm()) return;
    Gm()->HintTabChange(1);
    StartLimiter(&BtnManager::system_limiter);
}

void BtnManager::BtnAnswer() {
    Audio().Play("btn_tap");
    if (system_limiter || !Gm()) return;
    Gm()->HintTabChange(2);
    StartLimiter(&BtnManager::system_limiter);
}

void BtnManager::BtnHintYes() {
    if (system_limiter || !Gm()) return;
    // The hint panel is optional; the limiter starts whether or not there is one.
    if (Gm()->ui && Gm()->ui->hint) Gm()->ui->hint->HintAds();
    StartLimiter(&BtnManager::system_limiter);
}

void BtnManager::BtnHintNo() {
    if (system_limiter || !Gm()) return;
    if (Gm()->ui && Gm()->ui->hint) Gm()->ui->hint->HintAdsCansel();
    StartLimiter(&BtnManager::system_limiter);
}

// The shared way out of a scene: `music_fade` is the seconds the music takes to stop, `fade` the
// seconds of the cover. The scene name goes to SceneMove as it stands, including the words "Next"
// and "Retry".
void BtnManager::MoveScene(double music_fade, const char* sound, const char* scene_name,
                           float fade) {
    Audio().StopMusic(music_fade);
    Audio().Play(sound);
    if (system_limiter || !Gm()) return;
    GameManager* gm = Gm();
    UI_Fade* cover = gm->ui ? gm->ui->top_fade : nullptr;
    // The move runs as a routine of the GameManager, not of this component. Without a cover an
    // empty routine is passed and the move goes on without a fade.
    gm->StartRoutine(gm->SceneMove(scene_name, cover ? cover->FadeIn(fade, 0) : Routine()),
                     "SceneMove");
    StartLimiter(&BtnManager::system_limiter);
}

void BtnManager::BtnTitle() {
    // These two are names TitleManager::TitleMusic can return; if they are playing as sounds they
    // are faded here, besides the music that MoveScene stops.
    if (Audio().IsPlaying("title")) Audio().Stop("title", 0.5);
    if (Audio().IsPlaying("ending_02")) Audio().Stop("ending_02", 0.5);
    MoveScene(0.5, "btn_title", "Title", 1);
}

void BtnManager::BtnStart() {
    // The story's start replaces the stage kept to continue: the player is asked first.
    auto start = [this] { MoveScene(2, "btn_start", "Start", 2); };
    // A true result means the dialog has taken over `start` and will run it if the player agrees,
    // so the handler returns. On false there is nothing to ask and the move runs at once. While
    // the system limiter is up no question is put, and MoveScene turns the move down itself.
    if (!system_limiter &&
        ConfirmDialog::AskBeforeDroppingProgress(
            "Start the story from its beginning? The stage you are in the middle of will start "
            "from its beginning too.",
            start))
        return;
    start();
}
void BtnManager::BtnStageSelect() {
    MoveScene(2, "btn_start", "Select", 2);
}
void BtnManager::BtnSelect() {
    MoveScene(0.5, "btn_title", "Select", 1);
}
void BtnManager::BtnNext() {
    MoveScene(0.5, "btn_tap", "Next", 2);
}
void BtnManager::BtnRetry() {
    // Follows the same pattern as BtnStart: either the dialog gets the action or it runs directly,
    // but not both.
    auto retry = [this] { MoveScene(0.5, "btn_tap", "Retry", 2); };
    if (!system_limiter &&
        ConfirmDialog::AskBeforeDroppingProgress(
            "Start this stage again from its beginning? What you have done in it will be lost.",
            retry))
        return;
    retry();
}
void BtnManager::BtnOmake() {
    MoveScene(2, "btn_start", "Omake", 2);
}

void BtnManager::BtnClear() {
    // `clear_limiter` is not lowered here, so the clear sound plays once however often the button
    // is pressed.
    if (!clear_limiter) {
        clear_limiter = true;
        Audio().Play("btn_clear");
    }
    // The lock set at the end has no timer, unlike StartLimiter's: a timed release could let a
    // second press start another joint or move while the first is still under way.
    if (system_limiter || !Gm()) return;
    GameManager* gm = Gm();
    // Stage 8 goes straight to the result scene; the other stages show the joint.
    if (gm->stage_num == 8) {
        UI_Fade* cover = gm->ui ? gm->ui->top_fade : nullptr;
        gm->StartRoutine(gm->SceneMove("Result", cover ? cover->FadeIn(2, 0) : Routine()),
                         "SceneMove");
    } else {
        gm->StartRoutine(gm->ShowJoint(), "ShowJoint");
    }
    // Released by the joint once it is shown.
    system_limiter = true;
}

void BtnManager::BtnStamp() {
    if (!platform::WebView::OpenInBrowser(stamp_url))
        platform::Log::Warn("the sticker page address '" + stamp_url + "' could not be opened");
}

void BtnManager::BtnSettings() {
    if (system_limiter) return;
    // Several scenes can be loaded at once, so only a panel in this button's own scene counts.
    platform::Scene* scene = game_object()->GetScene();
    UI_Settings* panel = nullptr;
    platform::Engine::Instance().ForEachObject([&](platform::GameObject& obj) {
        // The walk has no early exit; testing `panel` first keeps the first match from being
        // replaced by a later one.
        if (!panel && obj.GetScene() == scene) panel = obj.GetComponent<UI_Settings>();
    });
    if (panel) panel->Open();
    StartLimiter(&BtnManager::system_limiter);
}

void BtnManager::BtnHistory() {
    if (system_limiter || !Gm()) return;
    Audio().Play("btn_menu");
    Gm()->HistoryShow();
    StartLimiter(&BtnManager::system_limiter);
}

void BtnManager::BtnHistoryClose() {
    // Played before the limiter is tested, so the press is heard even when the close is refused,
    // as with the other close buttons.
    Audio().Play("btn_cancel");
    if (system_limiter || !Gm()) return;
    Gm()->HistoryClose();
    StartLimiter(&BtnManager::system_limiter);
}

void BtnManager::BtnSpots() {
    if (top_limiter || !Gm()) return;
    GameManager* gm = Gm();
    // MenuClose is called only for a menu that is showing, and before the spots appear. Each link
    // is tested because a scene may lack the UI, the menu or its object.
    if (gm->ui && gm->ui->menu && gm->ui->menu->obj && gm->ui->menu->obj->ActiveSelf())
        gm->MenuClose();
    gm->ShowSpots();
    StartLimiter(&BtnManager::top_limiter);
}

}  // namespace game
