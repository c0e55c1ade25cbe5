// The settings of the maker's escape-game server, each named once: the primary server root (an
// https address), the fallback server root (the second server, used after a failed probe), the
// game folder (one path segment naming this game on the server) and the app id sent as "aid".
// Roots are written with their final "/" (https://host/).
#pragma once

#include <string>

namespace net {

class NetConfig {
public:
    static constexpr const char* PRIMARY_ROOT = "server.primary_root";
    static constexpr const char* FALLBACK_ROOT = "server.fallback_root";
    static constexpr const char* GAME_FOLDER = "server.game_folder";
    static constexpr const char* APP_ID = "server.app_id";

    static std::string PrimaryRoot();
    static std::string FallbackRoot();
    static std::string GameFolder();
    // Empty when the setting is missing: requests that carry "aid" are then not sent.
    static std::string AppId();

    NetConfig() = delete;
};

}  // namespace net
