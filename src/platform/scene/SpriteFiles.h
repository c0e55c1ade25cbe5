// Where a sprite's picture comes from. Pictures are drawn as SVG files (assets/sprites/NAME.svg,
// declaring their width and height in pixels of the 1080x1920 reference screen) and rendered
// to PNG at that size when the project is built, by librsvg's rsvg-convert, which draws their
// gradients, blurs and filters; the renderers load those PNGs. A picture may also be a PNG of
// its own (assets/sprites/NAME.png).
//
// The rendered folder (the `sprites.rendered_dir` setting; default: the build's sprites folder
// next to the executable's bin/) says in its ".source" file which sprites folder it was
// rendered from, and serves no other: a test's own sprites are never confused with the game's.
// A rendered PNG older than its SVG is not used (the SVG changed since the build). An SVG
// without a usable rendered PNG is rasterised at run time by the renderer, which logs it: a
// checkout run before a build still shows its pictures, only without filters.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

namespace platform {

class Config;

struct SpriteSource {
    enum class Kind {
        Rendered,  // the build's PNG of the SVG
        Svg,       // an SVG with no up-to-date rendered PNG
        Png,       // a PNG of the sprites folder
        Missing,
    };
    Kind kind = Kind::Missing;
    std::filesystem::path file;  // what to load
    std::filesystem::path svg;   // the drawing, for Rendered and Svg
};

class SpriteFiles {
public:
    static constexpr const char* SOURCE_STAMP = ".source";

    SpriteFiles(std::filesystem::path sprite_dir, std::filesystem::path rendered_dir);
    // The assets' sprites folder and the rendered folder of the settings.
    static SpriteFiles FromConfig(const Config& config);
    // The build's rendered folder: <folder of the executable>/../sprites.
    static std::filesystem::path DefaultRenderedDir();

    const std::filesystem::path& SpriteDir() const { return sprite_dir_; }
    const std::filesystem::path& RenderedDir() const { return rendered_dir_; }
    // Whether the rendered folder was rendered from this sprites folder.
    bool RenderedDirServes() const { return serves_; }

    // Names come from scene data: one that would leave the sprites folder has no picture.
    SpriteSource Find(std::string_view name) const;
    // The rendered PNG of an SVG of the sprites folder (`relative` to it, with .svg), whether
    // or not it exists.
    std::filesystem::path RenderedPath(const std::filesystem::path& relative_svg) const;

private:
    std::filesystem::path sprite_dir_;
    std::filesystem::path rendered_dir_;
    bool serves_ = false;
};

// The width and height an SVG's root element declares, in pixels (unitless or "px"); none when
// it declares no such size.
std::optional<std::pair<int, int>> SvgDeclaredSize(std::string_view svg_text);
// The size of a PNG file from its header; none when it is not a readable PNG.
std::optional<std::pair<int, int>> PngFileSize(const std::filesystem::path& file);

}  // namespace platform
