/*
 * Decodes form and query text into maps and provides the trimming and HTML escaping used around
 * it. ParseQuery splits the raw text first and decodes the pieces afterwards, so an encoded '&' or
 * '=' stays part of its value. The functions share no state, and malformed input is kept or
 * skipped, not reported.
 */
#include "HttpText.h"

namespace devserver {

namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::string PercentDecode(std::string_view s, bool plus_is_space) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // Both digits must lie inside the text; a '%' too near the end is copied as it is.
        if (c == '%' && i + 2 < s.size()) {
            int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // "%2B" gives 2 * 16 + 11 = 43, a '+'. The `continue` keeps this decoded '+' from
                // being turned into a space below.
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += (c == '+' && plus_is_space) ? ' ' : c;
    }
    return out;
}

std::map<std::string, std::string> ParseQuery(std::string_view query) {
    std::map<std::string, std::string> out;
    size_t pos = 0;
    // `<=` is fine here: a trailing '&' leaves pos at the end, which yields one empty pair that is
    // skipped. The step to end + 1 then passes the size and ends the loop.
    while (pos <= query.size()) {
        size_t end = query.find('&', pos);
        if (end == std::string_view::npos) end = query.size();
        std::string_view pair = query.substr(pos, end - pos);
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            // Without '=' eq is npos, so the whole pair is the key and its value is empty. Only
            // the first '=' splits: "a=b=c" gives a the value "b=c".
            std::string key = PercentDecode(pair.substr(0, eq), true);
            std::string value = eq == std::string_view::npos
                                    ? std::string()
                                    : PercentDecode(pair.substr(eq + 1), true);
            if (!key.empty()) out[key] = value;
        }
        pos = end + 1;
    }
    return out;
}

std::string_view QueryOf(std::string_view target) {
    size_t q = target.find('?');
    return q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
}

std::string HtmlEscape(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string TrimCopy(std::string_view s) {
    const char* ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    // Text made of white space alone has no first character to keep, so the result is empty.
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(ws);
    return std::string(s.substr(b, e - b + 1));
}

}  // namespace devserver
