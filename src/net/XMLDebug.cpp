/*
 * Sends messages of three severities through one gate, which drops them while the switch is off
 * and otherwise adds the path of the object concerned. Callers have already built their message by
 * then, so a disabled log still costs them that work.
 */
#include "net/XMLDebug.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/scene/Component.h"

namespace net {

namespace {

void Write(platform::LogLevel level, std::string_view message, const platform::Component* context) {
    if (!XMLDebug::isenable) return;
    std::string text(message);
    // A component that is not on an object is logged without a path.
    if (context && context->game_object()) text += " (" + context->game_object()->Path() + ")";
    platform::Log::Write(level, text);
}

}  // namespace

void XMLDebug::Log(std::string_view message, const platform::Component* context) {
    Write(platform::LogLevel::Info, message, context);
}

void XMLDebug::LogWarning(std::string_view message, const platform::Component* context) {
    Write(platform::LogLevel::Warn, message, context);
}

void XMLDebug::LogError(std::string_view message, const platform::Component* context) {
    Write(platform::LogLevel::Error, message, context);
}

void XMLDebug::LogException(const std::exception& e, const platform::Component* context) {
    Write(platform::LogLevel::Error, e.what(), context);
}

}  // namespace net
