// The app's start-up sequence on the ad manager's object, run when the manager is created in the
// first scene ("ServerCheck"):
//
//   _SetUp        the start-up cover "AppInitBg" under "UI Root/UI", the manager kept across
//                 scene loads, the tracking-consent step, then AppCheck
//   AppCheck      once consent is done: the init request (AppInit), `check` and DestroyInitBg
//   check         once a second: the server answered -> in-house page, attribution, AdsInit;
//                 after maxcnt + 1 re-checks (about 4 s) -> the fallback limits and AdsInit
//   page time-out TimeoutSec (3 s) after creation the in-house page step counts as over
//   DestroyInitBg once a second: when start-up is over, the cover fades out
//
// The routines share nothing but the flags below and AppInit's. The init request goes on
// retrying after a give-up; a late answer is stored but starts nothing again.
#pragma once

#include "platform/core/Routine.h"
#include "platform/scene/Reflection.h"

namespace ads {
class AdManager;
}

namespace app {

class AppInit;
class AppTracking;

class AdManagerStartUp : public platform::Component {
    ESCAPE_COMPONENT(AdManagerStartUp)
public:
    static constexpr const char* COVER_NAME = "AppInitBg";
    static constexpr const char* COVER_PARENT = "UI Root/UI";

    ads::AdManager* manager = nullptr;
    platform::GameObject* AppInitBgObj = nullptr;
    AppTracking* apptracking = nullptr;
    bool isAppInit_complete = false;  // start-up gave up waiting for the server
    bool isWebviewComplete = false;   // the in-house page step is over
    bool isadtime = false;            // the page time-out has fired
    float addTime = 0;
    float TimeoutSec = 3;
    int retrycnt = 0;
    int maxcnt = 2;
    bool ads_initialised = false;  // AdsInit has run (once, by either way)

    // Makes the ad manager run this sequence when it is created in the first scene.
    static void Install();

    void _SetUp();
    AppInit* appinit() const;
    void Update() override;

private:
    platform::Routine AppCheck();
    platform::Routine check();
    platform::Routine DestroyInitBg();
    platform::Routine Webcheck();
    void ServerReached();
    void GiveUp();
    void GetJishaWebview();
    void GetAttribution();
    void AdsInit();

    platform::RoutineHandle webcheck_;
};

}  // namespace app
