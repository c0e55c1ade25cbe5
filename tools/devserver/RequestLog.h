// Every request the development server answers, as JSON records: kept in memory for the control
// endpoint GET /_dev/requests, and appended as one JSON line each to the record file.
#pragma once

#include <cstdint>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace devserver {

class RequestLog {
public:
    // `record_path` empty: memory only. The file is opened for appending; a failure to open it
    // is reported by IsFileOpen().
    explicit RequestLog(const std::string& record_path);

    bool IsFileOpen() const { return !path_.empty() && file_.is_open(); }

    // Numbers the record ("seq", from 1, never reused in a run), keeps it and appends it to the
    // file. Returns the number.
    std::uint64_t Add(nlohmann::json record);
    // The records kept in memory with seq > `since`, oldest first; `endpoint` empty: all.
    nlohmann::json Snapshot(const std::string& endpoint, std::uint64_t since) const;
    // Forgets the records in memory (the file keeps them).
    void Clear();

    // Records kept in memory at most; older ones are dropped first.
    static constexpr size_t kMaxKept = 10000;

private:
    std::string path_;
    mutable std::mutex mutex_;
    std::ofstream file_;
    std::deque<nlohmann::json> records_;
    std::uint64_t next_seq_ = 1;
};

// Text form of a JSON value for the log and the record file: invalid UTF-8 (a malformed request)
// is replaced rather than thrown.
std::string DumpJson(const nlohmann::json& value, int indent = -1);

}  // namespace devserver
