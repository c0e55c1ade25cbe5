#include "net/RequestWatch.h"

#include "platform/scene/Engine.h"

namespace net {

using platform::Routine;

Routine RequestWatch::Watch(std::shared_ptr<platform::WebRequest> www, double timeout,
                            bool& is_timeout, std::function<void()> on_timeout) {
    platform::Engine& engine = platform::Engine::Instance();
    const double start = engine.Time().time;
    is_timeout = false;
    // The same tolerance as the routine clock's, so 300 frames of 1/60 s make 5 s.
    constexpr double EPSILON = 1e-6;
    auto elapsed_out = [&engine, start, timeout] {
        return engine.Time().time - start + EPSILON >= timeout;
    };
    if (!www->IsDone() && !elapsed_out()) {
        auto over = platform::WaitUntil([&] { return www->IsDone() || elapsed_out(); });
        co_await over;
    }
    if (!www->IsDone()) {
        is_timeout = true;
        if (on_timeout) on_timeout();
    }
    auto frame = platform::NextFrame();
    co_await frame;
}

std::string RequestWatch::ForLog(std::string_view body, std::size_t max_bytes) {
    if (body.size() <= max_bytes) return std::string(body);
    size_t cut = max_bytes;
    // Step back over UTF-8 continuation bytes so the cut text stays valid.
    while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80) --cut;
    return std::string(body.substr(0, cut)) + "... (" + std::to_string(body.size()) + " bytes)";
}

}  // namespace net
