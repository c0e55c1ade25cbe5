/*
 * Decides which file holds a sprite's picture and reads picture sizes without decoding any image.
 * The constructor compares the rendered folder's stamp with the sprites folder once, and Find uses
 * that result for each name. Find prefers an SVG to a PNG of the same name, and the SVG's rendered
 * PNG to the SVG itself when that PNG is usable. File system errors count as "no such file" or
 * "not up to date", so a look-up falls back to the next choice.
 */
#include "platform/scene/SpriteFiles.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/core/Config.h"
#include "platform/core/Paths.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Whether `png` was written after `svg` was last changed.
bool UpToDate(const fs::path& png, const fs::path& svg) {
    std::error_code a, b;
    auto png_time = fs::last_write_time(png, a);
    auto svg_time = fs::last_write_time(svg, b);
    // Equal times count as up to date, since a file system with coarse time stamps can give both
    // files the same one. If either time cannot be read, the PNG is not used.
    return !a && !b && png_time >= svg_time;
}

// Lets two spellings of one folder compare equal, through links or "..", even when the path does
// not exist. On an error the path is compared as written.
fs::path Canonical(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    return ec ? p : c;
}

std::optional<int> PixelLength(std::string_view v) {
    size_t i = 0;
    while (i < v.size() && v[i] == ' ') ++i;
    int n = 0;
    size_t digits = 0;
    for (; i < v.size() && std::isdigit(static_cast<unsigned char>(v[i])); ++i, ++digits) {
        // Testing before the multiplication keeps n far from int overflow: the largest whole
        // number accepted is 1000009, and 1000010 is refused at its last digit.
        if (n > 100000) return std::nullopt;
        n = n * 10 + (v[i] - '0');
    }
    if (digits == 0) return std::nullopt;
    // A fraction of a pixel is the renderer's to round; it rounds up.
    if (i < v.size() && v[i] == '.') {
        bool fraction = false;
        for (++i; i < v.size() && std::isdigit(static_cast<unsigned char>(v[i])); ++i)
            fraction = fraction || v[i] != '0';
        // "12.5px" gives 13 and "12.0" gives 12. "0.5" gives 1, so it passes the test for zero
        // below.
        if (fraction) ++n;
    }
    std::string_view unit = v.substr(i);
    while (!unit.empty() && unit.back() == ' ') unit.remove_suffix(1);
    if (!unit.empty() && unit != "px") return std::nullopt;
    if (n <= 0) return std::nullopt;
    return n;
}

// The value of attribute `name` in the start tag `tag` (no entity decoding: sizes need none).
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
    // The name may also turn up inside a longer one: in stroke-width="2" width="100" the first
    // match follows a '-', so the search moves on to the second. The result is a view into `tag`.
    for (size_t at = 0; (at = tag.find(name, at)) != std::string_view::npos; at += name.size()) {
        // A whole attribute name: preceded by white space, followed by '=' (spaces allowed).
        if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
        size_t i = at + name.size();
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        size_t end = tag.find(tag[i], i + 1);
        if (end == std::string_view::npos) return std::nullopt;
        return tag.substr(i + 1, end - i - 1);
    }
    return std::nullopt;
}

}  // namespace

SpriteFiles::SpriteFiles(fs::path sprite_dir, fs::path rendered_dir)
    : sprite_dir_(std::move(sprite_dir)), rendered_dir_(std::move(rendered_dir)) {
    // With no stamp file, or an empty first line, serves_ stays false and Find ignores the
    // rendered folder.
    std::ifstream stamp(rendered_dir_ / SOURCE_STAMP);
    std::string source;
    if (stamp && std::getline(stamp, source) && !source.empty())
        serves_ = Canonical(source) == Canonical(sprite_dir_);
}

SpriteFiles SpriteFiles::FromConfig(const Config& config) {
    std::string rendered = config.Get("sprites.rendered_dir", "");
    return SpriteFiles(Paths::AssetsDir() / "sprites",
                       rendered.empty() ? DefaultRenderedDir() : fs::path(rendered));
}

fs::path SpriteFiles::DefaultRenderedDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // For /build/bin/game the two parent steps give /build, and the result is /build/sprites.
    // Without a readable link the current folder is used instead.
    if (!ec && exe.has_parent_path()) return exe.parent_path().parent_path() / "sprites";
    return fs::current_path(ec) / "sprites";
}

fs::path SpriteFiles::RenderedPath(const fs::path& relative_svg) const {
    fs::path png = rendered_dir_ / relative_svg;
    png.replace_extension(".png");
    return png;
}

SpriteSource SpriteFiles::Find(std::string_view name) const {
    SpriteSource s;
    std::string base(name);
    if (auto svg = Paths::Confine(sprite_dir_, base + ".svg"); svg && IsFile(*svg)) {
        s.svg = *svg;
        // The added ".svg" is what RenderedPath replaces, so a dot in the name survives: "key.v2"
        // becomes "key.v2.png", not "key.png".
        fs::path png = RenderedPath(base + ".svg");
        if (serves_ && IsFile(png) && UpToDate(png, *svg)) {
            s.kind = SpriteSource::Kind::Rendered;
            s.file = png;
        } else {
            s.kind = SpriteSource::Kind::Svg;
            s.file = *svg;
        }
        return s;
    }
    if (auto png = Paths::Confine(sprite_dir_, base + ".png"); png && IsFile(*png)) {
        s.kind = SpriteSource::Kind::Png;
        s.file = *png;
    }
    return s;
}

std::optional<std::pair<int, int>> SvgDeclaredSize(std::string_view text) {
    // The root element's start tag: the first "<svg" that is an element name.
    size_t at = 0;
    while ((at = text.find("<svg", at)) != std::string_view::npos) {
        char next = at + 4 < text.size() ? text[at + 4] : '\0';
        if (std::isspace(static_cast<unsigned char>(next)) || next == '>' || next == '/') break;
        at += 4;
    }
    if (at == std::string_view::npos) return std::nullopt;
    size_t end = text.find('>', at);
    if (end == std::string_view::npos) return std::nullopt;
    // The tag text starts right after "<svg" and so keeps the white space before the first
    // attribute, which Attribute needs to accept a match there.
    std::string_view tag = text.substr(at + 4, end - at - 4);
    auto w = Attribute(tag, "width");
    auto h = Attribute(tag, "height");
    if (!w || !h) return std::nullopt;
    auto pw = PixelLength(*w), ph = PixelLength(*h);
    if (!pw || !ph) return std::nullopt;
    return std::make_pair(*pw, *ph);
}

std::optional<std::pair<int, int>> PngFileSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char head[24];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
    static constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (int i = 0; i < 8; ++i)
        if (head[i] != SIGNATURE[i]) return std::nullopt;
    if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R')
        return std::nullopt;
    auto be = [&](int at) {
        // Bytes are widened to uint32_t before shifting, so a high first byte does not overflow a
        // signed int. The bytes 00 00 04 38 give 4 * 256 + 56 = 1080.
        return static_cast<int>((uint32_t{head[at]} << 24) | (uint32_t{head[at + 1]} << 16) |
                                (uint32_t{head[at + 2]} << 8) | head[at + 3]);
    };
    int w = be(16), h = be(20);
    // A stored size of 2^31 or more turns negative in the cast and is refused here along with
    // zero.
    if (w <= 0 || h <= 0) return std::nullopt;
    return std::make_pair(w, h);
}

}  // namespace platform
