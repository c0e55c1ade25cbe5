/*
 * Maps font files into memory, splits text into runs by the face that has each glyph, and measures
 * and rasterises those runs through SDL_ttf. The constructor loads a main and a fallback face;
 * Segments assigns each character to one of them or to Missing, and its output feeds SegmentWidth
 * and Render. Fonts open lazily per pixel size and glyph look-ups and text widths are cached, so
 * measuring also changes shared state. When a face or glyph is unavailable, widths and line
 * metrics are computed from the pixel size alone.
 */
#include "platform/sdl/FontLibrary.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include <algorithm>
#include <filesystem>
#include <map>
#include <span>
#include <unordered_map>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/scene/TextMetrics.h"

namespace platform {

namespace {

// Where Debian's fonts-noto-cjk and fonts-dejavu-core put their files.
constexpr const char* PRIMARY_CANDIDATES[] = {
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/opentype/noto-cjk/NotoSansCJK-Regular.ttc",
    "/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc",
};
constexpr const char* FALLBACK_CANDIDATES[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};
// Opening one size more closes the least recently used font, so a TTF_Font pointer from At must be
// used at once and not stored.
constexpr size_t MAX_SIZES_PER_FACE = 24;
constexpr size_t MAX_CACHED_WIDTHS = 20000;
constexpr int MAX_PX = 1024;

// Decodes one code point; a malformed sequence yields U+FFFD and consumes one byte.
uint32_t NextCodePoint(std::string_view s, size_t& i, size_t& len) {
    auto c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    int extra;
    if (c < 0x80)
        cp = c, extra = 0;
    else if ((c >> 5) == 0x6)
        cp = c & 0x1f, extra = 1;
    else if ((c >> 4) == 0xe)
        cp = c & 0x0f, extra = 2;
    else if ((c >> 3) == 0x1e)
        cp = c & 0x07, extra = 3;
    else {
        len = 1;
        return 0xfffd;
    }
    // The sequence would run past the end: a three-byte lead at index 4 of a 6-byte string needs
    // index 6. The test comes before the loop so that s[i + k] stays in range.
    if (i + extra >= s.size() && extra > 0) {
        len = 1;
        return 0xfffd;
    }
    for (int k = 1; k <= extra; ++k) {
        auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc >> 6) != 0x2) {
            len = 1;
            return 0xfffd;
        }
        // Each continuation byte adds six bits: E3 81 82 starts as 0x3, becomes 0xC1, then 0x3042.
        cp = (cp << 6) | (cc & 0x3f);
    }
    len = static_cast<size_t>(extra) + 1;
    return cp;
}

// A face mapped from its file rather than read into the heap: FreeType reads its tables in
// place, and only the pages it touches (the tables, the glyphs drawn) are ever loaded, shared
// with the system's file cache. Every pixel size opens a face on the same mapping.
struct FaceFile {
    std::string path;
    long index = 0;
    void* map = nullptr;
    size_t map_size = 0;
    struct Sized {
        TTF_Font* font = nullptr;
        // Tick of the last use; the smallest one is evicted first.
        uint64_t used = 0;
    };
    std::map<int, Sized> sizes;
    // Remembers negative answers as well as positive ones.
    std::unordered_map<uint32_t, bool> provided;
    TTF_Font* probe = nullptr;  // one size kept open for glyph look-ups

    bool Load(const std::string& file, long face_index) {
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st {};
        // An empty file cannot be mapped, and SDL_RWFromConstMem takes its size as an int, hence
        // the upper limit.
        if (::fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size <= INT_MAX) {
            // The mapping stays valid after the descriptor is closed.
            map = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            // MAP_FAILED is not null, so it is turned into null for the checks here and in Unmap.
            if (map == MAP_FAILED) map = nullptr;
        }
        ::close(fd);
        if (!map) return false;
        map_size = static_cast<size_t>(st.st_size);
        path = file;
        index = face_index;
        // Opening the probe also proves that the file holds a usable face at this index; Ok()
        // relies on it alone.
        probe = Open(32);
        if (!probe) {
            Log::Warn("fonts: cannot open " + file + ": " + TTF_GetError());
            Unmap();
            path.clear();
            return false;
        }
        return true;
    }
    TTF_Font* Open(int px) {
        SDL_RWops* rw = SDL_RWFromConstMem(map, static_cast<int>(map_size));
        if (!rw) return nullptr;
        // The 1 hands rw to SDL_ttf, which closes it with the font. The mapped bytes are not its
        // property and must outlive the font.
        TTF_Font* f = TTF_OpenFontIndexRW(rw, 1, px, index);
        if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        return f;
    }
    void Unmap() {
        if (map) ::munmap(map, map_size);
        map = nullptr;
        map_size = 0;
    }
    bool Ok() const { return probe != nullptr; }
    TTF_Font* At(int px, uint64_t tick) {
        auto it = sizes.find(px);
        if (it != sizes.end()) {
            it->second.used = tick;
            return it->second.font;
        }
        if (sizes.size() >= MAX_SIZES_PER_FACE) {
            auto oldest = std::min_element(sizes.begin(), sizes.end(), [](auto& a, auto& b) {
                return a.second.used < b.second.used;
            });
            TTF_CloseFont(oldest->second.font);
            sizes.erase(oldest);
        }
        TTF_Font* f = Open(px);
        // Only a successful open is stored, so a size that failed is tried again at the next
        // request.
        if (f) sizes[px] = {f, tick};
        return f;
    }
    bool Provides(uint32_t cp) {
        if (!probe) return false;
        auto it = provided.find(cp);
        if (it != provided.end()) return it->second;
        bool yes = TTF_GlyphIsProvided32(probe, cp) != 0;
        provided.emplace(cp, yes);
        return yes;
    }
    // Fonts go before the mapping, because they still read from it until they are closed.
    void Close() {
        for (auto& [px, s] : sizes) TTF_CloseFont(s.font);
        sizes.clear();
        if (probe) TTF_CloseFont(probe);
        probe = nullptr;
        Unmap();
    }
};

std::string FirstExisting(const std::string& configured, std::span<const char* const> candidates) {
    // A configured path is returned without checking that it exists, so a wrong setting shows up
    // as a failed Load instead of being replaced by a candidate.
    if (!configured.empty()) return configured;
    for (const char* c : candidates) {
        std::error_code ec;
        if (std::filesystem::exists(c, ec)) return c;
    }
    return {};
}

}  // namespace

struct FontLibrary::Impl {
    bool ttf_ready = false;
    FaceFile primary, fallback;
    uint64_t tick = 0;
    std::unordered_map<std::string, float> widths;

    FaceFile& Of(Face f) { return f == Face::Fallback ? fallback : primary; }
    TTF_Font* FontFor(Face f, int px) {
        FaceFile& file = Of(f);
        if (!file.Ok()) return nullptr;
        // Every request advances the tick, which gives the eviction order in At.
        return file.At(std::clamp(px, 1, MAX_PX), ++tick);
    }
};

FontLibrary& FontLibrary::Shared() {
    static FontLibrary library;
    return library;
}

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {
    if (TTF_Init() != 0) {
        Log::Error(std::string("fonts: cannot start the font engine: ") + TTF_GetError());
        return;
    }
    impl_->ttf_ready = true;
    const Config& config = Config::App();
    long index = config.GetInt("font.index", 0);
    std::string primary = FirstExisting(config.Get("font.path"), PRIMARY_CANDIDATES);
    std::string fallback = FirstExisting(config.Get("font.fallback_path"), FALLBACK_CANDIDATES);
    if (primary.empty() || !impl_->primary.Load(primary, index))
        Log::Warn("fonts: no font with Japanese glyphs found" +
                  (primary.empty() ? std::string() : " at " + primary));
    if (fallback.empty() || !impl_->fallback.Load(fallback, 0))
        Log::Warn("fonts: no fallback font found" +
                  (fallback.empty() ? std::string() : " at " + fallback));
    // Without the main face the fallback draws everything it can.
    if (!impl_->primary.Ok() && impl_->fallback.Ok()) std::swap(impl_->primary, impl_->fallback);
    // After the swap above, HasFont() is false only when neither face opened, although it tests
    // just the primary.
    if (!HasFont()) Log::Error("fonts: no font could be opened; text is drawn as boxes");
}

FontLibrary::~FontLibrary() {
    impl_->primary.Close();
    impl_->fallback.Close();
    // Must follow both Close calls, and balances only a TTF_Init that succeeded.
    if (impl_->ttf_ready) TTF_Quit();
}

bool FontLibrary::HasFont() const {
    return impl_->primary.Ok();
}
const std::string& FontLibrary::PrimaryPath() const {
    return impl_->primary.path;
}
const std::string& FontLibrary::FallbackPath() const {
    return impl_->fallback.path;
}

std::vector<FontLibrary::Segment> FontLibrary::Segments(std::string_view s) {
    std::vector<Segment> out;
    for (size_t i = 0; i < s.size();) {
        size_t len = 1;
        uint32_t cp = NextCodePoint(s, i, len);
        std::string_view bytes = s.substr(i, len);
        i += len;
        // Control characters are dropped before the face is chosen, so a newline neither draws a
        // box nor splits a run.
        if (cp < 0x20 || cp == 0x7f) continue;
        Face face = impl_->primary.Provides(cp)    ? Face::Primary
                    : impl_->fallback.Provides(cp) ? Face::Fallback
                                                   : Face::Missing;
        // A new run starts only when the face changes: two primary characters, one fallback and
        // one primary give three segments, in text order.
        if (out.empty() || out.back().face != face) out.push_back({face, {}, 0});
        out.back().text += bytes;
        out.back().chars += 1;
    }
    return out;
}

int FontLibrary::SegmentWidth(const Segment& seg, int px) {
    if (seg.face == Face::Missing) return BoxAdvance(px) * seg.chars;
    TTF_Font* f = impl_->FontFor(seg.face, px);
    int w = 0, h = 0;
    // A font that cannot be opened or measured is given box widths: three characters at 20 px take
    // 14 * 3 = 42.
    if (!f || TTF_SizeUTF8(f, seg.text.c_str(), &w, &h) != 0) return BoxAdvance(px) * seg.chars;
    return w;
}

float FontLibrary::Width(std::string_view utf8, int px) {
    std::string key = std::to_string(px);
    // The size is all digits, so the first zero byte always ends it and no two pairs of size and
    // text share a key.
    key += '\0';
    key += utf8;
    if (auto it = impl_->widths.find(key); it != impl_->widths.end()) return it->second;
    float w = 0;
    for (const Segment& seg : Segments(utf8)) w += static_cast<float>(SegmentWidth(seg, px));
    // The whole cache is dropped when full; the new width is then the first entry.
    if (impl_->widths.size() >= MAX_CACHED_WIDTHS) impl_->widths.clear();
    impl_->widths.emplace(std::move(key), w);
    return w;
}

int FontLibrary::Ascent(Face face, int px) {
    if (face == Face::Missing) face = Face::Primary;
    TTF_Font* f = impl_->FontFor(face, px);
    // Without a font, ascent and descent share out the pixel size: 16 and 4 at 20 px.
    return f ? TTF_FontAscent(f) : px * 4 / 5;
}

int FontLibrary::Descent(Face face, int px) {
    if (face == Face::Missing) face = Face::Primary;
    TTF_Font* f = impl_->FontFor(face, px);
    // SDL_ttf reports the descent as a negative number; callers get a positive distance below the
    // baseline.
    return f ? -TTF_FontDescent(f) : px / 5;
}

int FontLibrary::BoxAdvance(int px) {
    // At 20 px the advance is 14 and the box 10 wide, leaving a gap of 4. The minimums of 2 and 1
    // keep a gap at tiny sizes.
    return std::max(2, px * 7 / 10);
}
int FontLibrary::BoxWidth(int px) {
    return std::max(1, px * 5 / 10);
}
int FontLibrary::BoxHeight(int px) {
    return std::max(1, px * 7 / 10);
}

// Returns null for a Missing or empty segment and on any failure; otherwise the caller owns the
// surface and must free it.
SDL_Surface* FontLibrary::Render(const Segment& seg, int px, uint32_t rgba) {
    if (seg.face == Face::Missing || seg.text.empty()) return nullptr;
    TTF_Font* f = impl_->FontFor(seg.face, px);
    if (!f) return nullptr;
    // Red is in the top byte and alpha in the lowest: 0xFF8000FF is opaque orange.
    SDL_Color c{static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16),
                static_cast<Uint8>(rgba >> 8), static_cast<Uint8>(rgba)};
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, seg.text.c_str(), c);
    if (!s) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return argb;
}

void FontLibrary::InstallMetrics() {
    // With no font, the provider already in TextMetrics is left in place.
    if (!HasFont()) return;
    // The callback keeps this, so the library must outlive its use. Sizes below 1 are measured as
    // 1.
    TextMetrics::SetProvider([this](std::string_view utf8, int font_size) {
        return Width(utf8, std::max(font_size, 1));
    });
}

}  // namespace platform
