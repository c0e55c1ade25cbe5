/*
 * Chooses the server root that request addresses are built from. The primary root is used until
 * Probe, run through IRequestWWW, fails to fetch the settings file; RequestWWWFaild then puts the
 * fallback into base_url_, from which later BaseURL and SettingsURL calls build. Callers should
 * therefore wait for the probe before asking for an address.
 */
#include "net/ServerExamination.h"

#include <exception>

#include "net/NetConfig.h"
#include "net/RequestWatch.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

namespace net {

using platform::Log;
using platform::Routine;

ESCAPE_REGISTER_COMPONENT(ServerExamination, platform::Component) {}

ServerExamination::~ServerExamination() {
    if (instance_ == this) instance_ = nullptr;
}

std::string ServerExamination::PrimaryBaseURL() {
    return NetConfig::PrimaryRoot() + NetConfig::GameFolder() + "/";
}

std::string ServerExamination::FallbackBaseURL() {
    return NetConfig::FallbackRoot() + NetConfig::GameFolder() + "/";
}

std::string ServerExamination::BaseURL() {
    if (base_url_.empty()) base_url_ = PrimaryBaseURL();
    return base_url_;
}

void ServerExamination::SetBaseURL(std::string url) {
    base_url_ = std::move(url);
}

std::string ServerExamination::SettingsURL() {
    return BaseURL() + SETTINGS_FILE + "?version=" + VERSION;
}

void ServerExamination::RequestWWWFaild() {
    IsDone = false;
    // Stays in force afterwards: a later successful probe only sets IsDone and does not bring the
    // primary root back.
    base_url_ = FallbackBaseURL();
}

ServerExamination* ServerExamination::Instance() {
    if (instance_) return instance_;
    platform::Engine& engine = platform::Engine::Instance();
    platform::GameObject* object = engine.Find(OBJECT_NAME, false);
    ServerExamination* found = object ? object->GetComponent<ServerExamination>() : nullptr;
    if (!found) {
        object = engine.Persistent().CreateObject(OBJECT_NAME);
        found = object->AddComponent<ServerExamination>();
    }
    object->DontDestroyOnLoad();
    instance_ = found;
    // An address already set by SetBaseURL or a failed probe is kept.
    if (base_url_.empty()) base_url_ = PrimaryBaseURL();
    return instance_;
}

Routine ServerExamination::ResponceCheckForTimeOutWWW(std::shared_ptr<platform::WebRequest> www,
                                                      float timeout) {
    Routine watch = RequestWatch::Watch(std::move(www), timeout, IsTimeout);
    co_await watch;
}

Routine ServerExamination::IRequestWWW() {
    ServerExamination* self = Instance();
    platform::RoutineHandle probe = self->StartRoutine(self->Probe(), "IRequestWWW");
    co_await probe;
}

Routine ServerExamination::Probe() {
    std::shared_ptr<platform::WebRequest> www;
    platform::RoutineHandle watch;
    // An exception while the request or its watcher is being started counts as a failed probe.
    try {
        www = platform::WebClient::App().Get(SettingsURL());
        watch =
            StartRoutine(ResponceCheckForTimeOutWWW(www, TIMEOUT), "ResponceCheckForTimeOutWWW");
    } catch (const std::exception& e) {
        RequestWWWFaild();
        Log::Error(std::string("サーバーと通信できません、ファイルの確認をして下さい。\n") +
                   e.what());
        co_return;
    }
    co_await watch;
    const std::string fallback = NetConfig::FallbackRoot();
    // Both tests are needed: a request may finish in the frame the watcher still waits after a
    // time-out, and that counts as too late here.
    if (www->IsDone() && !IsTimeout) {
        if (www->Error().empty()) {
            IsDone = true;
        } else {
            RequestWWWFaild();
            Log::Warn("エラーが発生しました。\n" + fallback + "に切り替えます。\n" + www->Error());
        }
    } else {
        RequestWWWFaild();
        Log::Warn("通信がタイムアウトしました\n" + fallback + "に切り替えます。");
    }
}

}  // namespace net
