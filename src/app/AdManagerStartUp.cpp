/*
 * Runs the start-up steps as routines on the ad manager's object, from the consent step to the
 * fading of the cover. Install hooks the sequence into the manager, whose start_up call adds this
 * component and enters _SetUp. From there the routines poll rather than call each other back: they
 * watch AppInit's fields and the flags here, and either ServerReached or GiveUp leads to AdsInit.
 * Update runs beside them as a time limit on the page step, so that a page that does not load
 * cannot hold the cover.
 */
#include "app/AdManagerStartUp.h"

#include "ads/AdManager.h"
#include "ads/JishaAds.h"
#include "app/AppInit.h"
#include "app/AppTracking.h"
#include "app/Attribution.h"
#include "app/InitBgFader.h"
#include "app/MainController.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Prefab.h"
#include "storage/Prefs.h"

namespace app {

using platform::Log;
using platform::Routine;
using storage::PrefKeys;
using storage::Prefs;

ESCAPE_REGISTER_COMPONENT(AdManagerStartUp, platform::Component) {
    type.Field("TimeoutSec", &AdManagerStartUp::TimeoutSec);
    type.Field("maxcnt", &AdManagerStartUp::maxcnt);
}

void AdManagerStartUp::Install() {
    ads::AdManager::start_up = [](ads::AdManager& m) {
        auto* s = m.game_object()->AddComponent<AdManagerStartUp>();
        // Set before _SetUp starts the routines, since AdsInit does nothing without a manager.
        s->manager = &m;
        s->_SetUp();
    };
}

namespace {
// Installed with the app's code: every program that links it starts up the same way.
[[maybe_unused]] const bool installed = (AdManagerStartUp::Install(), true);
}  // namespace

AppInit* AdManagerStartUp::appinit() const {
    // Looked up at each use rather than kept: it is null until AppCheck adds the component, so
    // callers test it.
    return game_object()->GetComponent<AppInit>();
}

void AdManagerStartUp::_SetUp() {
    platform::Engine& engine = GetEngine();
    platform::GameObject* parent = engine.Find(COVER_PARENT);
    if (!parent)
        Log::Warn(std::string("start-up: no ") + COVER_PARENT +
                  "; the cover goes to the scene root");
    AppInitBgObj = platform::Prefab::Create(COVER_NAME, parent);
    if (AppInitBgObj) AppInitBgObj->SetLocalPosition({0, 0, 0});
    // Only an object at the scene root is marked here; one with a parent is left as it is.
    if (!game_object()->Parent()) game_object()->DontDestroyOnLoad();
    apptracking = game_object()->AddComponent<AppTracking>();
    // Attached while the scene is still being created: its hook runs now, not later.
    engine.AwakeComponent(apptracking);
    StartRoutine(AppCheck(), "AppCheck");
}

void AdManagerStartUp::Update() {
    if (isadtime) return;
    addTime += static_cast<float>(GetEngine().Time().delta);
    if (addTime >= TimeoutSec) {
        isadtime = true;
        isWebviewComplete = true;
        // The page no longer matters once the time is up, so its polling ends too.
        StopRoutine(webcheck_);
    }
}

Routine AdManagerStartUp::AppCheck() {
    while (!apptracking || !apptracking->isDone) co_await platform::WaitSeconds(1);
    if (!appinit()) {
        game_object()->AddComponent<AppInit>();
        StartRoutine(check(), "check");
    }
    StartRoutine(DestroyInitBg(), "DestroyInitBg");
}

Routine AdManagerStartUp::check() {
    while (true) {
        AppInit* init = appinit();
        if (init && init->isComplete) {
            ServerReached();
            co_return;
        }
        co_await platform::WaitSeconds(1);
        // With maxcnt 2 the answer is looked for at about 0, 1, 2 and 3 seconds; after the fourth
        // wait retrycnt is 3 and the routine gives up.
        if (retrycnt > maxcnt) {
            GiveUp();
            co_return;
        }
        ++retrycnt;
    }
}

void AdManagerStartUp::ServerReached() {
    // Nothing here waits for the page: Webcheck polls on its own, and the ads start at once. The
    // cover alone depends on isWebviewComplete.
    GetJishaWebview();
    GetAttribution();
    AdsInit();
}

void AdManagerStartUp::GiveUp() {
    Log::Info("start-up: no answer from the app server; using the fallback limits");
    // This flag by itself lets DestroyInitBg finish, whatever the state of AppInit or the page.
    isAppInit_complete = true;
    Prefs::Set(PrefKeys::PAUSE_LIMIT_SECOUND, MainController::PAUSELIMITSECOUND);
    Prefs::Set(PrefKeys::MENU_LIMIT_SECOUND, MainController::MENULIMITSECOUND);
    Prefs::Set(PrefKeys::MENU_LIMIT_COUNT, MainController::MENULIMITCOUNT);
    AdsInit();
}

void AdManagerStartUp::GetJishaWebview() {
    AppInit* init = appinit();
    if (!init || !init->is_jisha_webview || MainController::APPLY_CHECK()) {
        // With no page to wait for, the step must be marked as over here, or the cover would stay
        // until the time-out.
        isWebviewComplete = true;
        return;
    }
    ads::JishaAds::Instance();
    webcheck_ = StartRoutine(Webcheck(), "Webcheck");
}

Routine AdManagerStartUp::Webcheck() {
    while (true) {
        if (ads::JishaAds::Exists() && ads::JishaAds::Instance()->is_Check_load) {
            isWebviewComplete = true;
            co_return;
        }
        co_await platform::WaitSeconds(0.1);
    }
}

void AdManagerStartUp::GetAttribution() {
    AppInit* init = appinit();
    if (init && init->isAttribution) Attribution::Instance();
}

void AdManagerStartUp::AdsInit() {
    if (ads_initialised || !manager) return;
    // Set before the call, so that a second entry, even from inside the manager's AdsInit, returns
    // at once.
    ads_initialised = true;
    manager->AdsInit();
}

Routine AdManagerStartUp::DestroyInitBg() {
    while (true) {
        AppInit* init = appinit();
        if (isAppInit_complete || (init && init->isComplete && isWebviewComplete)) {
            // Looked up again: the cover goes with the first scene if the player has left it.
            AppInitBgObj = GetEngine().Find(std::string(COVER_PARENT) + "/" + COVER_NAME, false);
            // A cover that is gone needs no fade, and one that already has a fader must not get a
            // second; the routine ends in either case.
            if (AppInitBgObj && !AppInitBgObj->IsDestroyed() &&
                !AppInitBgObj->GetComponent<InitBgFader>())
                AppInitBgObj->AddComponent<InitBgFader>();
            co_return;
        }
        co_await platform::WaitSeconds(1);
    }
}

}  // namespace app
