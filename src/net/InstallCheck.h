// The install cookie that the request layer sends as "hash": "sm" followed by 20 lower-case
// hexadecimal digits (taken from an MD5 digest of three random numbers and the local time),
// enciphered with the preference cipher and stored as Base64 under "クッキー". Made once per
// installation, never changed afterwards. Never logged.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "platform/core/Routine.h"
#include "platform/scene/Reflection.h"
#include "platform/services/WebClient.h"

namespace net {

class InstallCheck : public platform::Component {
    ESCAPE_COMPONENT(InstallCheck)
public:
    static constexpr const char* OBJECT_NAME = "InstallCheck";
    static constexpr const char* COOKIE_PREFIX = "sm";
    static constexpr std::size_t COOKIE_DIGITS = 20;

    // Cleared by RequestWWWFaild; nothing sets it.
    static inline bool IsDone = false;
    // Set when this class's watcher runs out.
    static inline bool IsTimeout = false;

    // The stored cookie; made and stored first when there is none. Empty (and nothing stored)
    // when the cipher is not configured, which is logged.
    static std::string CookieCreate();
    // The plain cookie from three random numbers and a local time "yyyyMMddHHmmss".
    static std::string PlainCookie(int first, int second, int third, const std::string& time);

    // Runs ICheck, which has nothing to do.
    static platform::Routine IEexecution();
    static void RequestWWWFaild() { IsDone = false; }
    static platform::Routine ResponceCheckForTimeOutWWW(std::shared_ptr<platform::WebRequest> www,
                                                        float timeout);

    template <class T>
    static std::string StringBuilder(const T& value) {
        std::ostringstream s;
        s << value;
        return s.str();
    }

    // The component on the object "InstallCheck", made (surviving scene loads) if none.
    static InstallCheck* instance();

    ~InstallCheck() override;

private:
    static platform::Routine ICheck();
    static inline InstallCheck* instance_ = nullptr;
};

}  // namespace net
