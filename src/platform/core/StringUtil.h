// Small text helpers shared by every layer (UTF-8 throughout).
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

std::string Trim(std::string_view s);
std::string ToLower(std::string_view s);
bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);
bool Contains(std::string_view s, std::string_view part);
std::vector<std::string> Split(std::string_view s, char sep);
std::string ReplaceAll(std::string s, std::string_view from, std::string_view to);
// Whole-text parses: leading/trailing spaces allowed, anything else makes them fail.
std::optional<int> ParseInt(std::string_view s);
std::optional<double> ParseDouble(std::string_view s);
// The whole text as a number of type T and nothing else: no spaces, no '+' (the strict form of
// files the game writes itself).
template <class T>
std::optional<T> ParseExact(std::string_view s) {
    T v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}
// "WIDTHxHEIGHT" in decimal digits only (no signs, spaces or exponents); the caller checks the
// range it allows.
std::optional<std::pair<int, int>> ParseSize(std::string_view s);
// Number of code points of a UTF-8 text, and the first `count` code points of it.
size_t Utf8Length(std::string_view s);
std::string Utf8Prefix(std::string_view s, size_t count);
// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no surrogates,
// nothing past U+10FFFF.
bool IsValidUtf8(std::string_view s);
// Splits a UTF-8 text into its code points (each as its bytes).
std::vector<std::string> Utf8Chars(std::string_view s);

}  // namespace platform
