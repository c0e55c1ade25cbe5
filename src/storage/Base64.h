// Base64 of RFC 4648 section 4: the standard alphabet (A-Z, a-z, 0-9, '+', '/'), '=' padding,
// no line breaks. Part of the install cookie's wire format, so both directions are
// exact: Encode always pads, and Decode accepts only the one text Encode makes for its bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace storage {

class Base64 {
public:
    static std::string Encode(std::span<const std::uint8_t> bytes);
    // nullopt unless `text` is canonical Base64: a length that is a multiple of 4, only the
    // alphabet's characters, '=' only as one or two final padding characters, and zero in the
    // unused bits before the padding. No white space or line breaks are accepted.
    static std::optional<std::vector<std::uint8_t>> Decode(std::string_view text);
};

}  // namespace storage
