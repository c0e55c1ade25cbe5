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

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "platform/BusyIndicator.h"
#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/WebClient.h"

extern char** environ;

namespace net_test {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

inline fs::path BinDir() {
    const char* v = std::getenv("ESCAPE_BIN_DIR");
    return (v && *v) ? fs::path(v) : fs::path(ESCAPE_BIN_DIR);
}
inline fs::path SourceDir() {
    const char* v = std::getenv("ESCAPE_SOURCE_DIR");
    return (v && *v) ? fs::path(v) : fs::path(ESCAPE_SOURCE_DIR);
}

// The development server, started once for the whole test binary and stopped at its end.
class DevServer {
public:
    static DevServer& Get() {
        static DevServer server;
        return server;
    }
    bool Ok() const { return pid_ > 0; }
    const std::string& Error() const { return error_; }
    int HttpPort() const { return http_port_; }
    int HttpsPort() const { return https_port_; }
    const fs::path& CaFile() const { return ca_file_; }
    const fs::path& Dir() const { return dir_; }

    httplib::Client Control() const {
        httplib::Client cli("127.0.0.1", http_port_);
        cli.set_connection_timeout(2s);
        cli.set_read_timeout(5s);
        return cli;
    }
    void Reset() const {
        auto res = Control().Post("/_dev/reset", "", "text/plain");
        ASSERT_TRUE(res && res->status == 200);
    }
    // endpoint: a name of the server's table; mode: slow, error, empty, malformed; extra:
    // "&value=...&times=...".
    void Fault(const std::string& endpoint, const std::string& mode,
               const std::string& extra = "") const {
        auto res =
            Control().Post(("/_dev/fault?endpoint=" + endpoint + "&mode=" + mode + extra).c_str(),
                           "", "text/plain");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
    }
    void Content(const std::string& name, const std::string& body) const {
        auto res = Control().Post(("/_dev/content?name=" + name).c_str(), body, "application/xml");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
    }
    json Requests(const std::string& endpoint = "") const {
        auto res = Control().Get(("/_dev/requests?endpoint=" + endpoint).c_str());
        if (!res || res->status != 200) return json::array();
        json all = json::parse(res->body, nullptr, false);
        // Only the game's requests, not this fixture's control calls.
        json out = json::array();
        for (auto& r : all) {
            if (!std::string(r.value("path", "")).starts_with("/_dev/")) out.push_back(r);
        }
        return out;
    }

    ~DevServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            for (auto until = Clock::now() + 5s; Clock::now() < until;
                 std::this_thread::sleep_for(10ms)) {
                if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                    pid_ = -1;
                    break;
                }
            }
            if (pid_ > 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
        }
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

private:
    DevServer() {
        std::string tmpl = (fs::temp_directory_path() / "escape-net-test-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            error_ = "cannot make a temporary folder";
            return;
        }
        dir_ = tmpl;
        fs::path cert = dir_ / "cert";
        std::string make_cert = "bash '" + (SourceDir() / "scripts" / "make-dev-cert.sh").string() +
                                "' '" + cert.string() + "' >/dev/null 2>&1";
        if (std::system(make_cert.c_str()) != 0) {
            error_ = "scripts/make-dev-cert.sh failed";
            return;
        }
        ca_file_ = cert / "ca.crt";
        fs::path bin = BinDir() / "escape-devserver";
        if (!fs::exists(bin)) {
            error_ = bin.string() + " is missing: build the target escape-devserver";
            return;
        }
        fs::path port_file = dir_ / "ports.json";
        fs::path log_file = dir_ / "devserver.log";
        std::vector<std::string> args = {bin.string(),
                                         "--http-port",
                                         "0",
                                         "--https-port",
                                         "auto",
                                         "--cert",
                                         (cert / "server.crt").string(),
                                         "--key",
                                         (cert / "server.key").string(),
                                         "--data",
                                         (SourceDir() / "tools" / "devserver" / "content").string(),
                                         "--port-file",
                                         port_file.string(),
                                         "--quiet"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // The server is a child that dies with this process, also when a test crashes.
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(127);
            int fd = open(log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            execve(bin.c_str(), argv.data(), environ);
            _exit(127);
        }
        if (pid_ < 0) {
            pid_ = -1;
            error_ = "cannot start " + bin.string();
            return;
        }
        for (auto until = Clock::now() + 10s; Clock::now() < until;
             std::this_thread::sleep_for(10ms)) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                error_ = "the development server exited at start";
                return;
            }
            std::ifstream in(port_file);
            json ports = json::parse(in, nullptr, false);
            if (ports.is_object()) {
                http_port_ = ports.value("http", 0);
                https_port_ = ports.value("https", 0);
                return;
            }
        }
        error_ = "the development server wrote no port file within 10 s";
    }

    pid_t pid_ = -1;
    int http_port_ = 0, https_port_ = 0;
    fs::path dir_, ca_file_;
    std::string error_;
};

class NetFixture : public ::testing::Test {
protected:
    static constexpr const char* COOKIE = "Ab+cD/ef+GhIjKlMnOpQrStUvWxYz0123456789+/w=";
    static constexpr const char* APP_ID = "7";

    void SetUp() override {
        DevServer& server = DevServer::Get();
        ASSERT_TRUE(server.Ok()) << server.Error();
        server.Reset();
        https_root = "https://127.0.0.1:" + std::to_string(server.HttpsPort()) + "/";
        http_root = "http://127.0.0.1:" + std::to_string(server.HttpPort()) + "/";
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

    const DevServer& Server() const { return DevServer::Get(); }

    std::unique_ptr<platform::Engine> engine;
    std::string https_root, http_root;
    fs::path data_dir;
    std::vector<std::pair<platform::LogLevel, std::string>> logged;
    int log_id = 0;
};

}  // namespace net_test
