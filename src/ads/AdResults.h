// The result enumerations of the ad facade, with their names as the game logs them (the member
// is spelled SUCESS, as the game spells it).
#pragma once

namespace ads {

enum class BANNER_RESULT { SUCESS = 0, STOP = 1, FAILED = 2 };
enum class RECT_BANNER_RESULT { SUCESS = 0, STOP = 1, FAILED = 2 };
enum class REWARD_RESULT { SUCESS = 0, STOP = 1, FAILED = 2 };
enum class REWARD_PLAY_STAT { PLAYING = 0, STOP = 1 };
enum class REWARD_CLOSE_RESULT { CLOSE = 0, FAILED = 1 };
enum class INTERSTITIAL_RESULT { CLOSE = 0, FAILED = 1 };

inline const char* ResultName(REWARD_RESULT r) {
    switch (r) {
        case REWARD_RESULT::SUCESS:
            return "SUCESS";
        case REWARD_RESULT::STOP:
            return "STOP";
        case REWARD_RESULT::FAILED:
            return "FAILED";
    }
    return "";
}

inline const char* ResultName(INTERSTITIAL_RESULT r) {
    return r == INTERSTITIAL_RESULT::CLOSE ? "CLOSE" : "FAILED";
}

}  // namespace ads
