// Small operations the ad code shares: text joins, flag tests, colour texts, a guard that
// turns any failure of an ad action into an AdException, title case, and a guess of the
// encoding of Japanese text bytes.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/Math.h"

namespace ads {

// The calling place of a function, through the compiler builtins that std::source_location is
// made of: clang 14 has those but not the one libstdc++'s std::source_location needs.
struct CallSite {
    const char* file = "";
    unsigned line = 0;
    static constexpr CallSite Current(const char* file = __builtin_FILE(),
                                      unsigned line = __builtin_LINE()) {
        return {file, line};
    }
};

class AdExtensions {
public:
    // Code pages of the encodings GetCode tells apart.
    static constexpr int ASCII = 20127;
    static constexpr int UTF16 = 1200;
    static constexpr int ISO2022JP = 50220;
    static constexpr int EUCJP = 51932;
    static constexpr int SHIFT_JIS = 932;
    static constexpr int UTF8 = 65001;

    template <class... T>
    static std::string StringBuild(const T&... objects) {
        std::ostringstream s;
        (s << ... << objects);
        return s.str();
    }

    // Ad-logs "FILE:VALUE(LINE)" for the calling place.
    static void MethodCall(CallSite where = CallSite::Current());
    static void MethodCall(std::string_view value, CallSite where = CallSite::Current());

    template <class T>
    requires std::is_enum_v<T> || std::integral<T>
    static bool HasFlag(T a, T flag) {
        using U =
            std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>;
        return (static_cast<long long>(static_cast<typename U::type>(a)) &
                static_cast<long long>(static_cast<typename U::type>(flag))) != 0;
    }

    // "#RRGGBB" from floor(channel x 255); alpha is left out.
    static std::string ColorToUInt(platform::Color color);
    // Red from bits 16-23, green 8-15, blue 0-7; alpha 1.
    static platform::Color ColorCodeToColor(std::uint32_t code);

    static bool MultipleContains(std::string_view text,
                                 std::initializer_list<std::string_view> str);

    // Runs `action`; whatever it throws is thrown again as AdException("Ad Exception") with the
    // cause as its inner exception. `finallyaction`, when given, runs in every case.
    static void ExceptionCheck(const std::function<void()>& action,
                               const std::function<void()>& finallyaction = {});

    // Every word's first letter upper case and the rest lower case; words written all in upper
    // case are kept (they are taken for abbreviations). ASCII letters only.
    static std::string ToTitleCase(std::string_view text);

    // The likely encoding of Japanese text bytes as a code page, or nullopt when the bytes are
    // binary or two encodings score the same.
    static std::optional<int> GetCode(std::span<const std::uint8_t> bytes);
};

}  // namespace ads
