/*
 * Reads the server settings from the app configuration on each call, cutting white space off both
 * ends so that a stray blank does not end up in a request address.
 */
#include "net/NetConfig.h"

#include "platform/core/Config.h"
#include "platform/core/StringUtil.h"

namespace net {

std::string NetConfig::PrimaryRoot() {
    return platform::Trim(platform::Config::App().Get(PRIMARY_ROOT));
}

std::string NetConfig::FallbackRoot() {
    return platform::Trim(platform::Config::App().Get(FALLBACK_ROOT));
}

std::string NetConfig::GameFolder() {
    return platform::Trim(platform::Config::App().Get(GAME_FOLDER));
}

std::string NetConfig::AppId() {
    return platform::Trim(platform::Config::App().Get(APP_ID));
}

}  // namespace net
