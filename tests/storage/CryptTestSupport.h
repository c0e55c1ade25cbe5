// Helpers shared by the cipher tests: hex texts, byte views and the test-data folder.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace storage_test {

inline std::vector<std::uint8_t> FromHex(std::string_view hex) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(nibble(hex[i]) * 16 + nibble(hex[i + 1])));
    }
    return out;
}

inline std::string ToHex(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

inline std::vector<std::uint8_t> BytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

// The known-answer vectors kept with the tests (tests/fixtures), so a lone clone tests itself.
inline std::filesystem::path FixtureDir() {
    if (const char* src = std::getenv("ESCAPE_SOURCE_DIR"); src && *src)
        return std::filesystem::path(src) / "tests" / "fixtures";
    return std::filesystem::path(ESCAPE_SOURCE_DIR) / "tests" / "fixtures";
}

}  // namespace storage_test
