/*
 * Backs the typed access to one static table of std::any values shared by all callers. SetInt
 * shifts a number by INT_MASK before storing it and GetInt shifts it back, so the two must be used
 * as a pair. The getters with a fallback store it first, then read it like any other entry.
 */
#include "net/Session.h"

#include <charconv>

#include "platform/core/Log.h"

namespace net {

namespace {

// Keeps the low 32 bits, so a sum that overflows is undone by the subtraction: 0x7FFFFFFF +
// 0x5E3A91C7 is held as 0xDE3A91C6, and GetInt gets 0x7FFFFFFF back.
std::int32_t Wrap(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

template <class F>
std::string FloatText(F v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

void Session::SetInt(const std::string& key, std::int32_t value) {
    Set(key, Wrap(static_cast<std::int64_t>(value) + INT_MASK));
}

std::int32_t Session::GetInt(const std::string& key) {
    return Wrap(static_cast<std::int64_t>(Get<std::int32_t>(key)) - INT_MASK);
}

std::int32_t Session::GetInt(const std::string& key, std::int32_t value) {
    // A stored 0 counts as present, and a later call with another fallback still returns the first
    // one.
    if (!HasKey(key)) SetInt(key, value);
    return GetInt(key);
}

float Session::GetFloat(const std::string& key, float value) {
    if (!HasKey(key)) SetFloat(key, value);
    return GetFloat(key);
}

std::string Session::GetString(const std::string& key, std::string value) {
    if (!HasKey(key)) SetString(key, std::move(value));
    return GetString(key);
}

bool Session::GetBoolean(const std::string& key, bool value) {
    if (!HasKey(key)) SetBoolean(key, value);
    return GetBoolean(key);
}

std::string Session::TextOf(const std::any& value) {
    if (!value.has_value()) return "";
    // The pointer form of any_cast yields null on a type mismatch instead of throwing.
    if (auto* s = std::any_cast<std::string>(&value)) return *s;
    if (auto* i = std::any_cast<std::int32_t>(&value)) return std::to_string(*i);
    if (auto* l = std::any_cast<std::int64_t>(&value)) return std::to_string(*l);
    if (auto* f = std::any_cast<float>(&value)) return FloatText(*f);
    if (auto* g = std::any_cast<double>(&value)) return FloatText(*g);
    if (auto* b = std::any_cast<bool>(&value)) return *b ? "true" : "false";
    return std::string("(") + value.type().name() + ")";
}

void Session::ShowTable() {
    std::string text = "ShowTable Session\n";
    // Integers from SetInt print as held, with the offset still added.
    for (const auto& [key, value] : d) text += key + " -> " + TextOf(value) + "\n";
    platform::Log::Info(text);
}

}  // namespace net
