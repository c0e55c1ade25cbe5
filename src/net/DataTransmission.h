// The request layer of the maker's escape-game server: a form POST and a GET that carry the
// identity parameters (hash, os, aid) before the caller's own, a 5 s time-out watcher on the
// game clock, two optional app-wide callbacks, and the app log call the stage clear uses.
//
// Every request is a routine the caller starts or awaits; it ends only once the answer arrived
// or the time-out ran out, and releases its request on every way out (a released request is
// cancelled by the web client). Nothing is sent while no install cookie is stored. Failures go
// to the debug log only.
//
// As a scene component, DataTransmission is the member check: it posts the stored user hash to
// `member_check_url`, by itself when its scene starts if `auto` is set.
//
// Wire form: query values and form fields are percent-encoded. The install cookie is Base64, and
// a bare "+" in a query reaches the server as a space; encoded, the server decodes exactly the
// stored text. The cookie is never written to the log (the GET's log line shows it masked).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/GetData.h"
#include "net/PostData.h"
#include "platform/core/Routine.h"
#include "platform/scene/Reflection.h"
#include "platform/services/WebClient.h"

namespace net {

class DataTransmission : public platform::Component {
    ESCAPE_COMPONENT(DataTransmission)
public:
    static constexpr const char* OS = "android";
    static constexpr float TIMEOUT = 5.0f;  // seconds of game time, every IPostRequest/IGetRequest
    static constexpr const char* APPLI_LOG_PATH = "api/escape/appli_log.php";
    static constexpr const char* VERSION = "100";  // the version the escape-game server is sent
    static constexpr const char* MASKED_HASH = "********";
    static constexpr const char* DEFAULT_MEMBER_CHECK_URL = "None";

    // Called after an IPostRequest / IGetRequest that finished without (with) an error, before
    // the routine ends. Empty unless a caller assigns them.
    static inline std::function<void()> SuccessAction;
    static inline std::function<void()> ErrAction;
    // Cleared by RequestWWWFaild; nothing sets it.
    static inline bool IsDone = false;
    // Cleared when a watcher starts, set when one runs out (shared by all watchers of the class).
    static inline bool IsTimeout = false;

    // A form POST of hash, os, aid and then `postdata` (texts and 32-bit integers) to `url`.
    static platform::Routine IPostRequest(std::string url, std::vector<PostData> postdata);
    // A GET of url + "?hash=...&os=...&aid=..." + each GetData; `url` has no query of its own.
    static platform::Routine IGetRequest(std::string url, std::vector<GetData> getdata);
    // IPostRequest to the app log address (AppliLogURL()).
    static platform::Routine LogToServer(std::vector<PostData> postdata);
    // The time-out watcher: ends one frame after `www` finished or once `timeout` seconds of
    // game time have passed (then IsTimeout is set). It never cancels the request.
    static platform::Routine ResponceCheckForTimeOutWWW(std::shared_ptr<platform::WebRequest> www,
                                                        float timeout);
    // The app id on the escape-game server (setting server.app_id); empty when not set.
    static std::string GetAID();
    // The server root under the base URL (ServerExamination) + APPLI_LOG_PATH.
    static std::string AppliLogURL();
    // The server root a base URL stands under: the base without its final slashes and without
    // the game folder as its last path segment, then "/".
    static std::string ServerRoot(const std::string& base_url, const std::string& game_folder);

    static void PlayerDataTransmission() {}
    static void PlayerDataTransmissionToForm() {}
    static void RequestWWWFaild() { IsDone = false; }

    // --- The member check (scene component) ---
    bool transmission = false;  // false: the data is built, nothing is sent
    std::string member_check_url = DEFAULT_MEMBER_CHECK_URL;
    bool auto_ = false;  // "auto" in the scene: run DataCreate when the scene starts

    void Start() override;
    void _PlayerDataTransmission();
    void _PlayerDataTransmissionToForm();
    platform::Routine DataCreate();
    platform::Routine DataCreateToFrom();
    // Posts one field "d" = arg_cryptdata, or the given form, to member_check_url and logs the
    // outcome. Waits as long as the web client's own limits allow (web.timeout).
    platform::Routine Transmission(std::string arg_cryptdata);
    platform::Routine Transmission(platform::WebForm form);
};

}  // namespace net
