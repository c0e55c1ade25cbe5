// The device's screen density values (a density ratio for sprites, a ratio for web content and
// banner layout), a tablet flag and a few device names, kept in the stored settings. Filled at
// first use (class initialisation, Initialize()); the properties can be read and written.
// Main thread only.
//
// The facts the machine reports (network, language, screen) are platform::DeviceInfo.
#pragma once

#include <string>
#include <string_view>

namespace net {

class DeviceInfo {
public:
    static int Dpi();
    static void SetDpi(int value);
    static float DpiRatio();
    static void SetDpiRatio(float value);
    static float WebDpiRatio();
    static void SetWebDpiRatio(float value);
    static bool IsTablet();
    static void SetIsTablet(bool value);
    static int GetAndroidAPILevel();
    static void SetAndroidAPILevel(int value);
    static std::string GetAndroidType();
    static void SetAndroidType(std::string value);
    static std::string GetiPhoneType();
    static void SetiPhoneType(std::string value);

    // Class initialisation: the display defaults are stored, then every property is read back
    // from the store. Runs by itself at first use; calling it again starts over (a new store).
    static void Initialize();
    // When DpiRatio is not above 0: DpiRatio 0.5, WebDpiRatio 2, not a tablet, all stored.
    static void GetDispInfo();
    // Both ratios for a screen density in dpi (120, 240, 320, 480, 640; any other gives 1, 1).
    static void GetAndroidRatio(int densitydpi);
    // The marketing name of a hardware identifier of the other mobile system.
    static std::string AppleDeviceType(std::string_view type);
    static void GetSystemInfo() {}

    DeviceInfo() = delete;

    // The properties' values (defined in the implementation).
    struct State;

private:
    static State& S();
};

}  // namespace net
