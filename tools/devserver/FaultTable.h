// Faults the development server is told to show, per endpoint, so that tests reach the failure
// branches of the game's service layer: a slow answer, an HTTP error, an empty or a malformed
// body. A fault holds until it is cleared, or for a given number of requests.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace devserver {

enum class FaultMode { Slow, Error, Empty, Malformed };

struct Fault {
    FaultMode mode = FaultMode::Error;
    // Slow: the delay in milliseconds; Error: the HTTP status; Malformed: the body to send
    // instead of the endpoint's own broken body (empty: the endpoint's).
    std::string value;
    int remaining = 0;  // requests left before the fault clears itself; 0 = until cleared

    int SlowMillis() const;
    int ErrorStatus() const;
};

const char* ToString(FaultMode mode);
std::optional<FaultMode> ParseFaultMode(const std::string& text);

class FaultTable {
public:
    // The endpoint name "all" applies to every endpoint that has no fault of its own.
    void Set(const std::string& endpoint, Fault fault);
    void Clear(const std::string& endpoint);
    void ClearAll();
    // The fault for one request to `endpoint`, counting it against a limited fault.
    std::optional<Fault> Take(const std::string& endpoint);
    nlohmann::json ToJson() const;

    // Checks a fault's value for its mode; an error text for a bad one.
    static std::optional<std::string> Validate(const Fault& fault);

private:
    mutable std::mutex mutex_;
    std::map<std::string, Fault> faults_;
};

}  // namespace devserver
