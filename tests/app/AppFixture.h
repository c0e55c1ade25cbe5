// The app's scenes as the game loads them (assets/scenes), on a headless engine whose frame
// loop polls the app's web client, with a fresh data folder per test, the game's audio
// catalogue and a record of the debug log. Restart() starts the app again on the same data.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "ads/ServerFixture.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/services/AudioKit.h"
#include "support/RunUntil.h"

namespace app_test {

class AppFixture : public adcfg_test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        platform::Config::App().Set("device.network", "on");
        PrepareEngine();
        log_id_ = platform::Log::AddListener([this](platform::LogLevel, std::string_view line) {
            std::lock_guard lock(log_mutex_);
            log_.emplace_back(line);
        });
    }
    void TearDown() override {
        platform::Log::RemoveListener(log_id_);
        ServerFixture::TearDown();
        platform::Settings::App().Close();
    }

    void PrepareEngine() {
        std::string error;
        ASSERT_TRUE(engine->Audio().LoadCatalogue(
            std::filesystem::path(ESCAPE_SOURCE_DIR) / "assets/audio/catalogue.txt",
            platform::AudioKit::DefaultSoundDir(), &error))
            << error;
    }
    // A new run of the app on the same stored settings: every singleton goes with the engine.
    void Restart() {
        engine.reset();
        for (int i = 0; i < 100 && platform::WebClient::App().PendingCount() > 0; ++i)
            platform::WebClient::App().Poll();
        platform::EngineOptions options;
        options.random_seed = 1234;
        engine = std::make_unique<platform::Engine>(options);
        engine->AddFrameHook([](double) { platform::WebClient::App().Poll(); });
        PrepareEngine();
    }
    void LoadScene(const std::string& name, bool additive = false) {
        std::vector<platform::SceneError> errors;
        bool ok = engine->LoadSceneNow(name, additive, &errors);
        std::string all;
        for (auto& e : errors) all += e.Format() + "\n";
        ASSERT_TRUE(ok) << all;
    }
    // Runs frames until `done` (at most `max_frames`); while a web request is under way it waits
    // for it in real time without running frames, so a slow loopback answer costs no game time.
    bool RunUntilAnswered(const std::function<bool()>& done, int max_frames = 600) {
        return testing_support::RunUntilAnswered([this] { Frames(); }, done, max_frames,
                                                 std::chrono::seconds(20));
    }
    bool SceneLoaded(const std::string& name) const {
        for (auto& s : engine->Scenes())
            if (s->Name() == name) return true;
        return false;
    }
    bool Active(const std::string& name) const {
        platform::GameObject* o = engine->Find(name, false);
        return o && o->ActiveInHierarchy();
    }
    bool Logged(const std::string& part) {
        std::lock_guard lock(log_mutex_);
        return std::any_of(log_.begin(), log_.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

private:
    int log_id_ = 0;
    std::mutex log_mutex_;
    std::vector<std::string> log_;
};

}  // namespace app_test
