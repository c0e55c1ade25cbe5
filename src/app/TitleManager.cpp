/*
 * Prepares the title in StageAwake, then plays it in ShowTitle, a routine reached from StageStart
 * through BootEvent. The buttons' hit areas and the music come only at the end of that routine.
 * ServerCheck's scene is still loaded below, and its loading display is taken down when the show
 * begins. The stored ending picks both the background and the music, each by its own rule.
 */
#include "app/TitleManager.h"

#include "ads/AdUtility.h"
#include "app/MainController.h"
#include "app/ServerCheck.h"
#include "game/framework/BtnManager.h"
#include "game/framework/StageProgress.h"
#include "game/framework/UIManager.h"
#include "game/framework/UI_Fade.h"
#include "net/DeviceInfo.h"
#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/scene/BoxCollider2D.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Tween.h"
#include "platform/services/AudioKit.h"
#include "platform/services/WebView.h"
#include "share/Review.h"
#include "storage/Prefs.h"

namespace app {

using platform::GameObject;
using platform::Log;
using platform::Routine;
using storage::PrefKeys;
using storage::Prefs;

ESCAPE_REGISTER_COMPONENT(TitleManager, game::GameManager) {
    type.Method("BootEvent", &TitleManager::BootEvent);
    type.Method("ActAdsEvent", &TitleManager::ActAdsEvent);
    type.Method("ActPackageClose", &TitleManager::ActPackageClose);
    type.Method("BtnPolicy", &TitleManager::BtnPolicy);
    type.Method("BtnReport", &TitleManager::BtnReport);
    type.Method("BtnContinue", &TitleManager::BtnContinue);
    type.Method("CheckDevice", &TitleManager::CheckDevice);
}

// The index counts only when the flag is exactly "true": then ending 2 gives 2, while 0 or 4 falls
// back to the default background 0.
int TitleManager::TitleBaseIndex(const std::string& ending_flg, int ending) {
    if (ending_flg != "true") return 0;
    return ending >= 1 && ending <= 3 ? ending : 0;
}

// Looks at the ending alone, without the flag that TitleBaseIndex asks for. A value outside 0 to 3
// gives an empty name, and ShowTitle then starts no music.
std::string TitleManager::TitleMusic(int ending) {
    switch (ending) {
        case 0:
            return "title_02";
        case 1:
        case 2:
            return "title";
        case 3:
            return "ending_02";
        default:
            return "";
    }
}

void TitleManager::StageAwake() {
    GameManager::StageAwake();
    int index = TitleBaseIndex(Prefs::Get(PrefKeys::ENDING_FLG), Prefs::Get(PrefKeys::ENDING));
    // The check keeps a scene with fewer backgrounds than endings from reading past the list; no
    // background is switched on then.
    if (static_cast<size_t>(index) < title_bases.size()) SetActive(title_bases[index], true);
    platform::Engine& engine = GetEngine();
    for (platform::TweenAlpha* tween : {title_frame, btn_frame_a, btn_frame_b}) {
        if (!tween) continue;
        engine.AwakeComponent(tween);  // its own creation hook would undo the reset otherwise
        tween->ResetToBeginning();
    }
    if (policy_url.empty()) policy_url = MainController::PRIVASY_URL();
    SetActive(btn_continue, game::StageProgress::ContinuableStage().has_value());
}

Routine TitleManager::StageStart() {
    // Has to be fetched before BootEvent, since ShowTitle uses it to take the loading display
    // down.
    server_check = GetServerCheck();
    co_await Uncover(1);
    BootEvent();
}

void TitleManager::StageUpdate() {
    GameManager::StageUpdate();
}

void TitleManager::BootEvent() {
    SetActive(actpackage, false);
    StartRoutine(ShowTitle(), "ShowTitle");
}

// Begins the show only if IsAd says no; otherwise the call does nothing.
void TitleManager::ActAdsEvent() {
    if (!ads::AdUtility::IsAd()) BootEvent();
}

void TitleManager::ActPackageClose() {
    PlaySound("btn_close");
    SetActive(actpackage, false);
    StartRoutine(ShowTitle(), "ShowTitle");
}

// Only a failed load starts the show here. After a successful one, ActPackageClose can start it
// when the package is closed.
void TitleManager::OnActPackageLoad(bool issucces, const std::string& message) {
    if (!issucces) StartRoutine(ShowTitle(), "ShowTitle");
    Log::Info(std::string(issucces ? "true" : "false") + " actpackage------------>" + message);
}

void TitleManager::BtnPolicy() {
    if (!platform::WebView::OpenInBrowser(policy_url))
        Log::Warn("the privacy policy address '" + policy_url + "' could not be opened");
}

void TitleManager::BtnReport() {
    share::Review::OpenReport(MainController::MAIL_ADDRESS());
}

void TitleManager::BtnContinue() {
    std::optional<std::string> stage = game::StageProgress::ContinuableStage();
    // All refusals come before RequestContinue, so a press that leads nowhere leaves no request
    // behind.
    if (!stage || (btn && btn->system_limiter) || !SceneMoveTargetExists(*stage)) return;
    game::StageProgress::RequestContinue();
    platform::AudioKit& audio = GetEngine().Audio();
    audio.StopMusic(2);
    audio.Play("btn_start");
    game::UI_Fade* cover = ui ? ui->top_fade : nullptr;
    StartRoutine(SceneMove(*stage, cover ? cover->FadeIn(2, 0) : Routine()), "SceneMove");
}

void TitleManager::CheckDevice() {
    Prefs::Set(PrefKeys::USE_TERMINAL, net::DeviceInfo::IsTablet() ? "and_tablet" : "smartphone");
}

// Looks only at the root objects of the first scene named "ServerCheck". The result is null when
// the title runs without that scene, and ShowTitle allows for it.
ServerCheck* TitleManager::GetServerCheck() const {
    for (auto& scene : GetEngine().Scenes()) {
        if (scene->Name() != "ServerCheck") continue;
        for (auto& root : scene->Roots())
            if (auto* check = root->GetComponent<ServerCheck>()) return check;
        return nullptr;
    }
    return nullptr;
}

namespace {
void EnableHitArea(GameObject* button) {
    if (!button) return;
    if (auto* collider = button->GetComponent<platform::BoxCollider2D>()) collider->enabled = true;
}
}  // namespace

// The steps run one after another: 1 s of waiting, the framed title, the button frames, then hit
// areas and music. With tweens of, say, 2 s and 1 s, the buttons react 1 + 2 + 1 = 4 s after the
// start. A missing tween is skipped together with its wait.
Routine TitleManager::ShowTitle() {
    if (server_check) server_check->HideLoading();
    Prefs::Set(PrefKeys::TITLE_EVENTS, "title");
    co_await platform::WaitSeconds(1);
    SetActive(btn_policy, true);
    PlaySound("stage_clear");
    if (title_frame) {
        title_frame->PlayForward();
        co_await platform::WaitSeconds(title_frame->duration);
    }
    if (btn_frame_a) btn_frame_a->PlayForward();
    if (btn_frame_b) btn_frame_b->PlayForward();
    // Both frames play side by side and only the first is waited for, so a longer second one is
    // still running when the hit areas open.
    if (btn_frame_a) co_await platform::WaitSeconds(btn_frame_a->duration);
    for (GameObject* button :
         {btn_start, btn_select, btn_report, btn_policy, btn_questionnaire, btn_continue})
        EnableHitArea(button);
    std::string music = TitleMusic(Prefs::Get(PrefKeys::ENDING));
    if (!music.empty()) GetEngine().Audio().PlayMusic(music);
}

}  // namespace app
