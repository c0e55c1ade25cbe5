// The development server (build/bin/escape-devserver) as the ad tests use it: started on free
// loopback ports with its stock content, spoken to through its control endpoints, and an
// engine whose frame loop polls the app's web client, with a fresh data folder per test.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Config.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/WebClient.h"
#include "support/EngineFixture.h"

// RunProgram hands this to posix_spawnp so that the child gets the test's own environment; POSIX
// leaves the declaration to the program.
extern char** environ;

namespace adcfg_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A variable that is set but empty counts as unset, so the compiled-in directory is used then too.
inline fs::path EnvDir(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? fs::path(v) : fs::path(fallback);
}

class TempDir {
public:
    // mkdtemp writes the unique name over the X's in place, hence the mutable buffer. If it fails,
    // path_ stays empty and the destructor removes nothing.
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "escape-ads-test-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~TempDir() {
        // The overload with an error code is used so that a failed removal does not throw out of a
        // destructor.
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// A missing file reads as an empty string, not an error. DevServer relies on this while it waits
// for the port file to appear.
inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// Runs `argv` (no shell) with its output in `log`; its exit code, or -1.
inline int RunProgram(std::vector<std::string> argv, const fs::path& log) {
    std::vector<char*> args;
    // These pointers refer to the strings in `argv`, the function's own copy, which stays alive
    // and unchanged until the spawn is done.
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in this order: descriptor 1 is opened on the log first, then copied to 2.
    // The other way round, errors would go to the test's own output.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // The p variant searches PATH, so a bare "bash" is found. The result is itself the error
    // number, with 0 for success.
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal has no exit code and also yields -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Owns one server process and the folder with its ports, logs and certificate. The constructor
// reports trouble through Error() instead of throwing, so callers check Ok() before they use a
// port. Copying is deleted because two owners would kill the same process.
class DevServer {
public:
    // Starts the server (https too when `https`, with a certificate made for the test).
    explicit DevServer(bool https) {
        fs::path dir = temp_.Path();
        fs::path bin = EnvDir("ESCAPE_BIN_DIR", ESCAPE_BIN_DIR) / "escape-devserver";
        fs::path source = EnvDir("ESCAPE_SOURCE_DIR", ESCAPE_SOURCE_DIR);
        if (!fs::exists(bin)) {
            error_ = bin.string() + " is missing: build the target escape-devserver";
            return;
        }
        std::vector<std::string> args = {
            bin.string(),  "--http-port",
            "0",           "--quiet",
            "--data",      (source / "tools/devserver/content").string(),
            "--port-file", (dir / "ports.json").string()};
        if (https) {
            cert_dir_ = dir / "cert";
            if (RunProgram(
                    {"bash", (source / "scripts/make-dev-cert.sh").string(), cert_dir_.string()},
                    dir / "cert.log") != 0) {
                error_ = "scripts/make-dev-cert.sh failed: " + ReadFile(dir / "cert.log");
                return;
            }
            args.insert(args.end(),
                        {"--https-port", "auto", "--cert", (cert_dir_ / "server.crt").string(),
                         "--key", (cert_dir_ / "server.key").string()});
        } else {
            // PointAt takes an https port above 0 as the sign that the server speaks https.
            args.insert(args.end(), {"--https-port", "0"});
        }
        // Built before the fork, so the child has no memory to allocate between fork and exec.
        // `args` must not grow after this, or the pointers would dangle.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        fs::path log = dir / "devserver.log";
        // The close-on-exec flag covers this descriptor only; the copies that dup2 puts on 1 and 2
        // do not inherit it and stay open in the server.
        int log_fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        pid_t parent = getpid();
        pid_t pid = fork();
        if (pid == 0) {
            // The server must not outlive a test binary that crashes.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // If the parent died before prctl took effect, no signal would ever come; a changed
            // parent id reveals that case.
            if (getppid() != parent) _exit(127);
            if (log_fd >= 0) {
                dup2(log_fd, 1);
                dup2(log_fd, 2);
            }
            execv(bin.c_str(), argv.data());
            // Reached only if execv fails. _exit skips the exit handlers and stdio buffers copied
            // from the test process, and the wait loop below then reports that the server exited.
            _exit(127);
        }
        if (log_fd >= 0) close(log_fd);
        if (pid < 0) {
            error_ = "cannot start " + bin.string();
            return;
        }
        pid_ = pid;
        // Looks every 10 ms for up to 10 s and ends in one of three ways: the server exits, the
        // port file becomes readable, or time runs out. In the last case pid_ stays set, so the
        // destructor still kills the process.
        for (auto until = std::chrono::steady_clock::now() + 10s;
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(10ms)) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                // The child has been reaped, and its id may be given to another process; clearing
                // it keeps the destructor from signalling that one.
                pid_ = -1;
                error_ = "the server exited: " + ReadFile(log);
                return;
            }
            // With exceptions off, an absent or half-written file gives a discarded value, which
            // is not an object, so the loop simply tries again.
            auto ports = nlohmann::json::parse(ReadFile(dir / "ports.json"), nullptr, false);
            if (ports.is_object()) {
                http_port_ = ports.value("http", 0);
                https_port_ = ports.value("https", 0);
                return;
            }
        }
        error_ = "the server wrote no port file: " + ReadFile(log);
    }
    ~DevServer() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);  // a clean stop waits for idle keep-alive connections
            waitpid(pid_, nullptr, 0);
        }
    }
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    int HttpPort() const { return http_port_; }
    int HttpsPort() const { return https_port_; }
    // Means something only for an https server; without one cert_dir_ is empty and this is just a
    // relative file name.
    fs::path CaFile() const { return cert_dir_ / "ca.crt"; }
    std::string HttpRoot() const { return "http://127.0.0.1:" + std::to_string(http_port_) + "/"; }

    bool Post(const std::string& path, const std::string& body = "") const {
        httplib::Client cli("127.0.0.1", http_port_);
        cli.set_connection_timeout(2s);
        auto res = cli.Post(path.c_str(), body, "text/plain");
        // No answer at all and any status other than 200 both count as failure.
        return res && res->status == 200;
    }
    bool Reset() const { return Post("/_dev/reset"); }
    bool SetContent(const std::string& name, const std::string& body) const {
        return Post("/_dev/content?name=" + name, body);
    }
    // `extra` is appended as it stands, so further parameters must bring their own leading
    // ampersand.
    bool SetFault(const std::string& endpoint, const std::string& mode,
                  const std::string& extra = "") const {
        return Post("/_dev/fault?endpoint=" + endpoint + "&mode=" + mode + extra);
    }
    // A failed request gives an empty array, which looks the same as no requests recorded; a body
    // that does not parse gives a discarded value.
    nlohmann::json Requests(const std::string& endpoint) const {
        httplib::Client cli("127.0.0.1", http_port_);
        auto res = cli.Get(("/_dev/requests?endpoint=" + endpoint).c_str());
        if (!res || res->status != 200) return nlohmann::json::array();
        return nlohmann::json::parse(res->body, nullptr, false);
    }

private:
    // Members are destroyed after the destructor's body, so the server is dead and reaped before
    // its folder is removed.
    TempDir temp_;
    fs::path cert_dir_;
    pid_t pid_ = -1;
    int http_port_ = 0, https_port_ = 0;
    std::string error_;
};

// An engine with the app's web client polled each frame, a data folder of its own and the
// server roots pointing at `server`.
class ServerFixture : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        platform::Paths::SetDataDir(data_.Path());
        // The base set-up has to come first, because the hook is added to its engine.
        poll_hook_ = engine->AddFrameHook([](double) { platform::WebClient::App().Poll(); });
    }
    void TearDown() override {
        // The routines go with the engine and drop their requests; the next polls cancel them,
        // so nothing of this test finishes into the next one.
        EngineFixture::TearDown();
        // Bounded at 100 polls, so a request that will not go away cannot hang the suite.
        for (int i = 0; i < 100 && platform::WebClient::App().PendingCount() > 0; ++i)
            platform::WebClient::App().Poll();
        // App() is shared by the whole process; without this the server's roots would leak into
        // later tests.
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
        // `done` is asked before each frame and once more after the last, so a result of the final
        // frame still counts.
        for (int i = 0; i < max_frames; ++i) {
            if (done()) return true;
            Frames();
            // Frames can run faster than a real socket answers. With a request pending throughout,
            // 3000 frames leave it at least 0.6 s.
            if (platform::WebClient::App().PendingCount() > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }

    const fs::path& DataDir() const { return data_.Path(); }

private:
    TempDir data_;
    int poll_hook_ = 0;
    // Copied when the fixture is constructed, before SetUp or PointAt can change anything.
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
        // A fatal failure here skips the test body, though TearDown still runs. Reset needs the
        // port, so it comes second.
        ASSERT_TRUE(server_->Ok()) << server_->Error();
        ASSERT_TRUE(server_->Reset());
    }

    // Each value of Https has its own static server, so plain and https suites do not share one.
    static inline std::unique_ptr<DevServer> server_;
};

}  // namespace adcfg_test
