// The web request client: GET and form POST over http and https, plus reads of the app's packed
// files through the same request type.
//
// Design: one libcurl multi handle per client, driven by Poll() once per frame on the main
// thread. Poll() never blocks and no thread of ours is started (curl may resolve names on its own
// helper thread). A request is a shared WebRequest that the caller watches with IsDone() from a
// routine; when the caller drops its last reference the transfer is cancelled on the next Poll().
// Limits, read from the client's Config when a request starts: only http:// and https:// (every
// other scheme fails at once, nothing is sent), a connect and a total time-out, a cap on the body
// size, a small number of redirects (again only to http and https), TLS verification always on.
//
// Packed files: "packed://" + a name relative to Paths::PackedDir() (PackedUrl() builds it) reads
// that file. The name is taken literally (leading slashes ignored, no percent-decoding) and
// confined to the folder: a name leaving it fails without reading. The read completes on the
// next Poll(), like a transfer, with status 200.
//
// Recording and playback (platform/scene/Replay.h): network requests are numbered in start order,
// and a WebAnswerTap hears each one finish, or answers it in the network's place.
//
// Settings: web.connect_timeout (s, default 10), web.timeout (s, default 30), web.max_body_bytes
// (default 8 MiB), web.max_redirects (default 3), web.user_agent, tls.ca_file (CA bundle; empty:
// the system's). Main thread only: neither class is safe to use from other threads.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Routine.h"

namespace platform {

class Config;

// Request or response headers: name and value, in the order sent or received.
using WebHeaders = std::vector<std::pair<std::string, std::string>>;

// One field of a form POST: a text or a 32-bit integer (sent as its decimal text).
struct WebFormField {
    std::string name;
    std::variant<std::string, std::int32_t> value;
};
using WebForm = std::vector<WebFormField>;

// Per-request choices that differ from the settings.
struct WebRequestOptions {
    std::optional<int> max_redirects;  // replaces web.max_redirects (clamped to 0..20)
};

// One request and, once IsDone(), its outcome. Created by WebClient; filled by its Poll().
class WebRequest {
public:
    const std::string& Url() const { return url_; }
    // True once the request finished, failed, was refused or was aborted; never false again.
    bool IsDone() const { return done_; }
    // Empty on success. A network failure, a time-out, a refused URL, a body over the cap, an
    // abort, or an HTTP status >= 400 (then the status line, e.g. "HTTP/1.1 500 Internal Server
    // Error"; the body stays readable).
    const std::string& Error() const { return error_; }
    bool Succeeded() const { return done_ && error_.empty(); }
    // The HTTP status of the last response (after redirects); 0 when none arrived.
    long StatusCode() const { return status_; }
    // Headers of the last response, in order received.
    const WebHeaders& ResponseHeaders() const { return response_headers_; }
    // The last header of that name (compared without case), or nullopt.
    std::optional<std::string> ResponseHeader(std::string_view name) const;
    // The body as UTF-8 text (a leading byte-order mark left out) and as the bytes received.
    std::string_view Text() const;
    std::span<const std::uint8_t> Bytes() const;
    // Download progress 0..1 (0 while the size is unknown); 1 once done.
    float Progress() const { return done_ ? 1.0f : progress_; }
    // Ends the request now: IsDone() becomes true with the error "Request aborted". No effect on
    // a request that is already done. The transfer is torn down on the client's next Poll().
    void Abort();

private:
    friend class WebClient;
    struct Token {};

public:
    WebRequest(Token, std::string url) : url_(std::move(url)) {}

private:
    void Finish(std::string error);

    std::string url_;
    bool done_ = false;
    bool aborted_ = false;
    std::string error_;
    long status_ = 0;
    std::string status_line_;
    WebHeaders response_headers_;
    std::string body_;
    float progress_ = 0.0f;
};

// An answer given in the network's place.
struct WebAnswer {
    long status = 0;
    std::string error;
    std::string body;
};

class WebAnswerTap {
public:
    virtual ~WebAnswerTap() = default;
    // Network request number `seq` (from 0, in start order) is starting: true when the tap
    // answers it (through Answer), and then nothing is sent.
    virtual bool AnswersRequest(std::uint64_t seq) = 0;
    // Asked at every poll for each request it answers: the answer once it is due.
    virtual std::optional<WebAnswer> Answer(std::uint64_t seq) = 0;
    // A request that went to the network finished in this poll (answered, failed, timed out).
    virtual void Finished(std::uint64_t seq, const WebRequest& request) = 0;
};

class WebClient {
public:
    // Reads its limits from `config` at the start of each request; `packed_dir` replaces
    // Paths::PackedDir() (tests). `config` must outlive the client.
    explicit WebClient(const Config& config, std::filesystem::path packed_dir = {});
    WebClient();   // Config::App()
    ~WebClient();  // requests still running end with an error
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // The app's client, polled by the engine's frame loop.
    static WebClient& App();

    // Start a request. The result is never null; a refused request is already done.
    std::shared_ptr<WebRequest> Get(const std::string& url, const WebHeaders& headers = {},
                                    const WebRequestOptions& options = {});
    // Form POST, fields in order, application/x-www-form-urlencoded (names and values escaped).
    std::shared_ptr<WebRequest> PostForm(const std::string& url, const WebForm& fields,
                                         const WebHeaders& headers = {},
                                         const WebRequestOptions& options = {});
    // Same as Get(PackedUrl(relative)).
    std::shared_ptr<WebRequest> ReadPacked(std::string_view relative);

    // Drives every transfer without blocking; finishes requests. Called once per frame.
    void Poll();
    // Polls, sleeping in curl between rounds, until `request` is done or `max_wait` has passed;
    // answers IsDone(). Blocks the caller: for tests, tools and the few blocking reads of
    // packed files; game routines await IsDone() instead.
    bool Wait(const WebRequest& request, std::chrono::milliseconds max_wait);
    // Polls and, while requests are under way, keeps polling (sleeping in curl) until `budget`
    // has passed or none is left. A frame loop that runs faster than real time (the headless
    // runner) calls this with its frame time, so the game clock that times requests out keeps
    // to the real clock the network answers on.
    void PollPaced(std::chrono::milliseconds budget);
    // A routine that ends on the frame after the request is done (the frame loop polls the
    // client); `co_await WebClient::Finished(request);` in a routine.
    static Routine Finished(std::shared_ptr<WebRequest> request);
    // Requests started and not yet finished by Poll(), but those the tap answers (no time is
    // spent waiting for them).
    std::size_t PendingCount() const;
    // Network requests numbered so far: the number the next one gets.
    std::uint64_t RequestsNumbered() const;
    // The tap of the network requests from now on (nullptr: none); it must outlive its use.
    void SetAnswerTap(WebAnswerTap* tap);
    WebAnswerTap* AnswerTap() const;

    // Percent-encodes everything but the unreserved characters A-Z a-z 0-9 - . _ ~ (RFC 3986),
    // for query values and form fields: "a+b c" -> "a%2Bb%20c".
    static std::string Escape(std::string_view text);
    // "packed://" + relative.
    static std::string PackedUrl(std::string_view relative);
    static constexpr std::string_view PACKED_SCHEME = "packed://";

private:
    struct Impl;
    std::shared_ptr<WebRequest> Start(const std::string& url, const WebHeaders& headers,
                                      const std::string* post_body,
                                      const WebRequestOptions& options);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
