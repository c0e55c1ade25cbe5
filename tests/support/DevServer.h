// The development server (build/bin/escape-devserver) as the tests run it: a child process on
// free loopback ports, with a folder of its own for its port file, log, certificate and record,
// spoken to through its /_dev/ control endpoints. The child is killed and reaped on every path:
// when it does not come up, when the object goes, and (through the parent-death signal) when
// the test binary crashes.
#pragma once

#include <errno.h>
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
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/BinaryRun.h"
#include "support/TempDir.h"

extern char** environ;

namespace testing_support {

// The source tree, from the environment the tests run in (or the one this build was made from).
inline std::filesystem::path SourceDir() {
    const char* v = std::getenv("ESCAPE_SOURCE_DIR");
    return (v && *v) ? std::filesystem::path(v) : std::filesystem::path(ESCAPE_SOURCE_DIR);
}

// Runs `argv` (no shell) with its output appended to `log`; its exit code, or -1.
inline int RunProgram(std::vector<std::string> argv, const std::filesystem::path& log) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Makes the server's certificates in `dir` with scripts/make-dev-cert.sh: a new folder gets an
// authority of its own. The script's output goes to `dir`.log; on failure it is in `error`.
inline bool MakeDevCert(const std::filesystem::path& dir, std::string* error = nullptr) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);  // and so the log's folder
    std::filesystem::path log = dir;
    log += ".log";
    if (RunProgram({"bash", (SourceDir() / "scripts" / "make-dev-cert.sh").string(), dir.string()},
                   log) == 0)
        return true;
    if (error) *error = "scripts/make-dev-cert.sh failed: " + ReadWholeFile(log);
    return false;
}

struct DevServerOptions {
    bool https = false;   // https too, on a free port, with a certificate made for this server
    bool record = false;  // every request also written, a JSON line each, to RecordFile()
};

class DevServer {
public:
    using Clock = std::chrono::steady_clock;

    // A server not started yet (its folder is made): Start() or StartWith() runs it.
    DevServer() = default;
    // The stock test server, started at once; Ok() tells whether it runs.
    explicit DevServer(const DevServerOptions& options) { Start(options); }
    explicit DevServer(bool https) : DevServer(DevServerOptions{.https = https}) {}
    ~DevServer() { Kill(); }
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Free loopback ports, the stock content of tools/devserver/content, quiet.
    bool Start(const DevServerOptions& options) {
        if (dir_.Path().empty()) return Fail("cannot make a temporary folder");
        std::vector<std::string> args = {
            "--http-port", "0", "--quiet", "--data",
            (SourceDir() / "tools" / "devserver" / "content").string()};
        if (options.https) {
            cert_dir_ = dir_.Path() / "cert";
            std::string error;
            if (!MakeDevCert(cert_dir_, &error)) return Fail(error);
            args.insert(args.end(),
                        {"--https-port", "auto", "--cert", (cert_dir_ / "server.crt").string(),
                         "--key", (cert_dir_ / "server.key").string()});
        } else {
            args.insert(args.end(), {"--https-port", "0"});
        }
        if (options.record) args.insert(args.end(), {"--record", RecordFile().string()});
        return StartWith(std::move(args));
    }

    // Runs the binary with exactly `args` plus --port-file, and waits (at most 10 s) until it
    // listens, which the port file tells. False with Error() set when the server exits first or
    // does not come up in time; then it is killed.
    bool StartWith(std::vector<std::string> args) {
        using namespace std::chrono_literals;
        if (pid_ > 0) return Fail("the server runs already");
        if (dir_.Path().empty()) return Fail("cannot make a temporary folder");
        const std::filesystem::path bin = BinDir() / "escape-devserver";
        if (!std::filesystem::exists(bin))
            return Fail(bin.string() + " is missing: build the target escape-devserver");
        args.insert(args.begin(), bin.string());
        args.insert(args.end(), {"--port-file", PortFile().string()});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int log_fd = open(LogFile().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid == 0) {
            // Only async-signal-safe calls until exec: the test binary has threads. The server
            // must not outlive a test binary that crashes; the signal comes when the thread that
            // started it ends, so start servers from the test's own thread.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(127);
            if (log_fd >= 0) {
                dup2(log_fd, 1);
                dup2(log_fd, 2);
            }
            execv(argv[0], argv.data());
            _exit(127);
        }
        if (log_fd >= 0) close(log_fd);
        if (pid < 0) return Fail("cannot start " + bin.string());
        pid_ = pid;
        error_.clear();
        for (auto until = Clock::now() + 10s; Clock::now() < until;
             std::this_thread::sleep_for(10ms)) {
            if (Reaped())
                return Fail("the server exited (" + std::to_string(*exit_status_) + "): " + Log());
            auto ports = nlohmann::json::parse(ReadWholeFile(PortFile()), nullptr, false);
            if (ports.is_object()) {
                http_port_ = ports.value("http", 0);
                https_port_ = ports.value("https", 0);
                return true;
            }
        }
        Kill();
        return Fail("the server wrote no port file within 10 s: " + Log());
    }

    // Waits up to `timeout` for the server to end by itself; its exit code (-1 for a signal),
    // or nothing while it still runs.
    std::optional<int> WaitExit(std::chrono::milliseconds timeout) {
        using namespace std::chrono_literals;
        if (pid_ <= 0) return exit_status_;
        for (auto until = Clock::now() + timeout; Clock::now() < until;
             std::this_thread::sleep_for(10ms)) {
            if (Reaped()) return exit_status_;
        }
        return std::nullopt;
    }
    // Sends `sig` and waits for the end as WaitExit does.
    std::optional<int> Signal(int sig, std::chrono::milliseconds timeout) {
        if (pid_ > 0) kill(pid_, sig);
        return WaitExit(timeout);
    }
    // SIGKILL and reaps: a clean stop would wait for idle keep-alive connections.
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        exit_status_ = -1;
    }

    bool Ok() const { return pid_ > 0 && error_.empty(); }
    const std::string& Error() const { return error_; }
    int HttpPort() const { return http_port_; }
    int HttpsPort() const { return https_port_; }  // 0 without https
    std::string HttpRoot() const { return "http://127.0.0.1:" + std::to_string(http_port_) + "/"; }
    std::string HttpsRoot() const {
        return "https://127.0.0.1:" + std::to_string(https_port_) + "/";
    }
    // The authority that signed the server's certificate; empty without https.
    std::filesystem::path CaFile() const {
        return cert_dir_.empty() ? std::filesystem::path() : cert_dir_ / "ca.crt";
    }
    // The server's folder, removed with it; a test may keep files of its own there.
    const std::filesystem::path& Dir() const { return dir_.Path(); }
    std::filesystem::path PortFile() const { return dir_.Path() / "ports.json"; }
    std::filesystem::path LogFile() const { return dir_.Path() / "devserver.log"; }
    std::filesystem::path RecordFile() const { return dir_.Path() / "requests.jsonl"; }
    std::string Log() const { return ReadWholeFile(LogFile()); }

    // A client of the control endpoints, plain http on loopback.
    httplib::Client Control() const {
        using namespace std::chrono_literals;
        httplib::Client cli("127.0.0.1", http_port_);
        cli.set_connection_timeout(2s);
        cli.set_read_timeout(5s);
        return cli;
    }
    // POSTs to a control endpoint; a failure carries the server's answer.
    [[nodiscard]] testing::AssertionResult Post(const std::string& path,
                                                const std::string& body = "") const {
        auto res = Control().Post(path.c_str(), body, "text/plain");
        if (!res)
            return testing::AssertionFailure()
                   << "POST " << path << ": " << httplib::to_string(res.error());
        if (res->status != 200)
            return testing::AssertionFailure()
                   << "POST " << path << ": " << res->status << " " << res->body;
        return testing::AssertionSuccess();
    }
    // Forgets the recorded requests, the faults and the replaced content.
    [[nodiscard]] testing::AssertionResult Reset() const { return Post("/_dev/reset"); }
    // Serves `body` as the content file `name` (e.g. settings.xml, adcheck.txt) until Reset().
    [[nodiscard]] testing::AssertionResult SetContent(const std::string& name,
                                                      const std::string& body) const {
        return Post("/_dev/content?name=" + name, body);
    }
    // endpoint: a name of the server's table, or all; mode: slow, error, empty, malformed, none;
    // extra: "&value=...&times=...".
    [[nodiscard]] testing::AssertionResult SetFault(const std::string& endpoint,
                                                    const std::string& mode,
                                                    const std::string& extra = "") const {
        return Post("/_dev/fault?endpoint=" + endpoint + "&mode=" + mode + extra);
    }
    // The requests recorded since the last Reset(), oldest first: all, or one endpoint's. Only
    // the clients' requests, never the control calls. A failed look-up fails the test (and
    // gives none), so that it never passes for a list that only looks empty.
    nlohmann::json Requests(const std::string& endpoint = "") const {
        auto res = Control().Get(("/_dev/requests?endpoint=" + endpoint).c_str());
        nlohmann::json all = res && res->status == 200
                                 ? nlohmann::json::parse(res->body, nullptr, false)
                                 : nlohmann::json();
        nlohmann::json out = nlohmann::json::array();
        if (!all.is_array()) {
            ADD_FAILURE() << "GET /_dev/requests: "
                          << (res ? std::to_string(res->status) + " " + res->body
                                  : httplib::to_string(res.error()));
            return out;
        }
        for (auto& r : all) {
            if (!std::string(r.value("path", "")).starts_with("/_dev/")) out.push_back(r);
        }
        return out;
    }

    // The questionnaire answers the server took since the last Reset(), decoded, oldest first
    // (each {"time", "request", "answer"}). A failed look-up fails the test.
    nlohmann::json Answers() const {
        auto res = Control().Get("/_dev/answers");
        nlohmann::json all = res && res->status == 200
                                 ? nlohmann::json::parse(res->body, nullptr, false)
                                 : nlohmann::json();
        if (!all.is_array()) {
            ADD_FAILURE() << "GET /_dev/answers: "
                          << (res ? std::to_string(res->status) + " " + res->body
                                  : httplib::to_string(res.error()));
            return nlohmann::json::array();
        }
        return all;
    }

private:
    bool Fail(std::string error) {
        error_ = std::move(error);
        return false;
    }
    // True when the child has ended, which it then no longer is.
    bool Reaped() {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return false;
        pid_ = -1;
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    }

    TempDir dir_{"escape-devserver"};
    std::filesystem::path cert_dir_;
    pid_t pid_ = -1;
    std::optional<int> exit_status_;
    int http_port_ = 0, https_port_ = 0;
    std::string error_;
};

}  // namespace testing_support
