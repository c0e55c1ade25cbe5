/*
 * Sends one usage count as a GET request whose query names a mode and a key. DataTransmission
 * stores the type and the send switch in static fields and starts DataCreate, which reads them
 * back, builds the address and waits for the answer. Session values must therefore be set before
 * the report is started.
 */
#include "net/AppliDataTransmission.h"

#include <ctime>
#include <memory>

#include "net/Session.h"
#include "platform/core/Log.h"
#include "platform/scene/BusyIndicator.h"
#include "platform/services/WebClient.h"

namespace net {

using platform::Routine;

ESCAPE_REGISTER_COMPONENT(AppliDataTransmission, platform::Component) {
    type.Field("URL", &AppliDataTransmission::URL);
    type.Field("header1", &AppliDataTransmission::header1);
}

namespace {

std::string LocalDate() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y%m%d", &local);
    return buf;
}

}  // namespace

// An object that CheckInstance turns down stops here, so it neither persists nor resets the shared
// send switch.
void AppliDataTransmission::Awake() {
    if (!CheckInstance()) return;
    game_object()->DontDestroyOnLoad();
    データ送信 = TransmissionType::する;
}

void AppliDataTransmission::DataTransmission(DataType type, bool transmission) {
    // The instance first: creating it resets the send switch, which must not undo this call's.
    AppliDataTransmission* self = Instance();
    // Both statics are set before the routine starts, because DataCreate takes no arguments and
    // reads them when it runs.
    データの種類 = type;
    データ送信 = transmission ? TransmissionType::する : TransmissionType::しない;
    self->StartRoutine(self->DataCreate(), "DataCreate");
}

// With a stored stage of "3", a clear gives "?mode=goal&key=Goal3&count=1" and a play gives
// "?mode=play&key=3&count=1".
std::string AppliDataTransmission::Query(DataType type) {
    std::string mode, key;
    switch (type) {
        case DataType::日別ログインカウント:
            mode = "login";
            key = LocalDate();
            break;
        case DataType::ステージ別クリアカウント:
            mode = "goal";
            key = "Goal" + Session::GetString(PLAY_STAGE_KEY);
            break;
        case DataType::ステージ別プレイカウント:
            mode = "play";
            key = Session::GetString(PLAY_STAGE_KEY);
            break;
        case DataType::武器所持ユーザーカウント:
            mode = "weapon";
            key = Session::GetString(WEAPON_KEY);
            break;
    }
    return "?mode=" + mode + "&" + "key=" + platform::WebClient::Escape(key) + "&" + "count=" + "1";
}

Routine AppliDataTransmission::DataCreate() {
    // Built before the switch is tested, so data_url holds the latest address even when nothing is
    // sent.
    data_url = URL + Query(データの種類);
    platform::BusyIndicator::Scope busy;
    if (データ送信 != TransmissionType::する) co_return;
    std::shared_ptr<platform::WebRequest> www = platform::WebClient::App().Get(data_url);
    // The lambda holds its own shared pointer, which keeps the request alive while the wait polls
    // it. The busy scope above lasts until the routine ends.
    auto done = platform::WaitUntil([www] { return www->IsDone(); });
    co_await done;
    if (!www->Error().empty()) platform::Log::Warn("エラー : " + www->Error());
}

}  // namespace net
