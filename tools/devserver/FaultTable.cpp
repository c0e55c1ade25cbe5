/*
 * Keeps at most one fault per endpoint name and hands it out request by request. Validate checks a
 * fault against its mode, Set stores it, and Take looks it up and uses up one of its counted
 * requests. Set does not validate, so a caller has to run Validate first. The map is only touched
 * under the mutex, because requests and control calls may arrive on different threads.
 */
#include "FaultTable.h"

#include <charconv>

namespace devserver {

namespace {
// Accepts a value only if the whole text is a decimal integer that fits an int: "500" passes,
// while "", " 500", "500x" and "+500" do not.
std::optional<int> ToInt(const std::string& s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}
constexpr int kDefaultSlowMillis = 6000;  // longer than the game's 5-second request time-out
constexpr int kMaxSlowMillis = 120000;
constexpr int kDefaultErrorStatus = 500;
}  // namespace

// A value that does not parse falls back to the default, just as an empty one does, so a number
// always comes back.
int Fault::SlowMillis() const {
    if (value.empty()) return kDefaultSlowMillis;
    return ToInt(value).value_or(kDefaultSlowMillis);
}

int Fault::ErrorStatus() const {
    if (value.empty()) return kDefaultErrorStatus;
    return ToInt(value).value_or(kDefaultErrorStatus);
}

const char* ToString(FaultMode mode) {
    switch (mode) {
        case FaultMode::Slow:
            return "slow";
        case FaultMode::Error:
            return "error";
        case FaultMode::Empty:
            return "empty";
        case FaultMode::Malformed:
            return "malformed";
    }
    return "?";
}

std::optional<FaultMode> ParseFaultMode(const std::string& text) {
    if (text == "slow") return FaultMode::Slow;
    if (text == "error") return FaultMode::Error;
    if (text == "empty") return FaultMode::Empty;
    if (text == "malformed") return FaultMode::Malformed;
    return std::nullopt;
}

std::optional<std::string> FaultTable::Validate(const Fault& fault) {
    // An empty value is accepted for every mode and means the mode's default. A Malformed fault
    // takes any text, since its value is the body itself.
    if (fault.remaining < 0) return "times must be 0 (until cleared) or more";
    if (fault.value.empty()) return std::nullopt;
    if (fault.mode == FaultMode::Slow) {
        auto ms = ToInt(fault.value);
        if (!ms || *ms < 0 || *ms > kMaxSlowMillis)
            return "slow takes a delay in milliseconds from 0 to " + std::to_string(kMaxSlowMillis);
    } else if (fault.mode == FaultMode::Error) {
        auto status = ToInt(fault.value);
        if (!status || *status < 400 || *status > 599)
            return "error takes an HTTP status from 400 to 599";
    } else if (fault.mode == FaultMode::Empty) {
        return "empty takes no value";
    }
    return std::nullopt;
}

void FaultTable::Set(const std::string& endpoint, Fault fault) {
    std::lock_guard lock(mutex_);
    // Replaces an earlier fault of the same endpoint whole, its remaining count included.
    faults_[endpoint] = std::move(fault);
}

void FaultTable::Clear(const std::string& endpoint) {
    std::lock_guard lock(mutex_);
    faults_.erase(endpoint);
}

void FaultTable::ClearAll() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::optional<Fault> FaultTable::Take(const std::string& endpoint) {
    std::lock_guard lock(mutex_);
    auto it = faults_.find(endpoint);
    // A fault under "all" has one count for all the endpoints that fall back to it, not one for
    // each.
    if (it == faults_.end()) it = faults_.find("all");
    if (it == faults_.end()) return std::nullopt;
    Fault fault = it->second;
    // The copy above is taken before the count changes, as erase would invalidate the entry. With
    // remaining 2, the first call leaves 1 and the second reaches 0 and erases the fault, yet
    // still returns it. A stored 0 skips the decrement and stays until cleared.
    if (it->second.remaining > 0 && --it->second.remaining == 0) faults_.erase(it);
    return fault;
}

nlohmann::json FaultTable::ToJson() const {
    std::lock_guard lock(mutex_);
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [endpoint, fault] : faults_) {
        out[endpoint] = {
            {"mode", ToString(fault.mode)}, {"value", fault.value}, {"times", fault.remaining}};
    }
    return out;
}

}  // namespace devserver
