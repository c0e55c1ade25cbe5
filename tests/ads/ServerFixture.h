// The ad tests' engine for talking to the development server (support/DevServer.h): its frame
// loop polls the app's web client, each test has a data folder of its own and the app
// configuration back as it was after it, and PointAt() aims the server roots at a server.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/Config.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"
#include "platform/services/WebClient.h"
#include "support/DevServer.h"
#include "support/EngineFixture.h"
#include "support/TempDir.h"

namespace adcfg_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::DevServer;
using testing_support::ReadWholeFile;
using testing_support::SourceDir;
using testing_support::TempDir;
using testing_support::WriteFile;

// An engine with the app's web client polled each frame, a data folder of its own and the
// server roots pointing at `server`.
class ServerFixture : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        platform::Paths::SetDataDir(data_.Path());
        poll_hook_ = engine->AddFrameHook([](double) { platform::WebClient::App().Poll(); });
    }
    void TearDown() override {
        // The routines go with the engine and drop their requests; the next polls cancel them,
        // so nothing of this test finishes into the next one.
        EngineFixture::TearDown();
        for (int i = 0; i < 100 && platform::WebClient::App().PendingCount() > 0; ++i)
            platform::WebClient::App().Poll();
        platform::Config::App() = saved_config_;
    }

    void PointAt(const DevServer& server) {
        auto& config = platform::Config::App();
        config.Set("server.primary_root", server.HttpRoot());
        config.Set("server.game_folder", "quillon");
        if (server.HttpsPort() > 0) {
            config.Set("DOMAIN", "127.0.0.1:" + std::to_string(server.HttpsPort()));
            config.Set("tls.ca_file", server.CaFile().string());
        }
    }

    // Runs frames until `done` (at most `max_frames`), letting loopback answers arrive.
    bool RunUntil(const std::function<bool()>& done, int max_frames = 3000) {
        for (int i = 0; i < max_frames; ++i) {
            if (done()) return true;
            Frames();
            if (platform::WebClient::App().PendingCount() > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }

    const fs::path& DataDir() const { return data_.Path(); }

private:
    TempDir data_{"escape-ads-test"};
    int poll_hook_ = 0;
    platform::Config saved_config_ = platform::Config::App();
};

// A ServerFixture with one development server for the whole suite (plain http, or with https
// too), reset before every test.
template <bool Https>
class SuiteServerFixture : public ServerFixture {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<DevServer>(Https); }
    static void TearDownTestSuite() { server_.reset(); }
    void SetUp() override {
        ServerFixture::SetUp();
        ASSERT_TRUE(server_->Ok()) << server_->Error();
        ASSERT_TRUE(server_->Reset());
    }

    static inline std::unique_ptr<DevServer> server_;
};

}  // namespace adcfg_test
