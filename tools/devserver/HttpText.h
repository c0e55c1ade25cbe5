// Small text helpers of the development server: the decoding a PHP server applies to query
// strings and form bodies, and escaping for the HTML page it serves.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace devserver {

// Percent-decodes `s`; with `plus_is_space` a '+' becomes a space, as in query strings and
// form bodies (application/x-www-form-urlencoded). A '%' not followed by two hexadecimal digits
// stays as it is.
std::string PercentDecode(std::string_view s, bool plus_is_space);

// "a=1&b=x%2By&c" -> {a: "1", b: "x+y", c: ""}. A key given twice keeps its last value, as PHP's
// $_GET and $_POST do.
std::map<std::string, std::string> ParseQuery(std::string_view query);

// The query part of a request target ("/p?x=1" -> "x=1"; "" without '?').
std::string_view QueryOf(std::string_view target);

std::string HtmlEscape(std::string_view s);

// Copy of `s` without white space at both ends.
std::string TrimCopy(std::string_view s);

}  // namespace devserver
