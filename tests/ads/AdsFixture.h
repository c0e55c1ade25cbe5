// A headless engine for the ad facade: fixed unit ids, the demo ad network configured per test,
// frames that let the network's worker deliver what is due before the next frame begins, and a
// record of the debug log.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ads/AdSettings.h"
#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/services/AdNetwork.h"
#include "support/EngineFixture.h"

namespace ads_test {

inline constexpr const char* BANNER_UNIT = "00000000000ba001";
inline constexpr const char* MREC_UNIT = "00000000000ec001";
inline constexpr const char* REWARD_UNIT = "00000000000a0001";
inline constexpr const char* INTER_UNIT = "0000000000010001";

// What a network listener of the test saw, in order (written on the network's thread).
class NotificationLog {
public:
    platform::AdNetwork::Listener Listener() {
        platform::AdNetwork::Listener l;
        l.loaded = [this](const std::string&) { Add("loaded"); };
        l.load_failed = [this](const std::string&, int code) {
            Add("load_failed " + std::to_string(code));
        };
        l.display_failed = [this](const std::string&, int code) {
            Add("display_failed " + std::to_string(code));
        };
        l.displayed = [this](const std::string&) { Add("displayed"); };
        l.clicked = [this](const std::string&) { Add("clicked"); };
        l.hidden = [this](const std::string&) { Add("hidden"); };
        l.reward = [this](const std::string&, const std::string& label, int amount) {
            Add("reward " + label + " " + std::to_string(amount));
        };
        return l;
    }
    std::vector<std::string> Seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    // The notifications other than loads, which come and go in the background.
    std::vector<std::string> ShowNotifications() {
        std::vector<std::string> out;
        for (auto& s : Seen())
            if (s != "loaded" && s.rfind("load_failed", 0) != 0) out.push_back(s);
        return out;
    }
    bool OffMainThreadOnly(std::thread::id main) {
        std::lock_guard lock(mutex_);
        for (auto& t : threads_)
            if (t == main) return false;
        return !threads_.empty();
    }

private:
    void Add(std::string what) {
        std::lock_guard lock(mutex_);
        seen_.push_back(std::move(what));
        threads_.push_back(std::this_thread::get_id());
    }
    std::mutex mutex_;
    std::vector<std::string> seen_;
    std::vector<std::thread::id> threads_;
};

class AdsFixture : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        auto& config = platform::Config::App();
        config.Set("MEDIATION_ANDROID_BANNER", BANNER_UNIT);
        config.Set("MEDIATION_ANDROID_MREC", MREC_UNIT);
        config.Set("MEDIATION_ANDROID_REWARD", REWARD_UNIT);
        config.Set("MEDIATION_ANDROID_INTERSTITIAL", INTER_UNIT);
        ads::AdSettings::APPLY_CHECK = false;
        main_thread = std::this_thread::get_id();
        log_listener_ =
            platform::Log::AddListener([this](platform::LogLevel, std::string_view line) {
                std::lock_guard lock(log_mutex_);
                log_.emplace_back(line);
            });
    }
    void TearDown() override {
        EngineFixture::TearDown();  // joins the network's worker
        platform::Log::RemoveListener(log_listener_);
        ads::AdSettings::APPLY_CHECK = false;
    }

    // Quick ads: loads answer after 0.5 s, videos last 2 s.
    static platform::AdNetwork::Settings Quick() {
        platform::AdNetwork::Settings s;
        s.load_delay = 0.5;
        s.video_seconds = 2;
        return s;
    }
    // The network, configured before any ad component asks it for something.
    platform::AdNetwork* ConfigureNetwork(const platform::AdNetwork::Settings& settings = Quick()) {
        platform::AdNetwork* net = platform::AdNetwork::Instance();
        net->Configure(settings);
        return net;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine->Frame(1.0 / 60.0);
            platform::AdNetwork::Instance()->Settle();
        }
    }
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 60 + 0.5)); }
    // Steps until `done` holds, at most `limit` seconds; answers whether it held.
    bool StepUntil(const std::function<bool()>& done, double limit) {
        for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }
    // A tap through the real hit test: press on one frame, release on the next.
    void TapObject(const std::string& name) {
        platform::GameObject* o = engine->Find(name);
        ASSERT_NE(o, nullptr) << name << " is not active";
        platform::Vec2 p;
        ASSERT_TRUE(engine->ColliderScreenPoint(*o, p)) << name;
        engine->GetInput().PushPointerDown(p);
        Step();
        engine->GetInput().PushPointerUp(p);
        Step();
    }
    bool Active(const std::string& name) {
        platform::GameObject* o = Obj(name);
        return o && o->ActiveInHierarchy();
    }

    // Lines that are exactly `text`.
    int LogLinesEqual(std::string_view text) {
        std::lock_guard lock(log_mutex_);
        int n = 0;
        for (auto& line : log_)
            if (line == text) ++n;
        return n;
    }
    // Lines that hold `text`.
    int LogCount(std::string_view text) {
        std::lock_guard lock(log_mutex_);
        int n = 0;
        for (auto& line : log_)
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
    std::vector<std::string> LogLines() {
        std::lock_guard lock(log_mutex_);
        return log_;
    }

    // Records the network's notifications of `format` for the rest of the test.
    void Watch(platform::AdFormat format) {
        platform::AdNetwork::Instance()->AddListener(format, notes.Listener());
    }

    std::thread::id main_thread;
    NotificationLog notes;  // outlives the engine, so the worker never calls a dead listener

private:
    std::mutex log_mutex_;
    std::vector<std::string> log_;
    int log_listener_ = 0;
};

}  // namespace ads_test
