// The game binary played from its first scene through the clear of Stage 1 against servers that
// fail: every endpoint of the development server under each of its fault modes, and two servers
// it cannot stand for, one that never answers and one that closes the connection in the middle
// of a body. Whatever the servers do, the story plays to its end, what was stored before is kept,
// and the store holds exactly what the answers that did arrive say.
//
// The cases run side by side on a few development servers of their own (one certificate for
// all); the test prints how long the whole matrix took.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/BinaryRun.h"
#include "support/DevServer.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::DevServer;
using testing_support::RunProgram;

// What the story asks of each endpoint on its way from the first scene through the clear of
// Stage 1 (true: it sends that request). The start-up asks for the init record and, as the
// record enables it, the in-house ad page; the title fetches its questionnaire; the clear of
// Stage 1 posts the app log, since the store holds an install cookie. An endpoint added to the
// server fails the test until it is placed here.
const std::map<std::string, bool> STORY_ASKS = {
    {"init", true},          {"qorads", true},     {"applilog", true}, {"settings", false},
    {"adcheck", false},      {"jsoncheck", false}, {"json", false},    {"share", false},
    {"questionnaire", true}, {"counter", false},   {"member", false},  {"privacy", false},
    {"answer", false},
};
const char* const MODES[] = {"slow", "error", "empty", "malformed"};

enum class Server { Dev, Silent, CutOff };

struct Case {
    Server server = Server::Dev;
    std::string endpoint;  // Dev: the faulty endpoint ("" for none)
    std::string mode;
    std::string Name() const {
        if (server == Server::Silent) return "a server that never answers";
        if (server == Server::CutOff) return "a server that closes mid-body";
        return endpoint.empty() ? "no fault" : endpoint + " " + mode;
    }
    // Whether a valid init record reaches the game (a slow one arrives late, within the time-out).
    bool InitAnswers() const {
        return server == Server::Dev && !(endpoint == "init" && mode != "slow");
    }
};

struct Outcome {
    int exit_code = -1;
    std::string output;                        // the game's, for a failure
    std::map<std::string, std::string> store;  // key -> value, as escape-tool lists them
    int list_code = -1;
    std::vector<nlohmann::json> requests;  // of the faulty endpoint (Dev)
    double seconds = 0;
};

const char* const COOKIE = "FaultMatrixCookie+/=";

// Accepts connections and never says a word on them.
class SilentServer {
public:
    SilentServer() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(fd_, 64) != 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len))
            return;
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                if (poll(&p, 1, 50) <= 0) continue;
                int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c >= 0) held_.push_back(c);
            }
        });
    }
    ~SilentServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int c : held_) close(c);
        if (fd_ >= 0) close(fd_);
    }
    int Port() const { return port_; }

private:
    int fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::vector<int> held_;
    std::thread thread_;
};

// Answers every request with a 200 that promises 4096 bytes, sends the first few of a valid
// looking answer and closes the connection.
class CutOffServer {
public:
    CutOffServer(const fs::path& cert, const fs::path& key) : server_(cert.c_str(), key.c_str()) {
        auto cut = [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(4096, "application/json",
                                     [](size_t, size_t, httplib::DataSink& sink) {
                                         const std::string part = "{\"apply\":\"0\",\"attrib";
                                         sink.write(part.data(), part.size());
                                         return false;  // the connection ends here
                                     });
        };
        server_.Get(".*", cut);
        server_.Post(".*", cut);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ > 0) thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~CutOffServer() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    int Port() const { return port_; }

private:
    httplib::SSLServer server_;
    int port_ = 0;
    std::thread thread_;
};

std::map<std::string, std::string> ParseList(const std::string& text) {
    std::map<std::string, std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t a = line.find('\t'), b = line.find('\t', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        out[line.substr(0, a)] = line.substr(b + 1);
    }
    return out;
}

class FaultMatrix : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.Path().empty());
        std::string error;
        ASSERT_TRUE(testing_support::MakeDevCert(dir_.Path() / "cert", &error)) << error;
        const fs::path source = testing_support::SourceDir();
        script_ = dir_.Path() / "story.play";
        // The opening's script leads into Stage 1, whose own script plays it to its clear.
        testing_support::WriteFile(
            script_, testing_support::ReadWholeFile(source / "tests/play/opening.play") + "\n" +
                         testing_support::ReadWholeFile(source / "tests/play/stage01.play"));
    }

    fs::path Cert(const char* file) const { return dir_.Path() / "cert" / file; }

    bool StartDevServer(DevServer& server) {
        return server.StartWith(
            {"--http-port", "0", "--https-port", "auto", "--cert", Cert("server.crt").string(),
             "--key", Cert("server.key").string(), "--quiet", "--data",
             (testing_support::SourceDir() / "tools/devserver/content").string()});
    }

    // Seeds a fresh store, plays the story against the given ports and reads the store back.
    Outcome Play(int index, int https_port, int http_port) {
        const fs::path bin = testing_support::BinDir();
        const fs::path data = dir_.Path() / ("case" + std::to_string(index));
        const fs::path log = data.string() + ".log";
        Outcome out;
        const std::string tool = (bin / "escape-tool").string();
        for (auto [key, value] : {std::pair{"クッキー", COOKIE}, std::pair{"ClearStage7", "Clear"}})
            RunProgram({tool, "--data-dir", data.string(), "settings", "set", key, "text", value},
                       log);
        const std::string https = "127.0.0.1:" + std::to_string(https_port);
        const auto start = std::chrono::steady_clock::now();
        out.exit_code = RunProgram(
            {(bin / "escape").string(), "--headless", "--data-dir", data.string(), "--set",
             "DOMAIN=" + https, "--set", "server.primary_root=https://" + https + "/", "--set",
             "server.fallback_root=http://127.0.0.1:" + std::to_string(http_port) + "/", "--set",
             "questionnaire.url=http://127.0.0.1:" + std::to_string(http_port) +
                 "/q/questionnaire.txt",
             "--set", "tls.ca_file=" + Cert("ca.crt").string(),
             // A server that takes the connection and never answers would otherwise hold every
             // request for the full 10 s of the connect time-out, the whole story long.
             "--set", "web.connect_timeout=2", "--script", script_.string()},
            log);
        out.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        out.output = testing_support::ReadWholeFile(log);
        const fs::path listing = data.string() + ".list";
        out.list_code =
            RunProgram({tool, "--data-dir", data.string(), "settings", "list"}, listing);
        out.store = ParseList(testing_support::ReadWholeFile(listing));
        return out;
    }

    testing_support::TempDir dir_{"escape-faults"};
    fs::path script_;
};

TEST_F(FaultMatrix, TheStoryPlaysThroughStageOneWhateverTheServersDo) {
    const auto started = std::chrono::steady_clock::now();
    constexpr int WORKERS = 8;
    std::vector<std::unique_ptr<DevServer>> servers;
    for (int i = 0; i < WORKERS; ++i) {
        servers.push_back(std::make_unique<DevServer>());
        ASSERT_TRUE(StartDevServer(*servers.back())) << servers.back()->Error();
    }
    SilentServer silent;
    ASSERT_GT(silent.Port(), 0);
    CutOffServer cut(Cert("server.crt"), Cert("server.key"));
    ASSERT_GT(cut.Port(), 0);

    // Every endpoint the server has is in the story's table, and the other way round.
    auto listed =
        nlohmann::json::parse(servers[0]->Control().Get("/_dev/endpoints")->body, nullptr, false);
    ASSERT_TRUE(listed.is_array());
    std::set<std::string> names;
    for (const auto& e : listed) names.insert(e.value("name", ""));
    std::set<std::string> known;
    for (const auto& [name, asked] : STORY_ASKS) known.insert(name);
    ASSERT_EQ(names, known) << "place every endpoint of the development server in STORY_ASKS";

    std::vector<Case> cases = {Case{Server::Dev, "", ""}, Case{Server::Silent, "", ""},
                               Case{Server::CutOff, "", ""}};
    for (const auto& name : names)
        for (const char* mode : MODES) cases.push_back(Case{Server::Dev, name, mode});

    std::vector<Outcome> outcomes(cases.size());
    std::atomic<size_t> next{0};
    std::mutex control;  // one worker at a time talks to a server's control endpoints
    std::vector<std::string> setup_errors(WORKERS);
    std::vector<std::thread> workers;
    for (int w = 0; w < WORKERS; ++w) {
        workers.emplace_back([&, w] {
            DevServer& server = *servers[w];
            for (size_t i = next++; i < cases.size(); i = next++) {
                const Case& c = cases[i];
                if (c.server == Server::Silent) {
                    outcomes[i] = Play(static_cast<int>(i), silent.Port(), silent.Port());
                    continue;
                }
                if (c.server == Server::CutOff) {
                    outcomes[i] = Play(static_cast<int>(i), cut.Port(), cut.Port());
                    continue;
                }
                {
                    std::lock_guard lock(control);
                    auto reset = server.Reset();
                    auto fault = c.endpoint.empty() ? testing::AssertionSuccess()
                                                    : server.SetFault(c.endpoint, c.mode);
                    if (!reset || !fault) {
                        setup_errors[w] +=
                            c.Name() + ": " + reset.message() + fault.message() + "\n";
                        continue;
                    }
                }
                outcomes[i] = Play(static_cast<int>(i), server.HttpsPort(), server.HttpPort());
                if (!c.endpoint.empty()) {
                    std::lock_guard lock(control);
                    for (auto& r : server.Requests(c.endpoint)) outcomes[i].requests.push_back(r);
                }
            }
        });
    }
    for (auto& t : workers) t.join();
    for (const auto& e : setup_errors) EXPECT_TRUE(e.empty()) << e;

    double slowest = 0;
    std::string slowest_name;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const Outcome& o = outcomes[i];
        SCOPED_TRACE(c.Name());
        if (o.seconds > slowest) {
            slowest = o.seconds;
            slowest_name = c.Name();
        }
        const std::string tail =
            o.output.size() > 3000 ? o.output.substr(o.output.size() - 3000) : o.output;
        EXPECT_EQ(o.exit_code, 0) << tail;
        ASSERT_EQ(o.list_code, 0);
        auto value = [&](const std::string& key) {
            auto it = o.store.find(key);
            return it == o.store.end() ? std::string("(absent)") : it->second;
        };
        // Nothing stored before is lost, and the story's own progress is stored.
        EXPECT_EQ(value("クッキー"), COOKIE);
        EXPECT_EQ(value("ClearStage7"), "Clear");
        EXPECT_EQ(value("ClearStage1"), "Clear");
        EXPECT_EQ(value("LastStage"), "1");
        EXPECT_EQ(value("servercheck"), "on");
        EXPECT_EQ(value("title_events"), "title");
        EXPECT_EQ(value("OPTIN"), "9");
        // The init record's values where it arrived, the start-up's fallback where not.
        if (c.InitAnswers()) {
            EXPECT_EQ(value("INSTALL"), "9");
            EXPECT_EQ(value("PAUSE_LIMIT_SECOUND"), "15");
            EXPECT_EQ(value("MENU_LIMIT_COUNT"), "4");
            EXPECT_EQ(value("ADS_KIDOU"), "1");
        } else {
            EXPECT_EQ(value("INSTALL"), "(absent)");
            EXPECT_EQ(value("PAUSE_LIMIT_SECOUND"), "10");
            EXPECT_EQ(value("MENU_LIMIT_COUNT"), "3");
            EXPECT_EQ(value("ADS_KIDOU"), "(absent)");
        }
        if (c.server != Server::Dev) {
            // The answer that never came or stopped short is a failed request, not a record.
            EXPECT_NE(o.output.find("init request failed"), std::string::npos) << tail;
            continue;
        }
        if (c.endpoint.empty()) continue;
        // The fault was served where the story asks that endpoint, and nowhere else is it asked.
        if (STORY_ASKS.at(c.endpoint)) {
            ASSERT_FALSE(o.requests.empty()) << tail;
            for (const auto& r : o.requests) {
                const auto fault = r.find("fault");
                EXPECT_TRUE(fault != r.end() && fault->is_string() && *fault == c.mode) << r.dump();
            }
        } else {
            EXPECT_TRUE(o.requests.empty()) << o.requests.front().dump();
        }
    }
    const double total =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("fault matrix: %zu cases in %.1f s on %d servers; slowest %.1f s (%s)\n",
                cases.size(), total, WORKERS, slowest, slowest_name.c_str());
}

}  // namespace
