/*
 * Byte-level text helpers with no shared state. Trim comes first in ParseInt and ParseDouble, and
 * ParseSize hands its two halves to ParseInt. The UTF-8 functions find code points by their lead
 * bytes, treating each byte of the form 10xxxxxx as a continuation. IsValidUtf8 alone checks
 * well-formedness; the others take malformed text and still finish.
 */
#include "platform/core/StringUtil.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace platform {

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
        --e;
    return std::string(s.substr(b, e - b));
}

std::string ToLower(std::string_view s) {
    std::string out(s);
    // Bytes of multi-byte UTF-8 characters lie outside A-Z, so they pass through unchanged.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    // The size test must come first: with a longer suffix the subtraction would wrap and substr
    // would throw.
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool Contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

std::vector<std::string> Split(std::string_view s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        // Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty
        // piece.
        size_t pos = s.find(sep, start);
        if (pos == std::string_view::npos) {
            out.emplace_back(s.substr(start));
            return out;
        }
        out.emplace_back(s.substr(start, pos - start));
        start = pos + 1;
    }
}

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to) {
    // An empty `from` matches at every position without advancing `done`, so the loop below would
    // never end.
    if (from.empty()) return s;
    size_t pos = s.find(from);
    if (pos == std::string::npos) return s;
    // Built anew: replacing in place moves the rest of the text at every match, which takes
    // quadratic time on a long text with many matches.
    std::string out;
    out.reserve(s.size());
    // `done` is the end of the last match in the source, so inserted text is not searched again:
    // "aaa" with "aa" to "b" gives "ba".
    size_t done = 0;
    for (; pos != std::string::npos; pos = s.find(from, done)) {
        out.append(s, done, pos - done);
        out.append(to);
        done = pos + from.size();
    }
    out.append(s, done);
    return out;
}

std::optional<int> ParseInt(std::string_view s) {
    std::string t = Trim(s);
    // from_chars accepts a minus sign but no plus.
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    int value = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
    return value;
}

std::optional<double> ParseDouble(std::string_view s) {
    std::string t = Trim(s);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    // strtod sets errno on overflow but never clears it, so an old ERANGE would fail a good
    // number. It also accepts "inf" and "nan"; callers test for those.
    errno = 0;
    double v = std::strtod(t.c_str(), &end);
    if (errno == ERANGE || end != t.c_str() + t.size()) return std::nullopt;
    return v;
}

size_t Utf8Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::optional<std::pair<int, int>> ParseSize(std::string_view s) {
    // ParseInt alone would allow spaces and signs, so the digits are checked first; it still
    // rejects overflow.
    auto side = [](std::string_view digits) -> std::optional<int> {
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        return ParseInt(digits);
    };
    size_t x = s.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    auto w = side(s.substr(0, x)), h = side(s.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return std::pair{*w, *h};
}

bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80           ? 1
                     : (c >> 5) == 0x6  ? 2
                     : (c >> 4) == 0xE  ? 3
                     : (c >> 3) == 0x1E ? 4
                                        : 0;
        if (len == 0 || i + len > s.size()) return false;
        // Keeps the lead byte's payload bits: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        std::uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
            auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Smallest code point that needs each length; C0 80 decodes to 0, below 0x80, and fails as
        // overlong.
        static constexpr std::uint32_t LEAST[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < LEAST[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

std::string Utf8Prefix(std::string_view s, size_t count) {
    size_t i = 0, seen = 0;
    for (; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // Stops at the next lead byte, not as soon as the count is reached, so the last
            // character keeps its continuation bytes.
            if (seen == count) break;
            ++seen;
        }
    }
    return std::string(s.substr(0, i));
}

std::vector<std::string> Utf8Chars(std::string_view s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        size_t j = i + 1;
        while (j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80) ++j;
        out.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace platform
