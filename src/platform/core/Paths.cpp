/*
 * Keeps the data and assets folders in two function-local paths and derives the cache and packed
 * folders from them. A setter fills each path; if none has run, the first read does it from the
 * defaults, so setters belong before the first use. Confine() stands apart from this state and
 * checks a relative name against whichever root it is given.
 */
#include "platform/core/Paths.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

namespace {
fs::path& DataDirRef() {
    static fs::path dir;
    return dir;
}
fs::path& AssetsDirRef() {
    static fs::path dir;
    return dir;
}
}  // namespace

void Paths::SetDataDir(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Made absolute so that a later change of the working directory does not move the folder.
    DataDirRef() = fs::absolute(dir, ec);
    fs::create_directories(DataDirRef() / "cache", ec);
}

void Paths::SetAssetsDir(const fs::path& dir) {
    std::error_code ec;
    AssetsDirRef() = fs::absolute(dir, ec);
}

const fs::path& Paths::DataDir() {
    // An empty path means "not set yet".
    if (DataDirRef().empty()) SetDataDir(DefaultDataDir());
    return DataDirRef();
}

fs::path Paths::CacheDir() {
    return DataDir() / "cache";
}

const fs::path& Paths::AssetsDir() {
    if (AssetsDirRef().empty()) SetAssetsDir(FindAssetsDir());
    return AssetsDirRef();
}

fs::path Paths::PackedDir() {
    return AssetsDir() / "packed";
}

fs::path Paths::DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return fs::path(xdg) / "escape";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local" / "share" / "escape";
    return fs::current_path() / ".escape-data";
}

fs::path Paths::FindAssetsDir() {
    if (const char* env = std::getenv("ESCAPE_ASSETS_DIR"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Climbs from the executable's folder and stops before the file system root: for
        // /p/build/bin/game it tries /p/build/bin, /p/build and then /p.
        for (fs::path p = exe.parent_path(); !p.empty() && p != p.root_path();
             p = p.parent_path()) {
            // The project folder holds assets/ next to config/.
            if (fs::is_directory(p / "assets", ec) && fs::is_directory(p / "config", ec))
                return p / "assets";
        }
    }
    return fs::current_path() / "assets";
}

std::optional<fs::path> Paths::Confine(const fs::path& root, std::string_view relative) {
    if (relative.empty() || relative.find('\0') != std::string_view::npos) return std::nullopt;
    fs::path rel(relative);
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
    for (const auto& part : rel) {
        // A trailing slash shows up as an empty last part, so "a/" is refused.
        if (part == ".." || part.empty()) return std::nullopt;
    }
    std::error_code ec;
    fs::path base = fs::weakly_canonical(root, ec);
    if (ec) return std::nullopt;
    // Links are resolved in the part that exists and the rest is only normalised, so a file that
    // is yet to be created can be checked too.
    fs::path full = fs::weakly_canonical(base / rel, ec);
    if (ec) return std::nullopt;
    // A symbolic link inside the folder may still point out of it.
    auto b = base.begin(), f = full.begin();
    // Compares whole path parts and not characters, so /database does not pass as lying inside
    // /data.
    for (; b != base.end(); ++b, ++f) {
        if (f == full.end() || *b != *f) return std::nullopt;
    }
    if (f == full.end()) return std::nullopt;  // the root itself is not a file inside it
    return base / rel;
}

}  // namespace platform
