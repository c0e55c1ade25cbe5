/*
 * Holds stateless helpers for the ad code, so calls need no set order. They cover log lines,
 * colour conversion, text tests and title case, a wrapper that gives failures one exception type,
 * and an encoding guess that tries certain signs first and falls back to scoring byte pairs.
 */
#include "ads/AdExtensions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "ads/AdDebug.h"
#include "ads/AdException.h"

namespace ads {

void AdExtensions::MethodCall(CallSite where) {
    // The place is passed on explicitly; left to its default, it would name this line instead of
    // the caller's.
    MethodCall("", where);
}

void AdExtensions::MethodCall(std::string_view value, CallSite where) {
    std::string file = std::filesystem::path(where.file).filename().string();
    AdDebug::Log(file + ":" + std::string(value) + "(" + std::to_string(where.line) + ")");
}

std::string AdExtensions::ColorToUInt(platform::Color color) {
    auto channel = [](float v) {
        // Clamping comes before the cast because a negative float has no defined unsigned value,
        // and it keeps each channel to two hex digits. 0.5 gives floor(127.5) = 127, written 7F.
        return static_cast<unsigned>(std::clamp(std::floor(v * 255.0f), 0.0f, 255.0f));
    };
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", channel(color.r), channel(color.g),
                  channel(color.b));
    return buf;
}

platform::Color AdExtensions::ColorCodeToColor(std::uint32_t code) {
    return {static_cast<float>((code >> 16) & 0xFF) / 255.0f,
            static_cast<float>((code >> 8) & 0xFF) / 255.0f,
            static_cast<float>(code & 0xFF) / 255.0f, 1.0f};
}

bool AdExtensions::MultipleContains(std::string_view text,
                                    std::initializer_list<std::string_view> str) {
    // An empty list gives false, while an empty string in the list matches every text.
    return std::any_of(str.begin(), str.end(),
                       [&](std::string_view s) { return text.find(s) != std::string_view::npos; });
}

void AdExtensions::ExceptionCheck(const std::function<void()>& action,
                                  const std::function<void()>& finallyaction) {
    // The destructor runs `finallyaction` on normal return and also while the wrapped exception
    // leaves, after the catch block has built it. `finallyaction` must not throw, since an
    // exception escaping a destructor ends the program.
    struct Finally {
        const std::function<void()>& fn;
        ~Finally() {
            if (fn) fn();
        }
    } finally{finallyaction};
    try {
        action();
    } catch (...) {
        throw AdException("Ad Exception", std::current_exception());
    }
}

std::string AdExtensions::ToTitleCase(std::string_view text) {
    auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    std::string out(text);
    size_t i = 0;
    while (i < out.size()) {
        if (!is_letter(out[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        bool all_upper = true;
        // The apostrophe counts as part of the word, so "don't" becomes "Don't" and not "Don'T".
        while (end < out.size() && (is_letter(out[end]) || out[end] == '\'')) {
            if (out[end] >= 'a' && out[end] <= 'z') all_upper = false;
            ++end;
        }
        // One lower-case letter is enough to lose the exemption: "NASA" stays, but "NASA's"
        // becomes "Nasa's".
        if (!all_upper) {
            for (size_t k = i; k < end; ++k) {
                char& c = out[k];
                if (k == i && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
                if (k > i && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            }
        }
        i = end;
    }
    return out;
}

std::optional<int> AdExtensions::GetCode(std::span<const std::uint8_t> b) {
    const size_t len = b.size();
    constexpr std::uint8_t ESC = 0x1B;
    bool binary = false;
    // The scan goes on after a binary byte, because a later zero byte followed by a 7-bit byte
    // still means UTF-16. 41 00 42 00 is decided at its second byte.
    for (size_t i = 0; i < len; ++i) {
        std::uint8_t b1 = b[i];
        if (b1 <= 0x06 || b1 == 0x7F || b1 == 0xFF) {
            binary = true;
            if (b1 == 0x00 && i + 1 < len && b[i + 1] <= 0x7F) return UTF16;
        }
    }
    if (binary) return std::nullopt;
    // Empty input also ends here and counts as ASCII.
    if (std::none_of(b.begin(), b.end(), [](std::uint8_t c) { return c == ESC || c >= 0x80; }))
        return ASCII;

    // ISO-2022-JP announces itself with escape sequences.
    for (size_t i = 0; i + 2 < len; ++i) {
        if (b[i] != ESC) continue;
        std::uint8_t b2 = b[i + 1], b3 = b[i + 2];
        if (b2 == '$' && (b3 == '@' || b3 == 'B')) return ISO2022JP;
        if (b2 == '(' && (b3 == 'B' || b3 == 'J' || b3 == 'I')) return ISO2022JP;
        if (i + 3 < len && b2 == '$' && b3 == '(' && b[i + 3] == 'D') return ISO2022JP;
        if (i + 5 < len && b2 == '&' && b3 == '@' && b[i + 3] == ESC && b[i + 4] == '$' &&
            b[i + 5] == 'B')
            return ISO2022JP;
    }

    auto in = [](std::uint8_t v, std::uint8_t lo, std::uint8_t hi) { return v >= lo && v <= hi; };
    // Each pass adds up the bytes that form valid sequences in one encoding, skipping past each
    // match so no byte counts twice. E3 81 82 scores 2 as Shift_JIS (E3 81), 0 as EUC-JP and 3 as
    // UTF-8, so UTF-8 wins.
    int sjis = 0, euc = 0, utf8 = 0;
    for (size_t i = 0; i + 1 < len; ++i) {
        std::uint8_t b1 = b[i], b2 = b[i + 1];
        if ((in(b1, 0x81, 0x9F) || in(b1, 0xE0, 0xFC)) &&
            (in(b2, 0x40, 0x7E) || in(b2, 0x80, 0xFC))) {
            sjis += 2;
            ++i;
        }
    }
    for (size_t i = 0; i + 1 < len; ++i) {
        std::uint8_t b1 = b[i], b2 = b[i + 1];
        if ((in(b1, 0xA1, 0xFE) && in(b2, 0xA1, 0xFE)) || (b1 == 0x8E && in(b2, 0xA1, 0xDF))) {
            euc += 2;
            ++i;
        } else if (i + 2 < len && b1 == 0x8F && in(b2, 0xA1, 0xFE) && in(b[i + 2], 0xA1, 0xFE)) {
            euc += 3;
            i += 2;
        }
    }
    for (size_t i = 0; i + 1 < len; ++i) {
        std::uint8_t b1 = b[i], b2 = b[i + 1];
        if (in(b1, 0xC0, 0xDF) && in(b2, 0x80, 0xBF)) {
            utf8 += 2;
            ++i;
        } else if (i + 2 < len && in(b1, 0xE0, 0xEF) && in(b2, 0x80, 0xBF) &&
                   in(b[i + 2], 0x80, 0xBF)) {
            utf8 += 3;
            i += 2;
        }
    }
    // A winner must beat both others strictly; ties, including all zeros, fall through to nullopt.
    if (euc > sjis && euc > utf8) return EUCJP;
    if (sjis > euc && sjis > utf8) return SHIFT_JIS;
    if (utf8 > euc && utf8 > sjis) return UTF8;
    return std::nullopt;
}

}  // namespace ads
