// The switchable log of the remote-settings download: its messages reach the debug log only
// while `isenable` is set. It starts off; a developer switches it on to follow a download.
#pragma once

#include <exception>
#include <string_view>

namespace platform {
class Component;
}

namespace net {

class XMLDebug {
public:
    static inline bool isenable = false;

    static bool IsEnable() { return true; }

    // `context` names the component a message is about (its object's path is shown).
    static void Log(std::string_view message, const platform::Component* context = nullptr);
    static void LogWarning(std::string_view message, const platform::Component* context = nullptr);
    static void LogError(std::string_view message, const platform::Component* context = nullptr);
    static void LogException(const std::exception& e, const platform::Component* context = nullptr);

    template <class... T>
    static void LogFormat(std::string_view, const T&...) {}
    static void Break() {}
    template <class... T>
    static void DrawLine(const T&...) {}

    XMLDebug() = delete;
};

}  // namespace net
