/*
 * Turns the stored install value into one request address and keeps asking until an answer can be
 * applied. Awake builds the address and starts Request; a failed transfer, an empty body or a
 * refused record hands over to RetryLater, which waits and starts Request anew. ApplyRecord
 * carries an accepted answer into MainController and the preferences and raises isComplete as its
 * last step, so that flag marks the end of the exchange.
 */
#include "app/AppInit.h"

#include "app/MainController.h"
#include "platform/core/Log.h"
#include "platform/core/StringUtil.h"
#include "platform/services/DeviceInfo.h"
#include "platform/services/WebClient.h"
#include "storage/Prefs.h"

namespace app {

using platform::Log;
using platform::Routine;
using storage::PrefKeys;
using storage::Prefs;

ESCAPE_REGISTER_COMPONENT(AppInit, platform::Component) {}

std::string AppInit::BuildUrl(int install) {
    // Values are escaped: the stock ones are plain words and reach the server unchanged, while a
    // configured value holding '&' or '+' cannot add or bend a parameter.
    using platform::WebClient;
    return "https://" + MainController::DOMAIN() + "/app/" + MainController::APPNAME() +
           "/init.php?installsend=" + std::to_string(install) + "&os=" + "android" +
           "&version=" + WebClient::Escape(MainController::VERSION()) +
           "&bundle=" + WebClient::Escape(MainController::BUNDLE()) +
           "&lang=" + WebClient::Escape(platform::DeviceInfo::SystemLanguage());
}

void AppInit::Awake() {
    url = BuildUrl(Prefs::Get(PrefKeys::INSTALL));
    StartRoutine(Request(), "AppInit");
}

// The switches are compared with the text "1", so a missing or different value just means off. The
// numbers are stricter: a missing one stays empty and refuses the record. With pause_limit_secound
// "10" and menu_limit_secound "x", the pause limit is stored as 10, then the method returns false
// and isComplete is not raised.
bool AppInit::ApplyRecord(std::string_view body) {
    InitData data;
    std::string error;
    auto invalid = [&](const std::string& why) {
        Log::Warn("データが不正");
        Log::Debug("init record: " + why);
        return false;
    };
    if (!InitData::Parse(body, data, error)) return invalid(error);
    MainController::SetAPPLY_CHECK(data.apply == "1");
    isAttribution = data.attribution == "1";
    is_jisha_webview = data.jisha_webview == "1";
    auto pause = platform::ParseDouble(data.pause_limit_secound);
    if (!pause) return invalid("pause_limit_secound '" + data.pause_limit_secound + "'");
    Prefs::Set(PrefKeys::PAUSE_LIMIT_SECOUND, static_cast<float>(*pause));
    auto menu = platform::ParseDouble(data.menu_limit_secound);
    if (!menu) return invalid("menu_limit_secound '" + data.menu_limit_secound + "'");
    Prefs::Set(PrefKeys::MENU_LIMIT_SECOUND, static_cast<float>(*menu));
    auto count = platform::ParseInt(data.menu_limit_count);
    if (!count) return invalid("menu_limit_count '" + data.menu_limit_count + "'");
    Prefs::Set(PrefKeys::MENU_LIMIT_COUNT, *count);
    auto kidou = platform::ParseInt(data.ads_kidou);
    if (!kidou) return invalid("ads_kidou '" + data.ads_kidou + "'");
    Prefs::Set(PrefKeys::ADS_KIDOU, *kidou);
    // Reached only after all four numbers have converted, so a half-applied record does not mark
    // the installation as reported.
    Prefs::Set(PrefKeys::INSTALL, 9);
    isComplete = true;
    return true;
}

Routine AppInit::Request() {
    ++requests_sent;
    auto request = platform::WebClient::App().Get(url);
    co_await platform::WebClient::Finished(request);
    if (!request->Succeeded()) {
        Log::Info("init request failed: " + request->Error());
        StartRoutine(RetryLater(), "AppInit");
        co_return;
    }
    std::string body(request->Text());
    if (body.empty()) {
        StartRoutine(RetryLater(), "AppInit");
        co_return;
    }
    if (!ApplyRecord(body)) StartRoutine(RetryLater(), "AppInit");
}

// Each attempt is a new routine, and the old one ends right after starting it, so endless retries
// do not nest.
Routine AppInit::RetryLater() {
    co_await platform::WaitSeconds(RETRY_SECONDS);
    StartRoutine(Request(), "AppInit");
}

}  // namespace app
