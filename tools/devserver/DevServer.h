// escape-devserver: the maker's servers on one machine. One http and one https listener answer
// every endpoint of the endpoint table (Endpoints.h) from the content folder, record every
// request (RequestLog.h) and show the faults they are told to (FaultTable.h). Control endpoints
// under /_dev/, answered to loopback clients only, let tests drive it:
//
//   GET  /_dev/ping                      {"ok":true,"http":PORT,"https":PORT,"pid":PID}
//   GET  /_dev/endpoints                 the endpoint table
//   GET  /_dev/requests[?endpoint=E][&since=SEQ]   the recorded requests, oldest first
//   GET  /_dev/answers[?since=SEQ]       the questionnaire answers taken, decoded, oldest first
//   POST /_dev/fault?endpoint=E&mode=slow|error|empty|malformed|none[&value=V][&times=N]
//   GET  /_dev/faults                    the faults in force
//   POST /_dev/init                      body: a JSON object, the new init record
//   POST /_dev/content?name=FILE         body: replaces a content file in memory
//   POST /_dev/reset                     forgets records, faults and replaced content
#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ContentStore.h"
#include "Endpoints.h"
#include "FaultTable.h"
#include "RequestLog.h"

namespace devserver {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int http_port = 8931;   // 0: any free port
    int https_port = 8932;  // 0: any free port, kDisabled: no https listener
    std::string cert_file, key_file;
    std::filesystem::path content_dir;
    std::string record_file;   // empty: records in memory only
    std::string answers_file;  // empty: questionnaire answers in memory only
    bool quiet = false;        // no line per request on stdout

    static constexpr int kDisabled = -1;
};

class DevServer {
public:
    explicit DevServer(ServerOptions options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds the listeners (they queue connections from then on); false with `error` set when a
    // port is taken, the certificate does not load or the record file cannot be opened.
    bool Bind(std::string& error);
    // Serves on background threads until Stop().
    void Start();
    // Stops listening, ends slow answers early and waits for the threads.
    void Stop();
    // A listener ended without Stop() being asked.
    bool Failed() const { return failed_; }

    int HttpPort() const { return http_port_; }
    int HttpsPort() const { return https_port_; }  // 0 when https is off

private:
    void Install(httplib::Server& server, const char* scheme);
    void InstallControl(httplib::Server& server);
    void Serve(const Endpoint* endpoint, const char* scheme, const httplib::Request& req,
               httplib::Response& res);
    // Waits `millis` unless the server stops first.
    void SlowWait(int millis);

    ServerOptions options_;
    ContentStore content_;
    FaultTable faults_;
    RequestLog log_;
    RequestLog answers_;  // the answer endpoint's texts as the game's players wrote them
    std::mutex out_mutex_;

    httplib::Server http_;
    std::unique_ptr<httplib::SSLServer> https_;
    int http_port_ = 0, https_port_ = 0;
    std::thread http_thread_, https_thread_;
    std::atomic<bool> failed_{false};

    std::mutex stop_mutex_;  // with stop_cv_: wakes the slow answers
    std::condition_variable stop_cv_;
    std::atomic<bool> stopping_{false};
};

// 127.0.0.0/8, ::1 and their IPv4-mapped form.
bool IsLoopbackAddress(const std::string& address);

}  // namespace devserver
