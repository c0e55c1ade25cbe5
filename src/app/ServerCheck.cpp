/*
 * Runs once from Start as a routine: it stores the start-up marks, then either shows the notice or
 * loads `movescene`. The busy indicator stays up past the load until HideLoading is called, which
 * the title's show does.
 */
#include "app/ServerCheck.h"

#include "platform/core/Log.h"
#include "platform/scene/BusyIndicator.h"
#include "platform/scene/Engine.h"
#include "platform/services/DeviceInfo.h"
#include "storage/Prefs.h"

namespace app {

using platform::Routine;
using storage::PrefKeys;
using storage::Prefs;

ESCAPE_REGISTER_COMPONENT(ServerCheck, platform::Component) {
    type.Field("movescene", &ServerCheck::movescene);
    type.Field("popup", &ServerCheck::popup);
    type.Field("loading_label", &ServerCheck::loading_label);
}

void ServerCheck::Start() {
    StartRoutine(Check(), "ServerCheck");
}

// `busy_shown_` pairs Show with Hide: repeated calls show the indicator once, and HideLoading
// hides it only if it was shown here.
Routine ServerCheck::ICheck() {
    if (!busy_shown_) platform::BusyIndicator::Show();
    busy_shown_ = true;
    co_await platform::NextFrame();
}

void ServerCheck::HideLoading() {
    if (loading_label) loading_label->SetActive(false);
    if (busy_shown_) platform::BusyIndicator::Hide();
    busy_shown_ = false;
}

Routine ServerCheck::Check() {
    Prefs::Set(PrefKeys::SERVERCHECK, "on");
    Prefs::Set(PrefKeys::TITLE_EVENTS, "servercheck");
    if (!platform::DeviceInfo::HasNetwork()) {
        platform::Log::Info("no network: the title is not loaded");
        co_await platform::NextFrame();
        if (popup) popup->SetActive(true);
        if (loading_label) loading_label->SetActive(false);
        co_return;
    }
    // The frame's wait comes before the load so that the indicator has a frame in which to appear.
    co_await ICheck();
    if (movescene.empty()) co_return;
    if (popup) popup->SetActive(false);
    GetEngine().LoadScene(movescene, true);
}

}  // namespace app
