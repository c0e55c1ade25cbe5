/*
 * Frames ad messages with a header and footer and passes them to the platform log at a level
 * chosen by the method called. The methods share one writer, which tests the switch at the time of
 * each call, so messages sent while it is off are dropped and not kept for later.
 */
#include "ads/AdDebug.h"

#include <string>

#include "platform/core/Log.h"

namespace ads {

namespace {
void Write(platform::LogLevel level, std::string_view message) {
    if (!AdDebug::isad) return;
    platform::Log::Write(
        level, std::string(AdDebug::HEADER) + "\n" + std::string(message) + "\n" + AdDebug::FOOTER);
}
}  // namespace

void AdDebug::Log(std::string_view message, const platform::Component*) {
    Write(platform::LogLevel::Info, message);
}

void AdDebug::LogWarning(std::string_view message, const platform::Component*) {
    Write(platform::LogLevel::Warn, message);
}

void AdDebug::LogError(std::string_view message, const platform::Component*) {
    Write(platform::LogLevel::Error, message);
}

void AdDebug::LogException(const std::exception& e, const platform::Component*) {
    Write(platform::LogLevel::Error, e.what());
}

// Replaces numbered holes in one pass: "{0} of {1}" with "3" and "5" gives "3 of 5". Inserted text
// is not scanned again, so braces inside an argument stay.
std::string AdDebug::Format(std::string_view format, std::initializer_list<std::string> args) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '{') {
            size_t close = format.find('}', i);
            // Needs at least one character between the braces, so "{}" is copied as it stands.
            if (close != std::string_view::npos && close > i + 1) {
                size_t n = 0;
                bool digits = true;
                for (size_t k = i + 1; k < close; ++k) {
                    if (format[k] < '0' || format[k] > '9')
                        digits = false;
                    else
                        n = n * 10 + static_cast<size_t>(format[k] - '0');
                }
                // A number without an argument, such as {7} with two arguments, also stays in the
                // text.
                if (digits && n < args.size()) {
                    out += *(args.begin() + n);
                    // The loop's own increment then steps past the closing brace.
                    i = close;
                    continue;
                }
            }
        }
        out += format[i];
    }
    return out;
}

bool AdDebug::IsEnable() {
#ifdef NDEBUG
    // Decided by NDEBUG at build time and independent of `isad`.
    return false;
#else
    return true;
#endif
}

}  // namespace ads
