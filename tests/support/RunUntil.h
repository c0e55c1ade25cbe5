// Runs a test's frames until a condition holds, letting loopback answers arrive: while a web
// request is under way it waits for it in real time without running frames, so a slow answer
// costs no game time.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/services/WebClient.h"

namespace testing_support {

// True once `done` holds; false after `max_frames` frames or `limit` of real time.
inline bool RunUntilAnswered(const std::function<void()>& frame, const std::function<bool()>& done,
                             int max_frames, std::chrono::seconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (int i = 0; i < max_frames && std::chrono::steady_clock::now() < until;) {
        if (done()) return true;
        if (platform::WebClient::App().PendingCount() > 0) {
            platform::WebClient::App().Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        frame();
        ++i;
    }
    return done();
}

}  // namespace testing_support
