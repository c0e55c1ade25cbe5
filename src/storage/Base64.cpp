/*
 * Turns bytes into Base64 text and back, working in groups of three bytes and four characters
 * through a 24-bit value. Encode reads the alphabet by index, while Decode uses the inverse table,
 * built from the same alphabet at compile time so that the two cannot disagree. Decode gives up at
 * the first fault and returns no partial result.
 */
#include "storage/Base64.h"

#include <array>

namespace storage {

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t INVALID = -1;

// Stops at 64 so that the literal's closing NUL stays INVALID, as '=' does; 256 entries give every
// byte value a slot.
constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    for (auto& v : table) v = INVALID;
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(ALPHABET[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr std::array<std::int8_t, 256> DECODE = MakeDecodeTable();

}  // namespace

std::string Base64::Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The first byte lands in the top bits: "Man" is 0x4D616E, which splits into 19, 22, 5 and
        // 46, or "TWFu".
        const std::uint32_t v =
            (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += ALPHABET[(v >> 18) & 63];
        out += ALPHABET[(v >> 12) & 63];
        out += ALPHABET[(v >> 6) & 63];
        out += ALPHABET[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        // Eight bits need two characters, the second filled up with four zero bits: "M" gives 19
        // and 16, or "TQ==".
        const std::uint32_t v = std::uint32_t{bytes[i]} << 16;
        out += ALPHABET[(v >> 18) & 63];
        out += ALPHABET[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t v =
            (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
        out += ALPHABET[(v >> 18) & 63];
        out += ALPHABET[(v >> 12) & 63];
        out += ALPHABET[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> Base64::Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') {
        padding = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    }
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const std::size_t pad_here = last ? padding : 0;
        std::uint32_t v = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            std::int8_t d = 0;
            if (j < 4 - pad_here) {
                // The cast keeps bytes above 127 from becoming negative indexes.
                d = DECODE[static_cast<unsigned char>(text[i + j])];
                if (d == INVALID) return std::nullopt;  // includes a stray '='
            }
            v = (v << 6) | static_cast<std::uint32_t>(d);
        }
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (pad_here == 2) {
            // "TQ==" leaves 0x4D0000 and passes; "TR==" leaves 0x4D1000, so it is refused rather
            // than read as the same byte.
            if ((v & 0xffff) != 0) return std::nullopt;  // non-zero bits that Encode never sets
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (pad_here == 1) {
            if ((v & 0xff) != 0) return std::nullopt;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

}  // namespace storage
