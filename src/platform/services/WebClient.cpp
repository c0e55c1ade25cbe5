/*
 * Runs HTTP and HTTPS transfers through one curl multi handle and serves packed files through the
 * same request object. Get and PostForm lead to Start, which refuses bad input at once, queues a
 * packed read, leaves the request to the answer tap or adds a curl transfer. Work advances only in
 * Poll, called directly or through Wait and PollPaced; the curl callbacks run inside it and fill
 * the request. Finish ends a request, with an empty error for success. Callers must keep their
 * shared pointer, because Poll drops work whose request nobody else holds.
 */
#include "platform/services/WebClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <system_error>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/StringUtil.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr double DEFAULT_CONNECT_TIMEOUT_S = 10.0;
constexpr double DEFAULT_TIMEOUT_S = 30.0;
// 86,400 s is 86,400,000 ms, which also fits where long has 32 bits.
constexpr double MAX_TIMEOUT_S = 24 * 60 * 60;
constexpr int DEFAULT_MAX_BODY_BYTES = 8 * 1024 * 1024;
constexpr int DEFAULT_MAX_REDIRECTS = 3;
constexpr int REDIRECTS_CEILING = 20;
constexpr const char* DEFAULT_USER_AGENT = "escape/1.0";
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// The limits of one request, read from the settings when it starts.
struct Limits {
    long connect_timeout_ms;
    long timeout_ms;
    std::size_t max_body_bytes;
    int max_redirects;
    std::string user_agent;
    std::string ca_file;
};

long SecondsSetting(const Config& config, const std::string& name, double fallback) {
    double s = config.GetFloat(name, fallback);
    // Written as a negated test so that a NaN takes the fallback too.
    if (!(s > 0.0)) s = fallback;  // zero would mean "no time-out" to curl
    if (s > MAX_TIMEOUT_S) {
        // Past a day the milliseconds overflow the clock's type soon after; said once a value.
        static std::set<std::pair<std::string, double>> warned;  // main thread only
        if (warned.emplace(name, s).second)
            Log::Warn(name + " " + config.Get(name) + " s is longer than the longest time-out; " +
                      "using " + std::to_string(static_cast<long>(MAX_TIMEOUT_S)) + " s");
        s = MAX_TIMEOUT_S;
    }
    // 1.5 s gives 1500 ms. A tiny value such as 0.0004 s would be cut to 0, which curl does not
    // read as a short time-out, so 1 ms is the least.
    return std::max(1L, static_cast<long>(s * 1000.0));
}

Limits ReadLimits(const Config& config, const WebRequestOptions& options) {
    Limits l;
    l.connect_timeout_ms = SecondsSetting(config, "web.connect_timeout", DEFAULT_CONNECT_TIMEOUT_S);
    l.timeout_ms = SecondsSetting(config, "web.timeout", DEFAULT_TIMEOUT_S);
    int body = config.GetInt("web.max_body_bytes", DEFAULT_MAX_BODY_BYTES);
    l.max_body_bytes = static_cast<std::size_t>(body > 0 ? body : DEFAULT_MAX_BODY_BYTES);
    // A limit given with the request wins over the setting. Both are clamped: 50 becomes 20, and
    // -1, which curl would take as unlimited, becomes 0.
    int redirects =
        options.max_redirects.value_or(config.GetInt("web.max_redirects", DEFAULT_MAX_REDIRECTS));
    l.max_redirects = std::clamp(redirects, 0, REDIRECTS_CEILING);
    l.user_agent = config.Get("web.user_agent", DEFAULT_USER_AGENT);
    if (l.user_agent.empty()) l.user_agent = DEFAULT_USER_AGENT;
    l.ca_file = Trim(config.Get("tls.ca_file"));
    return l;
}

std::string BodyCapError(std::size_t cap) {
    return "Response body exceeds the limit of " + std::to_string(cap) +
           " bytes (web.max_body_bytes)";
}

// "" when the header may be sent, else why not.
std::string CheckHeader(const std::string& name, const std::string& value) {
    if (name.empty()) return "Request header with an empty name refused";
    // A colon or line break here would change where the name ends or start another header line,
    // and a NUL would cut the text short when it is passed to curl as a C string.
    for (char c : name) {
        if (c == ':' || c == '\r' || c == '\n' || c == '\0' || c == ' ' || c == '\t')
            return "Request header name \"" + name + "\" refused: invalid character";
    }
    for (char c : value) {
        if (c == '\r' || c == '\n' || c == '\0')
            return "Request header \"" + name + "\" refused: line break in its value";
    }
    return "";
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ToLower(a) == ToLower(b);
}

// Loopback never goes through a proxy; other hosts follow the environment's proxy settings.
std::string NoProxyList() {
    std::string list = "localhost,127.0.0.1,::1";
    for (const char* name : {"no_proxy", "NO_PROXY"}) {
        // The proxy exception list given to curl replaces its own reading of these variables, so
        // their content has to be carried over. The first one that is not empty is used, with the
        // lower-case name tried first.
        if (const char* env = std::getenv(name); env && *env) return std::string(env) + "," + list;
    }
    return list;
}

}  // namespace

// ---- WebRequest ------------------------------------------------------------------------------

std::optional<std::string> WebRequest::ResponseHeader(std::string_view name) const {
    // Searched from the back, so when a header was sent more than once the last value is returned.
    for (auto it = response_headers_.rbegin(); it != response_headers_.rend(); ++it) {
        if (EqualsNoCase(it->first, name)) return it->second;
    }
    return std::nullopt;
}

std::string_view WebRequest::Text() const {
    // The view points into the body and is valid only while the request lives and its body stays
    // unchanged. Bytes, in contrast, keeps a leading byte order mark.
    std::string_view text = body_;
    if (text.starts_with(UTF8_BOM)) text.remove_prefix(UTF8_BOM.size());
    return text;
}

std::span<const std::uint8_t> WebRequest::Bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
}

void WebRequest::Abort() {
    // A request that has already ended keeps its result. Otherwise it counts as done immediately,
    // while its curl handle stays attached until the next Poll removes it.
    if (done_) return;
    aborted_ = true;
    Finish("Request aborted");
}

void WebRequest::Finish(std::string error) {
    done_ = true;
    error_ = std::move(error);
}

// ---- WebClient -------------------------------------------------------------------------------

struct WebClient::Impl {
    // One curl transfer and everything curl points to while it runs. It is held by unique_ptr
    // because curl keeps its address for the callbacks, and that address must not change when the
    // vector grows.
    struct Transfer {
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::shared_ptr<WebRequest> request;
        std::string post_body;
        char errbuf[CURL_ERROR_SIZE] = {};
        Limits limits;
        bool over_cap = false;
        std::uint64_t seq = 0;

        ~Transfer() {
            // The handle goes first, as it still refers to the header list. It must already be
            // detached from the multi handle, which is why each removal from the transfers calls
            // curl_multi_remove_handle before it.
            if (easy) curl_easy_cleanup(easy);
            curl_slist_free_all(headers);
        }
    };

    struct PackedRead {
        std::shared_ptr<WebRequest> request;
        fs::path path;
        std::string name;
        std::size_t max_body_bytes;
    };

    Impl(const Config& c, fs::path dir) : config(c), packed_dir(std::move(dir)) {
        static std::once_flag once;
        // curl's global set-up must come before any handle is made and is needed once per process,
        // however many clients are created.
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi = curl_multi_init();
    }

    // Open requests are finished with an error so that holders who outlive the client do not see
    // them pending forever. The easy handles are detached and freed before the multi handle is
    // cleaned up.
    ~Impl() {
        for (auto& t : transfers) {
            curl_multi_remove_handle(multi, t->easy);
            if (!t->request->done_) t->request->Finish("Web client shut down");
        }
        transfers.clear();
        for (auto& p : packed) {
            if (!p.request->done_) p.request->Finish("Web client shut down");
        }
        curl_multi_cleanup(multi);
    }

    static size_t OnWrite(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        WebRequest& r = *t->request;
        if (r.aborted_) return 0;
        // Checked before appending, so the body never grows past the cap: with a cap of 100 and 90
        // bytes stored, a block of 10 fits and one of 11 stops the transfer. This also covers
        // answers that announce no length.
        if (r.body_.size() + n > t->limits.max_body_bytes) {
            t->over_cap = true;
            return 0;  // makes curl stop with a write error
        }
        r.body_.append(data, n);
        return n;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        WebRequest& r = *t->request;
        std::string line = Trim(std::string_view(data, n));
        // curl calls this once per header line. The blank line that ends the headers has no colon
        // and is passed over.
        if (StartsWith(line, "HTTP/")) {
            // A new response (after a redirect or a 100 Continue): only the last one counts.
            r.status_line_ = line;
            r.response_headers_.clear();
        } else if (auto colon = line.find(':'); colon != std::string::npos && colon > 0) {
            r.response_headers_.emplace_back(Trim(line.substr(0, colon)),
                                             Trim(line.substr(colon + 1)));
        }
        return n;
    }

    static int OnProgress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t,
                          curl_off_t) {
        auto* t = static_cast<Transfer*>(user);
        WebRequest& r = *t->request;
        // A non-zero result tells curl to give up the transfer.
        if (r.aborted_) return 1;
        // The total is 0 while the length is unknown; progress then keeps its last value instead
        // of dividing by zero.
        if (dltotal > 0) {
            r.progress_ = std::min(1.0f, static_cast<float>(dlnow) / static_cast<float>(dltotal));
        }
        return 0;
    }

    std::string DescribeFailure(const Transfer& t, CURLcode code, long status) const {
        // curl's error buffer usually says more than the general text for the code, but it can be
        // empty.
        std::string detail = t.errbuf[0] ? std::string(t.errbuf) : curl_easy_strerror(code);
        switch (code) {
            case CURLE_OPERATION_TIMEDOUT:
                return "Request timeout: " + detail;
            case CURLE_TOO_MANY_REDIRECTS:
                return "Too many redirects (limit " + std::to_string(t.limits.max_redirects) + ")";
            case CURLE_UNSUPPORTED_PROTOCOL:
                // Also curl's word for an answer that is not HTTP at all (taken as HTTP/0.9);
                // only a redirect has a redirect status.
                if (status / 100 == 3)
                    return "Redirect refused: only http and https are allowed (" + detail + ")";
                return "The answer is not HTTP (" + detail + ")";
            case CURLE_WEIRD_SERVER_REPLY:
                return "The answer is not HTTP (" + detail + ")";
            case CURLE_FILESIZE_EXCEEDED:
                return BodyCapError(t.limits.max_body_bytes);
            case CURLE_COULDNT_RESOLVE_HOST:
                return "Cannot resolve destination host: " + detail;
            case CURLE_COULDNT_CONNECT:
                return "Cannot connect to destination host: " + detail;
            case CURLE_PEER_FAILED_VERIFICATION:
            case CURLE_SSL_CACERT_BADFILE:
                return "TLS certificate verification failed: " + detail;
            default:
                return detail;
        }
    }

    // False when the request had already ended (aborted meanwhile).
    bool Complete(Transfer& t, CURLcode code) {
        WebRequest& r = *t.request;
        // Keeps a late result from curl from overwriting the error that Abort has set. The false
        // result also keeps Poll from reporting the request to the tap.
        if (r.done_) return false;
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        r.status_ = status;
        // Tested before the curl code, because stopping in OnWrite reaches this point as a mere
        // write error that would hide the real reason.
        if (t.over_cap) {
            r.Finish(BodyCapError(t.limits.max_body_bytes));
        } else if (code != CURLE_OK) {
            // The status is stored even on failure. It is 0 when no response arrived.
            r.Finish(DescribeFailure(t, code, status));
        } else if (status >= 400) {
            // curl counts a 404 as a successful transfer, so HTTP errors are recognised here. The
            // error is the status line, such as "HTTP/1.1 404 Not Found", and the body received
            // stays readable.
            r.Finish(r.status_line_.empty() ? "HTTP error " + std::to_string(status)
                                            : r.status_line_);
        } else {
            r.Finish("");
        }
        return true;
    }

    void ReadPackedFile(PackedRead& p) {
        WebRequest& r = *p.request;
        std::error_code ec;
        if (!fs::is_regular_file(p.path, ec)) {
            r.Finish("Packed file not found: " + p.name);
            return;
        }
        auto size = fs::file_size(p.path, ec);
        if (ec) {
            r.Finish("Packed file unreadable: " + p.name);
            return;
        }
        // The size is compared before the buffer is allocated, so an oversized file costs no
        // memory.
        if (size > p.max_body_bytes) {
            r.Finish(BodyCapError(p.max_body_bytes));
            return;
        }
        std::ifstream in(p.path, std::ios::binary);
        std::string body(static_cast<std::size_t>(size), '\0');
        // A read that ends before the expected size sets the stream's fail state, so a file that
        // shrank meanwhile is an error and not a padded body. An empty file passes as an empty
        // body.
        if (!in || !in.read(body.data(), static_cast<std::streamsize>(body.size()))) {
            r.Finish("Packed file unreadable: " + p.name);
            return;
        }
        r.body_ = std::move(body);
        // Gives packed files the status of a successful HTTP answer, so callers can treat both
        // alike.
        r.status_ = 200;
        r.Finish("");
    }

    struct Answered {
        std::uint64_t seq;
        std::shared_ptr<WebRequest> request;
    };

    // Held by reference and read again for each request, so the Config must outlive the client.
    const Config& config;
    fs::path packed_dir;
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;
    std::vector<PackedRead> packed;
    std::vector<Answered> answered;
    WebAnswerTap* tap = nullptr;
    std::uint64_t next_seq = 0;
};

WebClient::WebClient(const Config& config, fs::path packed_dir)
    : impl_(std::make_unique<Impl>(config, std::move(packed_dir))) {}

WebClient::WebClient() : WebClient(Config::App()) {}

// Defaulted here, where Impl is a complete type and can be deleted.
WebClient::~WebClient() = default;

WebClient& WebClient::App() {
    static WebClient client;
    return client;
}

std::shared_ptr<WebRequest> WebClient::Get(const std::string& url, const WebHeaders& headers,
                                           const WebRequestOptions& options) {
    return Start(url, headers, nullptr, options);
}

std::shared_ptr<WebRequest> WebClient::PostForm(const std::string& url, const WebForm& fields,
                                                const WebHeaders& headers,
                                                const WebRequestOptions& options) {
    std::string body;
    for (const auto& field : fields) {
        // Every field adds at least "=", so the body is empty only before the first one. A field
        // "a b" with the number 3 followed by "c" with "x&y" gives "a%20b=3&c=x%26y".
        if (!body.empty()) body += '&';
        body += Escape(field.name);
        body += '=';
        if (const auto* text = std::get_if<std::string>(&field.value)) {
            body += Escape(*text);
        } else {
            body += std::to_string(std::get<std::int32_t>(field.value));
        }
    }
    // The pointer is what makes this a POST, so a form without fields is still sent as one, with
    // an empty body.
    return Start(url, headers, &body, options);
}

std::shared_ptr<WebRequest> WebClient::ReadPacked(std::string_view relative) {
    return Get(PackedUrl(relative));
}

std::string WebClient::PackedUrl(std::string_view relative) {
    return std::string(PACKED_SCHEME) + std::string(relative);
}

// Does not return null: a refusal comes back as a request that is already done and carries the
// error. Any early return also frees the half-built transfer through its unique_ptr.
std::shared_ptr<WebRequest> WebClient::Start(const std::string& url, const WebHeaders& headers,
                                             const std::string* post_body,
                                             const WebRequestOptions& options) {
    auto request = std::make_shared<WebRequest>(WebRequest::Token{}, url);
    Limits limits = ReadLimits(impl_->config, options);

    auto sep = url.find("://");
    std::string scheme = sep == std::string::npos ? "" : ToLower(url.substr(0, sep));

    if (scheme == "packed") {
        if (post_body) {
            request->Finish("A packed file cannot be the target of a POST");
            return request;
        }
        std::string_view name = std::string_view(url).substr(sep + 3);
        while (name.starts_with('/')) name.remove_prefix(1);
        fs::path dir = impl_->packed_dir.empty() ? Paths::PackedDir() : impl_->packed_dir;
        auto path = Paths::Confine(dir, name);
        if (!path) {
            request->Finish("Packed file name refused (it leaves the packed folder): " +
                            std::string(name));
            return request;
        }
        // The path and the body cap are fixed now, but the file is opened only in the next Poll,
        // so the request is still pending on return.
        impl_->packed.push_back({request, *path, std::string(name), limits.max_body_bytes});
        return request;
    }
    if (scheme != "http" && scheme != "https") {
        request->Finish(scheme.empty()
                            ? "Invalid URL: no scheme (only http:// and https:// are allowed)"
                            : "URL scheme \"" + scheme +
                                  "\" refused: only http and https are allowed");
        return request;
    }

    auto t = std::make_unique<Impl::Transfer>();
    t->request = request;
    t->limits = limits;
    for (const auto& [name, value] : headers) {
        if (std::string why = CheckHeader(name, value); !why.empty()) {
            request->Finish(why);
            return request;
        }
        // "Name;" is how curl sends a header with an empty value ("Name:" would remove it).
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        t->headers = curl_slist_append(t->headers, line.c_str());
    }
    // Without a value this removes the Expect header that curl may add to a larger POST, and with
    // it the wait for a "100 Continue".
    if (post_body) t->headers = curl_slist_append(t->headers, "Expect:");

    // Numbers are given only after the checks above, so refused requests and packed reads use
    // none. The tap identifies a request by this number, so moving the line would shift the
    // numbering.
    t->seq = impl_->next_seq++;
    if (impl_->tap && impl_->tap->AnswersRequest(t->seq)) {
        // No curl handle exists on this path. Poll asks the tap for the answer until there is one.
        impl_->answered.push_back({t->seq, request});
        return request;
    }
    t->easy = curl_easy_init();
    if (!t->easy) {
        request->Finish("Web client could not create a transfer");
        return request;
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
    // Keeps curl from using signals for its time-outs, which would affect the whole process.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // With a limit of 0 redirects are not followed, and a 302 is then delivered as the answer
    // itself, without an error.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, limits.max_redirects > 0 ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(limits.max_redirects));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits.connect_timeout_ms);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limits.timeout_ms);
    // Lets curl refuse a body whose announced length is too large before reading it; OnWrite
    // counts what really arrives.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_body_bytes));
    // The two checks complement each other: the first verifies the certificate chain, the second
    // that the certificate belongs to the host.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!limits.ca_file.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, limits.ca_file.c_str());
    curl_easy_setopt(e, CURLOPT_USERAGENT, limits.user_agent.c_str());
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_NOPROXY, NoProxyList().c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    // curl calls the progress function only when this is switched off.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    if (post_body) {
        // curl does not copy the data given as POSTFIELDS, and the caller's string is gone after
        // PostForm returns, so the transfer keeps its own copy. The size is set explicitly so that
        // curl need not measure the text.
        t->post_body = *post_body;
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(t->post_body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->post_body.c_str());
    }

    if (curl_multi_add_handle(impl_->multi, e) != CURLM_OK) {
        request->Finish("Web client could not start the transfer");
        return request;
    }
    impl_->transfers.push_back(std::move(t));
    return request;
}

void WebClient::Poll() {
    Impl& im = *impl_;

    // Packed reads queued before this frame.
    std::vector<Impl::PackedRead> packed;
    // Takes the whole queue, so each packed read is tried once and is finished after this call.
    // One that was aborted, or whose request only the queue still holds, is dropped without
    // touching the disk.
    packed.swap(im.packed);
    for (auto& p : packed) {
        if (!p.request->done_ && p.request.use_count() > 1) im.ReadPackedFile(p);
    }

    // Answers given in the network's place, once due.
    std::erase_if(im.answered, [&](Impl::Answered& a) {
        if (a.request->done_ || a.request.use_count() == 1) return true;
        std::optional<WebAnswer> answer = im.tap ? im.tap->Answer(a.seq) : std::nullopt;
        // Not due yet, or no tap is set: the entry stays and is asked about again in the next
        // Poll.
        if (!answer) return false;
        a.request->status_ = answer->status;
        a.request->body_ = std::move(answer->body);
        a.request->Finish(std::move(answer->error));
        return true;
    });

    // Tear down transfers that were aborted or that nobody holds any more.
    std::erase_if(im.transfers, [&](const std::unique_ptr<Impl::Transfer>& t) {
        // A count of 1 means that only the transfer itself holds the request, so nobody can read
        // the result any more.
        bool released = t->request.use_count() == 1;
        if (!t->request->aborted_ && !released) return false;
        curl_multi_remove_handle(im.multi, t->easy);
        if (!t->request->done_) t->request->Finish("Request aborted");
        return true;
    });
    if (im.transfers.empty()) return;

    int running = 0;
    curl_multi_perform(im.multi, &running);

    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(im.multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* easy = msg->easy_handle;
        // Both values are copied out first, because the message is no longer valid once its handle
        // is removed from the multi handle below.
        CURLcode code = msg->data.result;
        auto it = std::find_if(im.transfers.begin(), im.transfers.end(),
                               [&](const auto& t) { return t->easy == easy; });
        if (it == im.transfers.end()) continue;
        // The tap is told while the transfer still exists, since its number and request are read
        // from there.
        if (im.Complete(**it, code) && im.tap) im.tap->Finished((*it)->seq, *(*it)->request);
        curl_multi_remove_handle(im.multi, easy);
        im.transfers.erase(it);
    }
}

// Blocks the calling thread, and moves all other requests along as well. The caller must hold the
// request's shared pointer, or Poll may drop it. Even a wait of zero runs Poll once.
bool WebClient::Wait(const WebRequest& request, std::chrono::milliseconds max_wait) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + max_wait;
    for (;;) {
        Poll();
        if (request.IsDone()) return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        // Sleeps at most 50 ms at a time, so 120 ms left gives up to 50, 50 and 20. curl wakes
        // early for network activity, but not for an answer from the tap, which only the next Poll
        // notices.
        int slice = static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), 50));
        curl_multi_poll(impl_->multi, nullptr, 0, slice, nullptr);
    }
}

void WebClient::PollPaced(std::chrono::milliseconds budget) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + budget;
    // Polls at least once, then sleeps until there is network activity or the budget is used up.
    // It returns early when nothing is pending, so the budget is an upper limit and not a fixed
    // delay.
    for (;;) {
        Poll();
        if (PendingCount() == 0) return;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return;
        curl_multi_poll(impl_->multi, nullptr, 0, static_cast<int>(left.count()), nullptr);
    }
}

std::size_t WebClient::PendingCount() const {
    return impl_->transfers.size() + impl_->packed.size();
}

std::uint64_t WebClient::RequestsNumbered() const {
    return impl_->next_seq;
}

void WebClient::SetAnswerTap(WebAnswerTap* tap) {
    // The client stores only the pointer and does not own the tap. It must stay alive until it is
    // replaced or cleared with null, which Start and Poll both test for.
    impl_->tap = tap;
}

WebAnswerTap* WebClient::AnswerTap() const {
    return impl_->tap;
}

std::string WebClient::Escape(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // The unsigned type matters: with a signed char, a byte above 127 would shift to a negative
    // index into the digits. The byte 0xC3 gives "%C3", and a space becomes "%20" instead of "+".
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 0x0F];
        }
    }
    return out;
}

// Takes the pointer by value, so the coroutine itself keeps the request from being dropped as
// unheld. It only watches for the end; something else must keep calling Poll. A null request ends
// it at once.
Routine WebClient::Finished(std::shared_ptr<WebRequest> request) {
    if (!request) co_return;
    auto done = [request] { return request->IsDone(); };  // named: see Routine.h
    co_await WaitUntil(done);
}

}  // namespace platform
