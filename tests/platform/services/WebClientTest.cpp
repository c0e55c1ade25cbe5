// The web client against a real HTTP server on loopback (cpp-httplib on a thread of the test).
#include "platform/services/WebClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/core/Config.h"
#include "platform/core/Log.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Gives each test its own HTTP server on a free loopback port, its own Config and its own
// temporary folder. The handlers run on the server's threads, so the state they share with the
// test is either atomic or guarded by mutex_. SetUp has the server running before a test sends
// anything; TearDown has to undo things in a fixed order, or joining the server thread would
// stall.
class WebClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before routing, so a request to a path without a handler is counted too. Returning
        // Unhandled lets the normal routing go on.
        server_.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            ++requests_;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        server_.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_header("X-Reply", "yes");
            res.set_content(req.get_param_value("q") + "|" + req.get_header_value("X-Test") + "|" +
                                req.get_header_value("User-Agent"),
                            "text/plain");
        });
        // Answers with the decoded fields and then the raw body, so a test can check both the
        // meaning of the form and its exact encoding and order.
        server_.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_param_value("name") + "|" + req.get_param_value("count") + "|" +
                                req.get_param_value("jp") + "|" + req.body,
                            "text/plain");
        });
        server_.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("oops", "text/plain");
        });
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            // Holds the answer back until TearDown sets release_, for 5 s at most. The predicate
            // covers spurious wake-ups and a release that came before the wait began.
            released_.wait_for(lock, 5s, [this] { return release_; });
            res.set_content("late", "text/plain");
        });
        // One byte over the cap of 1000 set below. The length is known here, so it is announced in
        // Content-Length.
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(1001, 'x'), "text/plain");
        });
        // Sends 2 x 600 = 1200 bytes without announcing a length. The first chunk fits under the
        // cap of 1000 and the second crosses it, so the client has to notice while receiving.
        server_.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                std::string chunk(600, 'y');
                sink.write(chunk.data(), chunk.size());
                sink.write(chunk.data(), chunk.size());
                sink.done();
                return true;
            });
        });
        // Each hop redirects to the next lower number, so /hop/3 takes exactly three redirects (to
        // 2, 1 and 0) before the text arrives.
        server_.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            int n = std::stoi(req.matches[1]);
            if (n == 0)
                res.set_content("arrived", "text/plain");
            else
                res.set_redirect("/hop/" + std::to_string(n - 1));
        });
        server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        // Binding is separate from listening so that the port the system picked is known before
        // the thread starts.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() does nothing before the listen loop runs.
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);

        config_.Set("web.max_body_bytes", "1000");
        config_.Set("web.timeout", "5");
        // The process id and the test name keep parallel runs apart. packed_ is the parent of the
        // folder the client gets, which leaves room for a file just outside that folder.
        packed_ = fs::temp_directory_path() /
                  ("webclient-test-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(packed_ / "packed" / "hint");
    }

    void TearDown() override {
        client_.reset();  // closes kept-alive connections, which the server would wait for
        {
            // Changing release_ under the mutex keeps the /slow handler from missing the
            // notification between its check and its sleep. This comes before stop(), because the
            // server thread ends only after its running handlers have returned.
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        server_.stop();
        // If the bind failed, SetUp returned before starting the thread, yet TearDown still runs,
        // so there may be nothing to join.
        if (thread_.joinable()) thread_.join();
        fs::remove_all(packed_);
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Built on first use, so a test can change config_ before the client exists.
    WebClient& Client() {
        if (!client_) client_ = std::make_unique<WebClient>(config_, packed_ / "packed");
        return *client_;
    }

    // Holds the request for the whole wait, since a request that nobody holds is cancelled. The 10
    // s exceed the usual web.timeout of 5 s, so a stuck request ends with its own timeout error
    // first.
    std::shared_ptr<WebRequest> Run(std::shared_ptr<WebRequest> request) {
        EXPECT_TRUE(Client().Wait(*request, 10s)) << request->Url();
        return request;
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    Config config_;
    fs::path packed_;
    std::unique_ptr<WebClient> client_;
};

TEST_F(WebClientTest, GetSendsHeadersAndEscapedQuery) {
    config_.Set("web.user_agent", "escape-test/1");
    // Unescaped, the '+' would be decoded as a space and the '&' would start another parameter.
    // The server echoes the decoded value, so the round trip has to give back the same text.
    auto r =
        Run(Client().Get(Url("/echo?q=" + WebClient::Escape("a+b c&d=ü")), {{"X-Test", "v1"}}));
    EXPECT_EQ(r->Error(), "");
    EXPECT_EQ(r->StatusCode(), 200);
    EXPECT_EQ(r->Text(), "a+b c&d=ü|v1|escape-test/1");
    EXPECT_EQ(r->Bytes().size(), r->Text().size());
    // The server sent X-Reply; the lookup ignores case.
    EXPECT_EQ(r->ResponseHeader("x-reply"), "yes");
    EXPECT_FLOAT_EQ(r->Progress(), 1.0f);
    EXPECT_EQ(WebClient::Escape("a+b c/~"), "a%2Bb%20c%2F~");
}

TEST_F(WebClientTest, FormPostSendsTextAndIntegerFieldsInOrder) {
    auto r = Run(Client().PostForm(
        Url("/form"),
        {{"name", std::string("a+b c")}, {"count", 42}, {"jp", std::string("ヒント")}}));
    EXPECT_EQ(r->Error(), "");
    // The first three parts are what the server decoded, the rest is the body as sent: a space
    // becomes %20, not '+', and each kana becomes its three UTF-8 bytes.
    EXPECT_EQ(r->Text(), "a+b c|42|ヒント|name=a%2Bb%20c&count=42&jp=%E3%83%92%E3%83%B3%E3%83%88");
}

TEST_F(WebClientTest, HttpErrorStatusIsAnErrorWithTheStatus) {
    auto r = Run(Client().Get(Url("/fail")));
    EXPECT_EQ(r->StatusCode(), 500);
    EXPECT_EQ(r->Error(), "HTTP/1.1 500 Internal Server Error");
    // The body stays readable although the request counts as failed.
    EXPECT_EQ(r->Text(), "oops");
}

TEST_F(WebClientTest, SlowServerRunsIntoTheTimeout) {
    config_.Set("web.timeout", "0.3");
    auto start = std::chrono::steady_clock::now();
    auto r = Run(Client().Get(Url("/slow")));
    // The handler holds its answer for up to 5 s, so ending in under 3 s shows that the client's
    // own 0.3 s limit stopped the request.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_TRUE(r->Error().starts_with("Request timeout")) << r->Error();
}

TEST_F(WebClientTest, BodyOverTheCapFails) {
    for (const char* path : {"/big", "/big-chunked"}) {
        auto r = Run(Client().Get(Url(path)));
        EXPECT_EQ(r->Error(), "Response body exceeds the limit of 1000 bytes (web.max_body_bytes)")
            << path;
        // What was received before the failure may be kept, but never more than the cap.
        EXPECT_LE(r->Bytes().size(), 1000u);
    }
}

TEST_F(WebClientTest, RedirectsAreLimitedAndOnlyToHttp) {
    auto ok = Run(Client().Get(Url("/hop/3")));
    EXPECT_EQ(ok->Error(), "");
    EXPECT_EQ(ok->Text(), "arrived");

    // Three redirects are still within the default limit and the fourth breaks it. The next
    // request raises the limit to 4 for itself alone and gets through the same chain.
    auto too_many = Run(Client().Get(Url("/hop/4")));
    EXPECT_EQ(too_many->Error(), "Too many redirects (limit 3)");

    auto more_allowed = Run(Client().Get(Url("/hop/4"), {}, {.max_redirects = 4}));
    EXPECT_EQ(more_allowed->Error(), "");

    auto to_file = Run(Client().Get(Url("/to-file")));
    EXPECT_TRUE(to_file->Error().starts_with("Redirect refused")) << to_file->Error();
    // A Unix password file has an entry for root, so finding "root:" would mean the local file had
    // been read.
    EXPECT_EQ(to_file->Text().find("root:"), std::string_view::npos);
}

// A server that answers every connection with `reply` and closes it, whatever was asked.
class RawServer {
public:
    // Asks for port 0, so the system picks a free one and getsockname tells which. If a step
    // fails, the constructor just returns and Port() stays 0, which the caller has to check.
    explicit RawServer(std::string reply) : reply_(std::move(reply)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] {
            for (;;) {
                int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0) return;  // the socket was shut down
                // Takes the request off the socket before answering, because closing with unread
                // data can reset the connection and lose the reply. MSG_NOSIGNAL keeps a client
                // that has hung up from ending the process with SIGPIPE.
                char buf[1024];
                (void)::recv(c, buf, sizeof buf, 0);
                (void)::send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL);
                ::close(c);
            }
        });
    }
    // The shutdown wakes the thread out of accept(), and the join waits for it. The descriptor is
    // closed last, so its number cannot be reused while the thread still works with it.
    ~RawServer() {
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }
    int Port() const { return port_; }

private:
    std::string reply_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(WebClientTest, AnAnswerThatIsNotHttpIsNamedSo) {
    for (const char* reply : {"SSH-2.0-OpenSSH_9.2\r\n", "\x16\x03\x01\x02\x00garbage"}) {
        RawServer raw(reply);
        ASSERT_GT(raw.Port(), 0);
        auto r = Run(Client().Get("http://127.0.0.1:" + std::to_string(raw.Port()) + "/"));
        EXPECT_TRUE(r->Error().starts_with("The answer is not HTTP")) << r->Error();
        // No redirect took place, so the failure must not be reported as a refused one.
        EXPECT_EQ(r->Error().find("Redirect"), std::string::npos) << r->Error();
    }
}

TEST_F(WebClientTest, ATimeOutTooLongForTheClockIsClampedAndSaidOnce) {
    std::vector<std::string> warnings;
    int listener = Log::AddListener([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Warn && line.find("web.timeout") != std::string_view::npos)
            warnings.emplace_back(line);
    });
    // 1e12 s is 1e21 ns, far beyond the roughly 9.2e18 that a signed 64-bit count holds, and 1e300
    // fits no integer type. Both have to end up as 86400 s, one day.
    for (const char* value : {"1e300", "1e12"}) {
        SCOPED_TRACE(value);
        warnings.clear();
        config_.Set("web.timeout", value);
        // Two requests under the same value may warn only once, while the next value has to warn
        // again. The client already exists by then, so it must notice a setting changed after its
        // construction.
        for (int i = 0; i < 2; ++i) {
            auto r = Run(Client().Get(Url("/echo?q=hi")));
            EXPECT_EQ(r->Error(), "");
            EXPECT_EQ(r->Text().substr(0, 3), "hi|");
        }
        ASSERT_EQ(warnings.size(), 1u) << "warned once for the value";
        EXPECT_NE(warnings[0].find(value), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find("using 86400 s"), std::string::npos) << warnings[0];
    }
    // The listener refers to the local vector, so it has to go before the vector does.
    Log::RemoveListener(listener);
}

TEST_F(WebClientTest, RefusedRequestsFailAtOnceWithoutSending) {
    // The ftp address points at the test server's own port, so a request sent by mistake would
    // reach it. The last address has no scheme at all.
    for (std::string url :
         {std::string("file:///etc/passwd"), "ftp://127.0.0.1:" + std::to_string(port_) + "/",
          std::string("127.0.0.1/echo")}) {
        auto r = Client().Get(url);
        EXPECT_TRUE(r->IsDone()) << url;
        EXPECT_FALSE(r->Error().empty()) << url;
    }
    // The line break would end the X-Test header and turn the rest of the value into a header of
    // its own.
    auto injected = Client().Get(Url("/echo"), {{"X-Test", "a\r\nX-Evil: 1"}});
    EXPECT_TRUE(injected->IsDone());
    EXPECT_FALSE(injected->Error().empty());
    // A refused request is never queued, and the Poll that follows gives the client a chance to
    // send before the server's count is checked.
    EXPECT_EQ(Client().PendingCount(), 0u);
    Client().Poll();
    EXPECT_EQ(requests_, 0);
}

TEST_F(WebClientTest, AbortEndsTheRequestAndReleasingCancelsIt) {
    auto r = Client().Get(Url("/slow"));
    Client().Poll();
    r->Abort();
    // Abort finishes the request at once, without another Poll; the client drops it from its count
    // by the next one.
    EXPECT_TRUE(r->IsDone());
    EXPECT_EQ(r->Error(), "Request aborted");
    Client().Poll();
    EXPECT_EQ(Client().PendingCount(), 0u);

    // The returned pointer is the caller's hold on the request. Once it is gone, the request still
    // counts as pending until the next Poll removes it, so a caller has to keep the pointer for as
    // long as it wants the answer.
    Client().Get(Url("/slow"));  // dropped at once
    EXPECT_EQ(Client().PendingCount(), 1u);
    Client().Poll();
    EXPECT_EQ(Client().PendingCount(), 0u);
}

TEST_F(WebClientTest, PackedFilesAreReadInsideTheFolderOnly) {
    std::ofstream(packed_ / "packed" / "hint" / "hint01.txt", std::ios::binary)
        << "\xEF\xBB\xBFhint_01＝Look up.";
    // The file really exists next to the packed folder, so the names below fail because they are
    // refused and not because nothing is there.
    std::ofstream(packed_ / "secret.txt") << "secret";

    auto r = Client().ReadPacked("hint/hint01.txt");
    EXPECT_FALSE(r->IsDone());  // completes on the next Poll
    Client().Poll();
    ASSERT_TRUE(r->IsDone());
    EXPECT_EQ(r->Error(), "");
    EXPECT_EQ(r->StatusCode(), 200);
    EXPECT_EQ(r->Text(), "hint_01＝Look up.");
    // Bytes() keeps the three-byte UTF-8 byte order mark that Text() leaves out.
    EXPECT_EQ(r->Bytes().size(), r->Text().size() + 3);

    auto missing = Run(Client().Get(WebClient::PackedUrl("hint/none.txt")));
    EXPECT_EQ(missing->Error(), "Packed file not found: hint/none.txt");

    // The second name starts inside the folder and climbs out only later, so looking at its
    // beginning alone would not be enough. Both are finished without a Poll, unlike a name that is
    // accepted.
    for (const char* name : {"../secret.txt", "hint/../../secret.txt"}) {
        auto escaping = Client().ReadPacked(name);
        EXPECT_TRUE(escaping->IsDone()) << name;
        EXPECT_TRUE(escaping->Error().starts_with("Packed file name refused")) << name;
        EXPECT_TRUE(escaping->Text().empty());
    }
}

}  // namespace
}  // namespace platform
