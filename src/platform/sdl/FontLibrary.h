// The fonts that labels are drawn in: a face with Japanese glyphs (Noto Sans CJK, or the file
// named by the `font.path` setting), a fallback face for the glyphs it lacks (DejaVu Sans, or
// `font.fallback_path`), and a visible replacement box for a character neither has. Text is cut
// into segments by the face that draws it; widths are measured and cached per pixel size, and
// the same measure is installed as the engine's text metrics, so wrapping and label growth agree
// with what is drawn.
//
// One library serves the process (fonts do not depend on any renderer); main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Surface;

namespace platform {

class FontLibrary {
public:
    enum class Face { Primary, Fallback, Missing };
    struct Segment {
        Face face = Face::Primary;
        std::string text;  // for Missing: the characters shown as boxes
        int chars = 0;     // code points in text
    };

    static FontLibrary& Shared();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Whether a face could be opened (without one every character is a box).
    bool HasFont() const;
    // The font files in use (empty when none), for messages.
    const std::string& PrimaryPath() const;
    const std::string& FallbackPath() const;

    // Cuts text into runs drawn by one face; control characters are dropped.
    std::vector<Segment> Segments(std::string_view utf8);
    // Widths in pixels at a pixel size.
    int SegmentWidth(const Segment& segment, int px);
    float Width(std::string_view utf8, int px);
    // Ascent and descent (both positive) of a face at a pixel size.
    int Ascent(Face face, int px);
    int Descent(Face face, int px);
    // The replacement box of a missing character: advance, and the drawn box.
    static int BoxAdvance(int px);
    static int BoxWidth(int px);
    static int BoxHeight(int px);

    // The segment drawn in `rgba` on a transparent ARGB8888 surface (caller frees), or nullptr
    // for a Missing segment or an empty text.
    SDL_Surface* Render(const Segment& segment, int px, uint32_t rgba = 0xffffffffu);

    // Makes platform::TextMetrics measure with these fonts (no-op without a font).
    void InstallMetrics();

private:
    FontLibrary();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
