// The MD5 digest (RFC 1321), for the few identifiers whose wire format is built from one. Not a
// security primitive: nothing here protects a secret.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class Md5 {
public:
    static std::array<std::uint8_t, 16> Digest(std::string_view bytes);
    // The digest as 32 lower-case hexadecimal digits without separators.
    static std::string Hex(std::string_view bytes);

    Md5() = delete;
};

}  // namespace platform
