// The share layer's tests against the development server (one http server for the test binary):
// an engine whose frame loop polls the app's web client, a data folder per test, the server's
// addresses in the settings, and a stand-in browser and mail program that records what it was
// asked to open.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ads/ServerFixture.h"
#include "net/ServerExamination.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/services/AudioKit.h"
#include "support/RecordingProgram.h"
#include "support/RunUntil.h"

namespace share_test {

using testing_support::DevServer;

inline const DevServer& SharedServer() {
    static DevServer server(false);
    return server;
}

class ShareFixture : public adcfg_test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        const DevServer& server = SharedServer();
        ASSERT_TRUE(server.Ok()) << server.Error();
        ASSERT_TRUE(server.Reset());
        root = server.HttpRoot();
        auto& config = platform::Config::App();
        config.Set("questionnaire.url", root + "enquete/questionnaire.txt");
        config.Set("questionnaire.answer_url", root + "enquete/answer.php");
        config.Set("webview.browser", browser.Path().string());
        net::ServerExamination::SetBaseURL(root + "quillon/");
        std::string error;
        ASSERT_TRUE(engine->Audio().LoadCatalogue(
            std::filesystem::path(ESCAPE_SOURCE_DIR) / "assets/audio/catalogue.txt",
            platform::AudioKit::DefaultSoundDir(), &error))
            << error;
        log_id_ = platform::Log::AddListener([this](platform::LogLevel, std::string_view line) {
            std::lock_guard lock(log_mutex_);
            log_.emplace_back(line);
        });
    }
    void TearDown() override {
        platform::Log::RemoveListener(log_id_);
        net::ServerExamination::SetBaseURL("");
        ServerFixture::TearDown();
        platform::Settings::App().Close();
    }

    const DevServer& Server() const { return SharedServer(); }

    // Runs frames until `done`; while a request is under way it waits for it in real time
    // without running frames, so a loopback answer costs no game time. At most 10 s.
    bool RunUntil(const std::function<bool()>& done, int max_frames = 1200) {
        return testing_support::RunUntilAnswered([this] { Frames(); }, done, max_frames,
                                                 std::chrono::seconds(10));
    }
    bool Logged(const std::string& part) {
        std::lock_guard lock(log_mutex_);
        for (auto& l : log_)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    int LoggedIndex(const std::string& whole) {
        std::lock_guard lock(log_mutex_);
        for (size_t i = 0; i < log_.size(); ++i)
            if (log_[i] == whole) return static_cast<int>(i);
        return -1;
    }
    bool Active(const std::string& name) const {
        platform::GameObject* o = engine->Find(name, false);
        return o && o->ActiveInHierarchy();
    }

    std::string root;
    testing_support::RecordingProgram browser;

private:
    int log_id_ = 0;
    std::mutex log_mutex_;
    std::vector<std::string> log_;
};

}  // namespace share_test
