// Answers from the ad settings table (ActData): whether ads are switched on for this app, the
// in-house ad rate, and whether the device counts as Japanese for ads.
#pragma once

#include <cstdint>

namespace ads {

class AdUtility {
public:
    // The row "adenable" equals "adon".
    static bool IsAd();
    // The row "actadrate" as an integer (0 when absent or not a number).
    static std::int32_t ActAdRate();
    // The system language is Japanese, or the row "worldisad" equals "off".
    static bool IsJapan();
};

}  // namespace ads
