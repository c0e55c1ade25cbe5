/*
 * Numbers records and keeps them in a bounded queue, with an optional copy of each in a file; one
 * mutex guards the number, the file and the queue.
 */
#include "RequestLog.h"

namespace devserver {

std::string DumpJson(const nlohmann::json& value, int indent) {
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

RequestLog::RequestLog(const std::string& record_path) : path_(record_path) {
    if (!path_.empty()) file_.open(path_, std::ios::out | std::ios::app | std::ios::binary);
}

std::uint64_t RequestLog::Add(nlohmann::json record) {
    std::lock_guard lock(mutex_);
    // Number, file line and queue entry are made under one lock, so both file and queue stay in
    // seq order.
    std::uint64_t seq = next_seq_++;
    record["seq"] = seq;
    if (file_.is_open()) {
        file_ << DumpJson(record) << '\n';
        // Flushed per record, so another process can read the line at once.
        file_.flush();
    }
    records_.push_back(std::move(record));
    while (records_.size() > kMaxKept) records_.pop_front();
    return seq;
}

nlohmann::json RequestLog::Snapshot(const std::string& endpoint, std::uint64_t since) const {
    std::lock_guard lock(mutex_);
    nlohmann::json out = nlohmann::json::array();
    for (const auto& r : records_) {
        if (r.value("seq", std::uint64_t{0}) <= since) continue;
        if (!endpoint.empty() && r.value("endpoint", std::string()) != endpoint) continue;
        out.push_back(r);
    }
    return out;
}

void RequestLog::Clear() {
    std::lock_guard lock(mutex_);
    // next_seq_ is left alone, so a `since` value a client holds from before stays usable.
    records_.clear();
}

}  // namespace devserver
