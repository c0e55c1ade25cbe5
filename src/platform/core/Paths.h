// The app's folders: the read-only assets (scene data, sprites, audio), the packed-files folder
// inside them (files shipped with the app and read through the web client), and the player's
// private data folder with its cache folder (stored settings, log, downloaded files).
//
// Everything built from outside input (a downloaded file name, a packed-file name) goes through
// Confine(), which refuses any name that would leave its folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

class Paths {
public:
    // Set once at start-up (from --data-dir, the assets.dir setting, or the defaults).
    static void SetDataDir(const std::filesystem::path& dir);
    static void SetAssetsDir(const std::filesystem::path& dir);

    static const std::filesystem::path& DataDir();
    static std::filesystem::path CacheDir();
    static const std::filesystem::path& AssetsDir();
    static std::filesystem::path PackedDir();

    // The default data folder: $XDG_DATA_HOME/escape or ~/.local/share/escape.
    static std::filesystem::path DefaultDataDir();
    // The assets folder found from the executable's location (build/bin/../../assets) or the
    // working directory.
    static std::filesystem::path FindAssetsDir();

    // root/relative when `relative` is a plain relative name that stays inside root (no "..",
    // no absolute path, no NUL, and no symbolic link on the way that leads out); else nullopt.
    static std::optional<std::filesystem::path> Confine(const std::filesystem::path& root,
                                                        std::string_view relative);
};

}  // namespace platform
