/*
 * Holds one process-wide set of display and device values and two lookup tables. Each accessor
 * goes through S(), which runs Initialize on first use; that stores the display defaults through
 * GetDispInfo and then loads the values from Prefs. The setters and GetAndroidRatio change only
 * the copy in memory, so their values are lost at the next Initialize.
 */
#include "net/DeviceInfo.h"

#include <utility>

#include "storage/PrefKeys.h"
#include "storage/Prefs.h"

namespace net {

using storage::PrefKeys;
using storage::Prefs;

namespace {

struct Density {
    int dpi;
    float dpi_ratio;
    float web_dpi_ratio;
};
// web_dpi_ratio is dpi / 160 and dpi_ratio its inverse cut to three decimals: 240 / 160 = 1.5 and
// 1 / 1.5 = 0.666.
constexpr Density DENSITIES[] = {
    {120, 1.333f, 0.75f}, {240, 0.666f, 1.5f}, {320, 0.5f, 2.0f},
    {480, 0.333f, 3.0f},  {640, 0.25f, 4.0f},
};

struct AppleName {
    const char* id;
    const char* name;
};
constexpr AppleName APPLE_NAMES[] = {
    {"iPhone4,1", "iPhone4S"}, {"iPhone5,1", "iPhone5"},       {"iPhone5,2", "iPhone5"},
    {"iPhone5,3", "iPhone5c"}, {"iPhone5,4", "iPhone5c"},      {"iPhone6,1", "iPhone5s"},
    {"iPhone6,2", "iPhone5s"}, {"iPhone7,1", "iPhone6 Plus"},  {"iPhone7,2", "iPhone6"},
    {"iPhone8,1", "iPhone6s"}, {"iPhone8,2", "iPhone6s Plus"}, {"iPad1,1", "iPad"},
    {"iPad2,1", "iPad2"},      {"iPad2,3", "iPad2"},           {"iPad2,4", "iPad2"},
    {"iPad2,5", "iPad mini"},  {"iPad2,6", "iPad mini"},       {"iPad2,7", "iPad mini"},
    {"iPad3,1", "iPad 3rd"},   {"iPad3,2", "iPad 3rd"},        {"iPad3,3", "iPad 3rd"},
    {"iPad3,4", "iPad 4th"},   {"iPad3,5", "iPad 4th"},        {"iPad3,6", "iPad 4th"},
    {"iPad4,1", "iPad Air"},   {"iPad4,2", "iPad Air"},        {"iPad4,3", "iPad Air"},
    {"iPad4,4", "iPad mini2"}, {"iPad4,5", "iPad mini2"},      {"iPad4,6", "iPad mini2"},
    {"iPad4,7", "iPad mini3"}, {"iPad4,8", "iPad mini3"},      {"iPad4,9", "iPad mini3"},
    {"iPad5,1", "iPad mini4"}, {"iPad5,2", "iPad mini4"},      {"iPad5,3", "iPad Air2"},
    {"iPad5,4", "iPad Air2"},  {"iPad6,7", "iPad Pro"},        {"iPad6,8", "iPad Pro"},
};

}  // namespace

struct DeviceInfo::State {
    int dpi = 0;
    // 0 marks an unfilled state, which lets GetDispInfo write its defaults.
    float dpi_ratio = 0;
    float web_dpi_ratio = 0;
    bool is_tablet = false;
    int android_api_level = 0;
    std::string android_type;
    std::string iphone_type;
};

namespace {
DeviceInfo::State state_;
bool initialised_ = false;
}  // namespace

DeviceInfo::State& DeviceInfo::S() {
    if (!initialised_) Initialize();
    return state_;
}

void DeviceInfo::Initialize() {
    // Must come before GetDispInfo, which calls S(): with the flag still false, S() would call
    // Initialize again without end.
    initialised_ = true;
    // Puts dpi_ratio back to 0, so the GetDispInfo call below passes its check and overwrites the
    // stored ratios with 0.5 and 2.
    state_ = State{};
    state_.android_api_level = 0;
    state_.iphone_type = "iPhone4S";
    GetDispInfo();
    // Nothing here stores DPI, so a missing entry gives 0.
    state_.dpi = Prefs::Has(PrefKeys::DPI) ? Prefs::Get(PrefKeys::DPI) : 0;
    state_.dpi_ratio = Prefs::Get(PrefKeys::DPI_RATIO);
    state_.web_dpi_ratio = Prefs::Get(PrefKeys::WEB_DPI_RATIO);
    // The flag is stored as text; anything but exactly "true" reads as false.
    state_.is_tablet = Prefs::Get(PrefKeys::ISTABLET) == "true";
}

// A direct first call finds the work done: S() runs Initialize, which calls this method, and the
// outer call then returns because dpi_ratio is 0.5.
void DeviceInfo::GetDispInfo() {
    State& s = S();
    if (s.dpi_ratio > 0) return;
    s.dpi_ratio = 0.5f;
    s.web_dpi_ratio = 2.0f;
    s.is_tablet = false;
    Prefs::Set(PrefKeys::DPI_RATIO, s.dpi_ratio);
    Prefs::Set(PrefKeys::WEB_DPI_RATIO, s.web_dpi_ratio);
    Prefs::Set(PrefKeys::ISTABLET, s.is_tablet ? "true" : "false");
}

void DeviceInfo::GetAndroidRatio(int densitydpi) {
    State& s = S();
    // Set first so that a density without an exact row, such as 420, keeps 1 and 1.
    s.dpi_ratio = 1.0f;
    s.web_dpi_ratio = 1.0f;
    for (const Density& d : DENSITIES) {
        if (d.dpi == densitydpi) {
            s.dpi_ratio = d.dpi_ratio;
            s.web_dpi_ratio = d.web_dpi_ratio;
        }
    }
}

// Matches the whole identifier, case included: "iPhone7,2" gives "iPhone6", while one not in the
// table gives the fallback name.
std::string DeviceInfo::AppleDeviceType(std::string_view type) {
    for (const AppleName& a : APPLE_NAMES) {
        if (type == a.id) return a.name;
    }
    return "iPhone4(Unknown)";
}

int DeviceInfo::Dpi() {
    return S().dpi;
}
void DeviceInfo::SetDpi(int value) {
    S().dpi = value;
}
float DeviceInfo::DpiRatio() {
    return S().dpi_ratio;
}
void DeviceInfo::SetDpiRatio(float value) {
    S().dpi_ratio = value;
}
float DeviceInfo::WebDpiRatio() {
    return S().web_dpi_ratio;
}
void DeviceInfo::SetWebDpiRatio(float value) {
    S().web_dpi_ratio = value;
}
bool DeviceInfo::IsTablet() {
    return S().is_tablet;
}
void DeviceInfo::SetIsTablet(bool value) {
    S().is_tablet = value;
}
int DeviceInfo::GetAndroidAPILevel() {
    return S().android_api_level;
}
void DeviceInfo::SetAndroidAPILevel(int value) {
    S().android_api_level = value;
}
std::string DeviceInfo::GetAndroidType() {
    return S().android_type;
}
void DeviceInfo::SetAndroidType(std::string value) {
    S().android_type = std::move(value);
}
std::string DeviceInfo::GetiPhoneType() {
    return S().iphone_type;
}
void DeviceInfo::SetiPhoneType(std::string value) {
    S().iphone_type = std::move(value);
}

}  // namespace net
