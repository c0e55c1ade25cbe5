/*
 * Answers ad questions from the settings table, asking it anew on each call.
 */
#include "ads/AdUtility.h"

#include "ads/ActData.h"
#include "platform/services/DeviceInfo.h"

namespace ads {

bool AdUtility::IsAd() {
    return ActData::GetString("adenable") == "adon";
}

std::int32_t AdUtility::ActAdRate() {
    return ActData::GetInt("actadrate");
}

bool AdUtility::IsJapan() {
    // "off" makes a device count as Japanese whatever its language.
    return platform::DeviceInfo::IsJapanese() || ActData::GetString("worldisad") == "off";
}

}  // namespace ads
