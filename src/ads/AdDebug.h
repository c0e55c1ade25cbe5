// The switchable ad log: messages reach the debug log only while `isad` is set (it starts off
// and nothing in the game sets it), each framed by a line of stars with "Ad" in it.
#pragma once

#include <exception>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>

namespace platform {
class Component;
}

namespace ads {

class AdDebug {
public:
    static inline bool isad = false;

    static constexpr const char* HEADER = "***********************Ad***********************";
    static constexpr const char* FOOTER = "************************************************";

    static void Log(std::string_view message, const platform::Component* context = nullptr);
    static void LogWarning(std::string_view message, const platform::Component* context = nullptr);
    static void LogError(std::string_view message, const platform::Component* context = nullptr);
    static void LogException(const std::exception& e, const platform::Component* context = nullptr);

    // "{0} of {1}" with the arguments' text forms in place of the numbered holes.
    template <class... T>
    static void LogFormat(std::string_view format, const T&... args) {
        Log(Format(format, {ToText(args)...}));
    }
    static std::string Format(std::string_view format, std::initializer_list<std::string> args);

    // Whether this is a debug build.
    static bool IsEnable();
    static void Break() {}
    static void DrawLine() {}

private:
    template <class T>
    static std::string ToText(const T& v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }
};

}  // namespace ads
