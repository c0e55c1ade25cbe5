// Width of a text in UI pixels for a font size. The drawing backend installs the real font's
// metrics; until then (and in tests without fonts) an estimate is used: half the size for
// ASCII characters, the full size for others (CJK glyphs are square).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace platform {

class TextMetrics {
public:
    using Provider = std::function<float(std::string_view utf8, int font_size)>;
    static void SetProvider(Provider provider);
    // Raised by every SetProvider, so what was measured before can be measured again.
    static uint64_t Generation();
    static float Width(std::string_view utf8, int font_size);
    static float Estimate(std::string_view utf8, int font_size);
};

}  // namespace platform
