// The time-out watcher shared by the request classes: waits on the game clock (it follows the
// time scale and stops while the game is paused) until a request has finished or `timeout`
// seconds have passed, then one more frame. It never cancels the request; the caller releases
// it. Each request class keeps its own time-out flag and passes it here.
#pragma once

#include <functional>
#include <memory>

#include "platform/core/Routine.h"
#include "platform/services/WebClient.h"

namespace net {

class RequestWatch {
public:
    // Clears `is_timeout` on its first step and sets it when the time runs out, after which
    // `on_timeout` (if any) runs. `is_timeout` must outlive the routine (a class-wide flag).
    static platform::Routine Watch(std::shared_ptr<platform::WebRequest> www, double timeout,
                                   bool& is_timeout, std::function<void()> on_timeout = {});

    // At most `max_bytes` of a response body for the debug log (cut at a character boundary).
    static std::string ForLog(std::string_view body, std::size_t max_bytes = LOGGED_BODY_BYTES);
    static constexpr std::size_t LOGGED_BODY_BYTES = 1024;

    RequestWatch() = delete;
};

}  // namespace net
