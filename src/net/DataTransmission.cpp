/*
 * Builds the POST and GET requests that carry the identity parameters, waits for each and reports
 * how it ended, and runs the member check as a scene component. The static routines read the
 * cookie and the app id first and end without sending if one is lacking; otherwise the web client
 * gets the request, ResponceCheckForTimeOutWWW waits, and Report runs a callback. The component
 * side goes from DataCreate or DataCreateToFrom to Transmission, which does its own waiting and
 * uses neither the callbacks nor the time-out flag.
 */
#include "net/DataTransmission.h"

#include <utility>

#include "net/NetConfig.h"
#include "net/RequestWatch.h"
#include "net/ServerExamination.h"
#include "platform/core/Log.h"
#include "platform/scene/BusyIndicator.h"
#include "storage/PrefKeys.h"
#include "storage/Prefs.h"

namespace net {

using platform::Log;
using platform::Routine;
using platform::WebClient;
using storage::PrefKeys;
using storage::Prefs;

ESCAPE_REGISTER_COMPONENT(DataTransmission, platform::Component) {
    type.Field("transmission", &DataTransmission::transmission);
    type.Field("member_check_url", &DataTransmission::member_check_url);
    // The scene name differs from the member because auto is a C++ keyword.
    type.Field("auto", &DataTransmission::auto_);
    type.Method("_PlayerDataTransmission", &DataTransmission::_PlayerDataTransmission);
    type.Method("_PlayerDataTransmissionToForm", &DataTransmission::_PlayerDataTransmissionToForm);
}

namespace {

// Runs the caller's callback after a finished request, then the warning on an error.
void Report(const platform::WebRequest& www, const char* warning) {
    if (www.Error().empty()) {
        // The test is needed because calling an empty std::function throws.
        if (DataTransmission::SuccessAction) DataTransmission::SuccessAction();
    } else {
        if (DataTransmission::ErrAction) DataTransmission::ErrAction();
        Log::Warn(std::string(warning) + www.Error());
    }
}

}  // namespace

std::string DataTransmission::GetAID() {
    return NetConfig::AppId();
}

std::string DataTransmission::ServerRoot(const std::string& base_url,
                                         const std::string& game_folder) {
    std::string root = base_url;
    while (!root.empty() && root.back() == '/') root.pop_back();
    // Only the last path segment is the game folder: the same text inside the host name or an
    // earlier segment stays (removing it there would send the log to another host).
    std::string segment = "/" + game_folder;
    if (!game_folder.empty() && root.size() > segment.size() && root.ends_with(segment) &&
        root.find("://") + 3 < root.size() - segment.size()) {
        root.resize(root.size() - segment.size());
    }
    return root + "/";
}

std::string DataTransmission::AppliLogURL() {
    return ServerRoot(ServerExamination::BaseURL(), NetConfig::GameFolder()) + APPLI_LOG_PATH;
}

Routine DataTransmission::ResponceCheckForTimeOutWWW(std::shared_ptr<platform::WebRequest> www,
                                                     float timeout) {
    Routine watch = RequestWatch::Watch(std::move(www), timeout, IsTimeout);
    co_await watch;
}

// The parameters are taken by value so that the routine's frame owns them while it is suspended.
Routine DataTransmission::IPostRequest(std::string url, std::vector<PostData> postdata) {
    if (!Prefs::Has(PrefKeys::COOKIE)) co_return;
    platform::WebForm form;
    form.push_back({"hash", Prefs::Get(PrefKeys::COOKIE)});
    form.push_back({"os", std::string(OS)});
    std::string aid = GetAID();
    if (aid.empty()) {
        Log::Warn("aid None!!!");
        co_return;
    }
    form.push_back({"aid", aid});
    // The identity fields are already in the form, so the caller's follow them. A value of another
    // type is skipped.
    for (const PostData& d : postdata) {
        if (const auto* text = std::get_if<std::string>(&d.Value())) {
            form.push_back({d.Key(), *text});
        } else if (const auto* number = std::get_if<std::int32_t>(&d.Value())) {
            form.push_back({d.Key(), *number});
        }
    }
    std::shared_ptr<platform::WebRequest> www = WebClient::App().PostForm(url, form);
    Routine watch = ResponceCheckForTimeOutWWW(www, TIMEOUT);
    co_await watch;
    // The request itself is asked, not IsTimeout, because that flag is shared and another watcher
    // may have changed it meanwhile. Neither callback runs after a time-out.
    if (!www->IsDone()) co_return;  // timed out: `www` is released, which cancels it
    Log::Info(RequestWatch::ForLog(www->Text()));
    Report(*www, "DataTransmission-->IPostRequest Warning!!!\n");
}

Routine DataTransmission::IGetRequest(std::string url, std::vector<GetData> getdata) {
    if (!Prefs::Has(PrefKeys::COOKIE)) co_return;
    // The address is cut around the cookie so that the log line can join the same two parts with
    // the mask between them.
    const std::string head = url + "?hash=";
    std::string tail = std::string("&os=") + OS;
    std::string aid = GetAID();
    if (aid.empty()) {
        Log::Warn("aid None!!!");
        co_return;
    }
    tail += "&aid=" + WebClient::Escape(aid);
    // ToString brings its own "&" and escaping, so the pieces are joined as they are.
    for (const GetData& d : getdata) tail += d.ToString();
    const std::string address = head + WebClient::Escape(Prefs::Get(PrefKeys::COOKIE)) + tail;
    Log::Info("DataTransmission-->IGetRequest：" + head + MASKED_HASH + tail);
    std::shared_ptr<platform::WebRequest> www = WebClient::App().Get(address);
    Routine watch = ResponceCheckForTimeOutWWW(www, TIMEOUT);
    co_await watch;
    if (!www->IsDone()) co_return;
    Report(*www, "DataTransmission-->IGetRequest Warning!!!\n");
}

Routine DataTransmission::LogToServer(std::vector<PostData> postdata) {
    Routine post = IPostRequest(AppliLogURL(), std::move(postdata));
    co_await post;
}

// --- Member check -------------------------------------------------------------------------

void DataTransmission::Start() {
    if (auto_) StartRoutine(DataCreate(), "DataCreate");
}

void DataTransmission::_PlayerDataTransmission() {
    StartRoutine(DataCreate(), "DataCreate");
}

void DataTransmission::_PlayerDataTransmissionToForm() {
    StartRoutine(DataCreateToFrom(), "DataCreateToFrom");
}

Routine DataTransmission::DataCreate() {
    std::string text = "myHash=" + Prefs::Get(PrefKeys::HASH) + "&os=" + OS + "&version=" + VERSION;
    Log::Info(text);
    // Lives in the routine's frame, so it lasts until the send has ended, or goes at once when
    // transmission is false.
    platform::BusyIndicator::Scope busy;
    if (transmission) {
        Log::Info(member_check_url);
        Routine send = Transmission(std::move(text));
        co_await send;
    }
}

// Unlike DataCreate, sends myHash and os as separate fields and no version.
Routine DataTransmission::DataCreateToFrom() {
    platform::WebForm form;
    form.push_back({"myHash", Prefs::Get(PrefKeys::HASH)});
    form.push_back({"os", std::string(OS)});
    platform::BusyIndicator::Scope busy;
    if (transmission) {
        Log::Info(member_check_url);
        Routine send = Transmission(std::move(form));
        co_await send;
    }
}

// Wraps the whole text in one field and hands it on; the WebForm argument selects the other
// overload, so this does not call itself.
Routine DataTransmission::Transmission(std::string arg_cryptdata) {
    platform::WebForm form;
    form.push_back({"d", std::move(arg_cryptdata)});
    Routine send = Transmission(std::move(form));
    co_await send;
}

Routine DataTransmission::Transmission(platform::WebForm form) {
    Log::Info("DataTransmission::Transmission");
    std::shared_ptr<platform::WebRequest> www = WebClient::App().PostForm(member_check_url, form);
    // The lambda holds its own share of the request, so the pointer stays valid for every check.
    auto done = platform::WaitUntil([www] { return www->IsDone(); });
    co_await done;
    if (www->Error().empty()) {
        Log::Info("成功 : " + RequestWatch::ForLog(www->Text()));
    } else {
        Log::Warn("エラー : " + www->Error());
    }
}

}  // namespace net
