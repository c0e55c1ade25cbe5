// Answers from the ad settings table and the cached ad configuration: whether ads are switched
// on for this app.
#pragma once

namespace ads {

class AdUtility {
public:
    // The ad configuration's ads switch.
    static bool IsAd();
};

}  // namespace ads
