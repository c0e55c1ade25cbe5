// A virtual X server (Xvfb) for tests of the real window, and the one process that shows its
// window there. Both are ended when the display goes, whichever way the test leaves.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testing_support {

// The program's path on PATH, or "" when it is not installed.
inline std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::filesystem::path p = std::filesystem::path(dir) / name;
        if (::access(p.c_str(), X_OK) == 0) return p.string();
    }
    return {};
}

// A virtual X server on a free display, and the window process, both ended on destruction.
class VirtualDisplay {
public:
    ~VirtualDisplay() {
        StopChild();
        if (xvfb_ > 0) {
            ::kill(xvfb_, SIGTERM);
            ::waitpid(xvfb_, nullptr, 0);
        }
    }

    // `log` receives the server's own messages, so a display that will not take clients can
    // say why.
    bool Start(const std::filesystem::path& log, std::string& error) {
        std::string xvfb = FindProgram("Xvfb");
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return error = "pipe", false;
        // Well above 2 so that the dup2 below always makes a fresh descriptor without
        // close-on-exec (dup2 onto itself would keep the flag and Xvfb could not write).
        if (fds[1] <= 9) {
            int moved = ::fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
            ::close(fds[1]);
            fds[1] = moved;
        }
        // No reset when the last client leaves: each xdotool call is a client, and a window
        // connecting while the server resets after one is refused ("x11 not available").
        // No access control: the display lives only as long as the test.
        std::vector<std::string> args = {xvfb,           "-displayfd", "9",   "-screen",   "0",
                                         "1280x1024x24", "-noreset",   "-ac", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // Forked rather than spawned so that it ends with the test process even when that is
        // killed before it can end it (by SIGTERM, on which it removes its lock file).
        const pid_t parent = ::getpid();
        std::fflush(nullptr);
        xvfb_ = ::fork();
        if (xvfb_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) ::_exit(127);
            int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (out < 0 || ::dup2(out, 2) < 0 || ::dup2(fds[1], 9) < 0) ::_exit(127);
            ::execve(xvfb.c_str(), argv.data(), environ);
            ::_exit(127);
        }
        ::close(fds[1]);
        if (xvfb_ < 0) {
            ::close(fds[0]);
            xvfb_ = 0;
            return error = "cannot start Xvfb", false;
        }
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline &&
               number.find('\n') == std::string::npos) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0) continue;
            char buf[32];
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<size_t>(n));
        }
        ::close(fds[0]);
        if (number.find('\n') == std::string::npos) return error = "Xvfb did not start", false;
        display_ = ":" + number.substr(0, number.find('\n'));
        return true;
    }

    // Whether a plain X client gets through, tried for a few seconds.
    bool AcceptsClients() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do {
            if (!Tool("xdotool getdisplaygeometry").empty()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    const std::string& Display() const { return display_; }

    // Runs `fn` in a child process with this display; its return value is the exit status.
    template <class Fn>
    void RunChild(Fn fn) {
        std::fflush(nullptr);
        const pid_t parent = ::getpid();
        child_ = ::fork();
        if (child_ == 0) {
            // Killed with the test process too, should that be killed before it can end it.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(1);
            ::setenv("DISPLAY", display_.c_str(), 1);
            ::unsetenv("WAYLAND_DISPLAY");
            ::setenv("SDL_VIDEODRIVER", "x11", 1);
            int status = fn();
            std::fflush(nullptr);
            ::_exit(status);  // no test teardown in the child
        }
    }
    pid_t ChildPid() const { return child_; }
    bool ChildRunning() {
        if (child_ <= 0) return false;
        int status = 0;
        pid_t r = ::waitpid(child_, &status, WNOHANG);
        if (r == child_) {
            child_status_ = status;
            child_ = 0;
            return false;
        }
        return true;
    }
    // Sends SIGTERM (which SDL turns into a quit request) and waits; the child's exit status,
    // or -1 when it had to be killed.
    int StopChild() {
        if (child_ <= 0) return WIFEXITED(child_status_) ? WEXITSTATUS(child_status_) : -1;
        ::kill(child_, SIGTERM);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!ChildRunning()) return WIFEXITED(child_status_) ? WEXITSTATUS(child_status_) : -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
        child_ = 0;
        return -1;
    }

    // Runs an X client tool on this display; its standard output.
    std::string Tool(const std::string& command) {
        std::string full = "DISPLAY=" + display_ + " " + command + " 2>/dev/null";
        std::string out;
        if (FILE* p = ::popen(full.c_str(), "r")) {
            char buf[256];
            while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
            ::pclose(p);
        }
        return out;
    }

private:
    pid_t xvfb_ = 0;
    pid_t child_ = 0;
    int child_status_ = 0;
    std::string display_;
};

// Waits (bounded) until `done` holds, checking that the window process is still there.
template <class Pred>
bool WaitFor(VirtualDisplay& x, Pred done, int seconds = 15) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        if (!x.ChildRunning()) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace testing_support
