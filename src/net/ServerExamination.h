// The base URL of the maker's escape-game server, and the probe that moves it to the fallback
// server when the primary one does not answer.
//
// BaseURL starts as the primary server root + the game folder + "/" (settings, NetConfig.h).
// The probe GETs BaseURL + "init_and.php?version=100" and waits 5 s of game time; a failure or
// a time-out switches BaseURL to the fallback root + the game folder + "/" for the rest of the
// run (a later successful probe does not switch back). The answer body is not interpreted.
//
// The probe runs as a routine of the component on the persistent object "ServerExamination"
// (made at first use), so it outlives the scene of whoever started it.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "platform/core/Routine.h"
#include "platform/scene/Reflection.h"
#include "platform/services/WebClient.h"

namespace net {

class ServerExamination : public platform::Component {
    ESCAPE_COMPONENT(ServerExamination)
public:
    static constexpr const char* OBJECT_NAME = "ServerExamination";
    static constexpr float TIMEOUT = 5.0f;
    static constexpr const char* SETTINGS_FILE = "init_and.php";
    static constexpr const char* VERSION = "100";

    // The last probe succeeded.
    static inline bool IsDone = false;
    // The last probe ran out of time.
    static inline bool IsTimeout = false;

    // The current base URL (the primary server's until a probe fails).
    static std::string BaseURL();
    // Replaces it; an empty text goes back to the primary server's on the next read.
    static void SetBaseURL(std::string url);
    static std::string PrimaryBaseURL();
    static std::string FallbackBaseURL();
    // BaseURL + SETTINGS_FILE + "?version=" + VERSION: the probe's and the settings' address.
    static std::string SettingsURL();

    // The probe; the caller may wait for it.
    static platform::Routine IRequestWWW();
    // Clears IsDone and switches BaseURL to the fallback server.
    static void RequestWWWFaild();
    static platform::Routine ResponceCheckForTimeOutWWW(std::shared_ptr<platform::WebRequest> www,
                                                        float timeout);

    template <class... T>
    static std::string StringBuild(const T&... objects) {
        std::ostringstream s;
        (s << ... << objects);
        return s.str();
    }

    // The component on the object "ServerExamination", made (surviving scene loads) if none.
    static ServerExamination* Instance();

    ~ServerExamination() override;

private:
    platform::Routine Probe();

    static inline std::string base_url_;
    static inline ServerExamination* instance_ = nullptr;
};

}  // namespace net
