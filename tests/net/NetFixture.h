// The request layer's tests against the development server over real loopback http and https:
// the built escape-devserver started once per test binary on free ports (with a certificate made
// by scripts/make-dev-cert.sh), a headless engine that polls the app's web client every frame,
// a fresh settings store per test and the app configuration pointed at the server.
//
// Frames run in two ways: Run() keeps the game clock from running ahead of the real one, so a
// loopback answer arrives within the game's time-outs as it would in play; FastSeconds() runs
// frames as fast as the CPU allows, so a time-out of game time passes while a held-back answer
// of the server (a 'slow' fault) is still seconds away.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ads/ActDataUtility.h"
#include "net/DataTransmission.h"
#include "net/InstallCheck.h"
#include "net/LoadXmlUtility.h"
#include "net/ServerExamination.h"
#include "net/XMLDebug.h"
#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/scene/BusyIndicator.h"
#include "platform/scene/Engine.h"
#include "platform/services/WebClient.h"
#include "support/DevServer.h"

namespace net_test {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_support::DevServer;

// The development server with https, started once for the whole test binary and stopped at
// its end.
inline const DevServer& SharedServer() {
    static DevServer server(true);
    return server;
}

class NetFixture : public ::testing::Test {
protected:
    static constexpr const char* COOKIE = "Ab+cD/ef+GhIjKlMnOpQrStUvWxYz0123456789+/w=";
    static constexpr const char* APP_ID = "7";

    void SetUp() override {
        const DevServer& server = SharedServer();
        ASSERT_TRUE(server.Ok()) << server.Error();
        ASSERT_TRUE(server.Reset());
        https_root = server.HttpsRoot();
        http_root = server.HttpRoot();
        saved_config_ = platform::Config::App();
        platform::Config& config = platform::Config::App();
        config.Set("server.primary_root", https_root);
        config.Set("server.fallback_root", http_root);
        config.Set("server.game_folder", "quillon");
        config.Set("server.app_id", APP_ID);
        config.Set("tls.ca_file", server.CaFile().string());
        config.Set("crypt.key", "test-crypt-key-0123456789abcdefg");
        config.Set("crypt.iv", "test-crypt-iv-0123456789abcdefgh");

        static int n = 0;
        data_dir = server.Dir() / ("data" + std::to_string(++n));
        platform::Paths::SetDataDir(data_dir);

        net::DataTransmission::SuccessAction = {};
        net::DataTransmission::ErrAction = {};
        net::DataTransmission::IsTimeout = false;
        net::ServerExamination::SetBaseURL("");
        net::ServerExamination::IsDone = false;
        net::ServerExamination::IsTimeout = false;
        net::LoadXmlUtility::IsTimeout = false;
        net::XMLDebug::isenable = true;
        platform::BusyIndicator::Reset();

        platform::EngineOptions options;
        options.random_seed = 99;
        engine = std::make_unique<platform::Engine>(options);
        engine->AddFrameHook([](double) { platform::WebClient::App().Poll(); });
        log_id =
            platform::Log::AddListener([this](platform::LogLevel level, std::string_view line) {
                logged.push_back({level, std::string(line)});
            });
    }

    void TearDown() override {
        platform::Log::RemoveListener(log_id);
        engine.reset();
        platform::WebClient::App().Poll();  // tears down what the test left running
        net::XMLDebug::isenable = false;
        ads::ActDataUtility::Unload();
        // The next test of the program finds the settings as this one did, not this server's
        // roots and certificate authority.
        platform::Config::App() = saved_config_;
    }

    // Starts `routine` and runs frames, the game clock kept behind the real one, until it has
    // ended (at most `limit` of real time). False when it is still running.
    bool Run(platform::Routine routine, std::chrono::milliseconds limit = 15s) {
        platform::RoutineHandle h = engine->Routines().Start(this, AfterAFrame(std::move(routine)));
        return RunUntil([&] { return !h.IsRunning(); }, limit);
    }
    template <class Pred>
    bool RunUntil(Pred done, std::chrono::milliseconds limit = 15s) {
        const auto start = Clock::now();
        const double game_start = engine->Time().time;
        while (!done()) {
            if (Clock::now() - start > limit) return false;
            engine->Frame(1.0 / 60.0);
            auto game_elapsed = std::chrono::duration<double>(engine->Time().time - game_start);
            auto ahead = game_elapsed - (Clock::now() - start);
            if (ahead.count() > 0) std::this_thread::sleep_for(ahead);
        }
        return true;
    }
    // Starts `routine` on the next frame: RoutineScheduler::Start reads its task after a
    // routine that ended without waiting has been removed.
    static platform::Routine AfterAFrame(platform::Routine routine) {
        auto frame = platform::NextFrame();
        co_await frame;
        co_await routine;
    }
    // Frames until `seconds` of game time have passed, without waiting for the real clock.
    void FastSeconds(double seconds) {
        const double until = engine->Time().time + seconds - 1e-9;
        while (engine->Time().time < until) engine->Frame(1.0 / 60.0);
    }

    bool Logged(const std::string& part) const {
        for (auto& [level, line] : logged) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
    std::string AllLogged() const {
        std::string all;
        for (auto& [level, line] : logged) all += line + "\n";
        return all;
    }

    const DevServer& Server() const { return SharedServer(); }

    std::unique_ptr<platform::Engine> engine;
    std::string https_root, http_root;
    fs::path data_dir;
    std::vector<std::pair<platform::LogLevel, std::string>> logged;
    int log_id = 0;
    platform::Config saved_config_;
};

}  // namespace net_test
