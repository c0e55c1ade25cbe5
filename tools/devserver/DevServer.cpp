/*
 * Serves a table of endpoints over HTTP and, unless its port is disabled, HTTPS. Both servers
 * share one set of faults, content overrides and logs. Bind must succeed before Start, which gives
 * each server a thread; Stop wakes delayed answers and joins the threads. A request outside /_dev/
 * goes through Serve, which takes a fault if the endpoint has one, builds the answer, records it,
 * and only then waits and replies. Requests under /_dev/ read or change the shared state and leave
 * no record.
 */
#include "DevServer.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "HttpText.h"

namespace devserver {

using nlohmann::json;

namespace {

// Headers a test may want to check (the app's clients set some of them).
constexpr const char* kHeadersOfInterest[] = {
    "Host",   "User-Agent", "Content-Type",    "Content-Length",
    "Accept", "Accepted",   "Accept-Language", "Referer",
};
// Limits only the copy of a body in the record; body_size still gives the full length.
constexpr size_t kMaxBodyKept = 4096;
// 1 << 20 is 1,048,576 bytes. httplib turns away a longer body before a handler sees it, so such a
// request is not recorded.
constexpr size_t kMaxPayload = 1 << 20;

std::string NowIso() {
    using namespace std::chrono;
    auto now = system_clock::now();
    // strftime knows no milliseconds, so they are taken from the same moment and added by hand: 42
    // ms past the second gives ".042Z".
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    // gmtime_r fills a local tm. Plain gmtime shares one buffer, which handler threads running at
    // once would overwrite.
    gmtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms));
    return out;
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

std::map<std::string, std::string> FormOf(const httplib::Request& req) {
    std::string type = req.get_header_value("Content-Type");
    // Only the start is compared, because the header may go on with a charset.
    if (StartsWith(type, "application/x-www-form-urlencoded")) return ParseQuery(req.body);
    std::map<std::string, std::string> form;
    // httplib has already split a multipart body into parts. If a field name comes twice, the last
    // part wins; a request of any other type leaves the form empty.
    for (const auto& [name, part] : req.files) form[name] = part.content;
    return form;
}

bool IsForm(const httplib::Request& req) {
    std::string type = req.get_header_value("Content-Type");
    return StartsWith(type, "application/x-www-form-urlencoded") ||
           StartsWith(type, "multipart/form-data");
}

void SetJson(httplib::Response& res, const json& body, int status = 200) {
    res.status = status;
    res.set_content(DumpJson(body, 1) + "\n", "application/json; charset=utf-8");
}

void BadRequest(httplib::Response& res, const std::string& message) {
    SetJson(res, {{"ok", false}, {"error", message}}, 400);
}

// Only REUSEADDR: httplib's default REUSEPORT would let a second server share a taken port.
void ListenerSocketOptions(socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

}  // namespace

bool IsLoopbackAddress(const std::string& address) {
    std::string a = address;
    // On a socket that takes both IP versions, an IPv4 client shows up with this 7-character
    // prefix. Without the cut it would reach the IPv6 test and not count as loopback.
    if (StartsWith(a, "::ffff:")) a = a.substr(7);
    in_addr v4{};
    // ntohl puts the first part of the address in the top byte, so the whole 127 block counts:
    // 0x7F000005 >> 24 is 127.
    if (inet_pton(AF_INET, a.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, a.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    // Text that is no address at all counts as not loopback, so the control endpoints refuse it.
    return false;
}

// The other members read options_, not the parameter, which has been moved from. options_ must
// therefore stay declared before them in the class, since that order decides which is built first.
DevServer::DevServer(ServerOptions options)
    : options_(std::move(options)),
      content_(options_.content_dir),
      log_(options_.record_file),
      answers_(options_.answers_file) {}

DevServer::~DevServer() {
    // A std::thread destroyed while still joinable ends the program, so the threads are joined
    // here even if nobody called Stop.
    Stop();
}

bool DevServer::Bind(std::string& error) {
    // The constructor has no way to return an error, so a log file that did not open is reported
    // here, before any port is taken.
    if (!options_.record_file.empty() && !log_.IsFileOpen()) {
        error = "cannot open the record file " + options_.record_file;
        return false;
    }
    if (!options_.answers_file.empty() && !answers_.IsFileOpen()) {
        error = "cannot open the answers file " + options_.answers_file;
        return false;
    }
    auto bind = [&](httplib::Server& server, int port, const char* what) -> int {
        server.set_socket_options(ListenerSocketOptions);
        server.set_payload_max_length(kMaxPayload);
        // Port 0 lets the system choose and returns its choice; a fixed port comes back as itself,
        // or as -1 if it cannot be bound. Callers therefore test for <= 0.
        int bound = port == 0 ? server.bind_to_any_port(options_.host)
                              : (server.bind_to_port(options_.host, port) ? port : -1);
        if (bound <= 0) {
            error = std::string("cannot listen for ") + what + " on " + options_.host + ":" +
                    std::to_string(port) + " (in use, or not an address of this machine)";
        }
        return bound;
    };
    // The routes go in before Start lets the server accept, so no request meets a half-filled
    // route table.
    Install(http_, "http");
    http_port_ = bind(http_, options_.http_port, "http");
    if (http_port_ <= 0) return false;
    if (options_.https_port != ServerOptions::kDisabled) {
        https_ = std::make_unique<httplib::SSLServer>(options_.cert_file.c_str(),
                                                      options_.key_file.c_str());
        if (!https_->is_valid()) {
            error = "cannot load the certificate " + options_.cert_file + " with the key " +
                    options_.key_file + " (make them with scripts/make-dev-cert.sh)";
            return false;
        }
        Install(*https_, "https");
        https_port_ = bind(*https_, options_.https_port, "https");
        if (https_port_ <= 0) return false;
    }
    return true;
}

void DevServer::Start() {
    http_thread_ = std::thread([this] {
        // listen_after_bind blocks for as long as the server runs. A false result counts as a
        // failure only if Stop was not called.
        if (!http_.listen_after_bind() && !stopping_) failed_ = true;
    });
    if (https_) {
        https_thread_ = std::thread([this] {
            if (!https_->listen_after_bind() && !stopping_) failed_ = true;
        });
    }
}

void DevServer::Stop() {
    {
        // The flag is set under the mutex that SlowWait holds while it checks it. Otherwise a
        // waiter could check, miss the notify and then sleep for its full delay.
        std::lock_guard lock(stop_mutex_);
        stopping_ = true;
    }
    // The waiters are woken before the joins, because a server thread ends only after its handlers
    // do, and a slow answer would hold up the join.
    stop_cv_.notify_all();
    http_.stop();
    if (https_) https_->stop();
    // The joinable checks allow Stop without Start, and a second Stop from the destructor.
    if (http_thread_.joinable()) http_thread_.join();
    if (https_thread_.joinable()) https_thread_.join();
}

void DevServer::SlowWait(int millis) {
    std::unique_lock lock(stop_mutex_);
    // The predicate ends the wait at once if the server is already stopping, and goes back to
    // sleep after a wake-up without cause.
    stop_cv_.wait_for(lock, std::chrono::milliseconds(millis), [this] { return stopping_.load(); });
}

void DevServer::Install(httplib::Server& server, const char* scheme) {
    // httplib takes the first route that matches, in the order of registration. Control comes
    // first and the catch-all last; a catch-all placed earlier would swallow every request.
    InstallControl(server);
    for (const auto& endpoint : Endpoints()) {
        // The handler keeps a pointer to the table entry long after this loop, so Endpoints() has
        // to return a table that outlives the servers.
        auto handler = [this, e = &endpoint, scheme](const httplib::Request& req,
                                                     httplib::Response& res) {
            Serve(e, scheme, req, res);
        };
        server.Get(endpoint.pattern, handler);
        server.Post(endpoint.pattern, handler);
    }
    // Anything else is recorded too: a wrong address is what a test wants to see.
    auto unknown = [this, scheme](const httplib::Request& req, httplib::Response& res) {
        // A mistyped control path gets its own 404 and stays out of the request log.
        if (StartsWith(req.path, "/_dev/")) {
            res.status = 404;
            res.set_content("no such control endpoint; GET /_dev/endpoints lists them\n",
                            "text/plain; charset=utf-8");
            return;
        }
        Serve(nullptr, scheme, req, res);
    };
    server.Get(".*", unknown);
    server.Post(".*", unknown);
}

void DevServer::Serve(const Endpoint* endpoint, const char* scheme, const httplib::Request& req,
                      httplib::Response& res) {
    EndpointRequest request{{}, ParseQuery(QueryOf(req.target)), FormOf(req), content_};
    // matches[0] is the whole path, so the pattern's groups start at 1.
    for (size_t i = 1; i < req.matches.size(); ++i) request.captures.push_back(req.matches[i]);

    std::optional<Fault> fault;
    Answer answer;
    if (endpoint) {
        // The fault is taken once and kept, so that the answer, the record and the delay all
        // follow the same one.
        fault = faults_.Take(endpoint->name);
        // A slow fault still gives the normal answer; only the wait at the end differs.
        if (!fault || fault->mode == FaultMode::Slow) {
            answer = endpoint->answer(request);
        } else if (fault->mode == FaultMode::Error) {
            int status = fault->ErrorStatus();
            answer = {status, "text/plain; charset=utf-8",
                      "devserver: fault error " + std::to_string(status) + "\n"};
        } else if (fault->mode == FaultMode::Empty) {
            // Status and content type stay those of a success, so the client sees a good reply
            // with nothing in it.
            answer = {200, endpoint->content_type, ""};
        } else {
            // A value given with the fault replaces the endpoint's own malformed text.
            answer = {200, endpoint->content_type,
                      fault->value.empty() ? std::string(endpoint->malformed_body) : fault->value};
        }
    } else {
        answer = {404, "text/plain; charset=utf-8",
                  "devserver: not an endpoint of the maker's "
                  "servers (GET /_dev/endpoints lists them)\n"};
    }

    json record = {
        {"time", NowIso()},
        {"scheme", scheme},
        {"method", req.method},
        {"path", req.path},
        {"target", req.target},
        {"endpoint", endpoint ? endpoint->name : "unknown"},
        {"query", request.query},
        {"form", request.form},
        {"remote_addr", req.remote_addr},
        {"remote_port", req.remote_port},
        {"body_size", req.body.size()},
        {"status", answer.status},
        {"fault", fault ? json(ToString(fault->mode)) : json(nullptr)},
    };
    if (endpoint && std::string(endpoint->name) == "init" && !request.captures.empty())
        record["appname"] = request.captures[0];
    if (endpoint && std::string(endpoint->name) == "json" && !request.captures.empty())
        record["file"] = request.captures[0];
    json headers = json::object();
    for (const char* h : kHeadersOfInterest)
        if (req.has_header(h)) headers[h] = req.get_header_value(h);
    record["headers"] = headers;
    // Form bodies are already in the record as decoded fields. Others are cut: of 5000 bytes, 4096
    // are kept while body_size says 5000.
    if (!IsForm(req) && !req.body.empty()) record["body"] = req.body.substr(0, kMaxBodyKept);
    if (fault && fault->mode == FaultMode::Slow) record["delay_ms"] = fault->SlowMillis();
    // The record is added before the slow wait, so a test can see a delayed request while its
    // client is still waiting. The number returned links the answers log to this record.
    std::uint64_t seq = log_.Add(record);
    // The recorder of the questionnaire's answers: what arrived, decoded, when it was taken.
    if (endpoint && std::string(endpoint->name) == "answer" && answer.status == 200 &&
        (!fault || fault->mode == FaultMode::Slow))
        answers_.Add({{"time", record["time"]},
                      {"endpoint", "answer"},
                      {"request", seq},
                      {"answer", request.Param("answer")}});

    if (!options_.quiet) {
        // Handlers of both servers print here, and the lock keeps each request's line whole.
        std::lock_guard lock(out_mutex_);
        std::cout << record["time"].get<std::string>() << " #" << seq << " " << scheme << " "
                  << req.method << " " << req.target << " -> " << answer.status << " ["
                  << record["endpoint"].get<std::string>() << "]";
        if (fault) std::cout << " fault " << ToString(fault->mode);
        std::cout << std::endl;
    }

    // No lock on the output or the logs is held during the wait, so other requests go on.
    if (fault && fault->mode == FaultMode::Slow) SlowWait(fault->SlowMillis());
    res.status = answer.status;
    res.set_content(answer.body, answer.content_type.c_str());
}

void DevServer::InstallControl(httplib::Server& server) {
    // Control is for this machine only, also when the endpoints are open to others.
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        // This runs before routing, so one check covers every path under the prefix, including
        // control routes added later.
        if (StartsWith(req.path, "/_dev/") && !IsLoopbackAddress(req.remote_addr)) {
            res.status = 403;
            res.set_content("control endpoints answer loopback clients only\n", "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    server.Get("/_dev/ping", [this](const httplib::Request&, httplib::Response& res) {
        // These are the bound ports, so a caller that asked for port 0 learns the real number
        // here.
        SetJson(res, {{"ok", true},
                      {"http", http_port_},
                      {"https", https_port_},
                      {"pid", static_cast<int>(getpid())},
                      {"content", content_.Root().string()}});
    });

    server.Get("/_dev/endpoints", [](const httplib::Request&, httplib::Response& res) {
        json list = json::array();
        for (const auto& e : Endpoints()) {
            list.push_back({{"name", e.name},
                            {"pattern", e.pattern},
                            {"methods", e.methods},
                            {"summary", e.summary}});
        }
        SetJson(res, list);
    });

    server.Get("/_dev/requests", [this](const httplib::Request& req, httplib::Response& res) {
        std::uint64_t since = 0;
        if (req.has_param("since")) {
            try {
                // stoull throws both for text without a number and for one too large for 64 bits;
                // either becomes a 400.
                since = std::stoull(req.get_param_value("since"));
            } catch (const std::exception&) {
                return BadRequest(res, "since takes a record number");
            }
        }
        SetJson(res, log_.Snapshot(req.get_param_value("endpoint"), since));
    });

    server.Get("/_dev/answers", [this](const httplib::Request& req, httplib::Response& res) {
        std::uint64_t since = 0;
        if (req.has_param("since")) {
            try {
                since = std::stoull(req.get_param_value("since"));
            } catch (const std::exception&) {
                return BadRequest(res, "since takes a record number");
            }
        }
        SetJson(res, answers_.Snapshot("", since));
    });

    server.Get("/_dev/faults", [this](const httplib::Request&, httplib::Response& res) {
        SetJson(res, faults_.ToJson());
    });

    server.Post("/_dev/fault", [this](const httplib::Request& req, httplib::Response& res) {
        std::string endpoint = req.get_param_value("endpoint");
        std::string mode = req.get_param_value("mode");
        // "all" is accepted although it is no endpoint's name.
        if (endpoint != "all" && !FindEndpoint(endpoint))
            return BadRequest(res,
                              "unknown endpoint '" + endpoint + "' (see /_dev/endpoints, or all)");
        // "none" removes a fault and is not a fault mode itself, so it is handled before the mode
        // is parsed.
        if (mode == "none") {
            faults_.Clear(endpoint);
            return SetJson(res, {{"ok", true}, {"faults", faults_.ToJson()}});
        }
        auto parsed = ParseFaultMode(mode);
        if (!parsed) return BadRequest(res, "mode is one of slow, error, empty, malformed, none");
        Fault fault{*parsed, req.get_param_value("value"), 0};
        if (req.has_param("times")) {
            try {
                fault.remaining = std::stoi(req.get_param_value("times"));
            } catch (const std::exception&) {
                return BadRequest(res, "times takes a number of requests");
            }
        }
        // The check comes before Set, so a refused fault leaves the table as it was.
        if (auto problem = FaultTable::Validate(fault)) return BadRequest(res, *problem);
        faults_.Set(endpoint, fault);
        SetJson(res, {{"ok", true}, {"faults", faults_.ToJson()}});
    });

    server.Post("/_dev/init", [this](const httplib::Request& req, httplib::Response& res) {
        // Without exceptions, broken JSON gives a discarded value, which is not an object. The one
        // test below therefore refuses both bad syntax and valid JSON of another kind, such as a
        // list.
        json record = json::parse(req.body, nullptr, /*allow_exceptions=*/false);
        if (!record.is_object()) return BadRequest(res, "the body must be a JSON object");
        // The text is stored as posted, not written anew from the parsed record, so its spacing
        // and key order stay.
        content_.Override("init.json", req.body);
        SetJson(res, {{"ok", true}, {"init", record}});
    });

    server.Post("/_dev/content", [this](const httplib::Request& req, httplib::Response& res) {
        std::string name = req.get_param_value("name");
        // Override checks the name itself, and the body is taken as it is, valid JSON or not.
        if (!content_.Override(name, req.body))
            return BadRequest(res, "name is a relative file name inside the content folder");
        SetJson(res, {{"ok", true}, {"name", name}, {"size", req.body.size()}});
    });

    // State that a new control endpoint can change has to be cleared here too, or it carries over
    // from one test to the next.
    server.Post("/_dev/reset", [this](const httplib::Request&, httplib::Response& res) {
        log_.Clear();
        answers_.Clear();
        faults_.ClearAll();
        content_.Reset();
        SetJson(res, {{"ok", true}});
    });
}

}  // namespace devserver
