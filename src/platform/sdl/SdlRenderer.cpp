#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/scene/Engine.h"
#include "platform/sdl/FontLibrary.h"
#include "platform/sdl/SurfacePainter.h"

namespace platform {

namespace {

constexpr int MAX_RASTER_SIDE = 4096;
// Pictures drawn at a new size while they already have one (a picture growing in a tween) are
// re-rasterised up to this many pixels a frame by default; the rest are drawn scaled from their
// nearest raster until a later frame.
constexpr long DEFAULT_RASTER_BUDGET = 1'000'000;
constexpr size_t MAX_RASTERS_PER_SPRITE = 64;  // one picture may be drawn at many sizes
constexpr uint64_t RASTER_KEEP_FRAMES = 600;
constexpr uint64_t TEXT_KEEP_FRAMES = 300;
constexpr uint64_t SWEEP_EVERY_FRAMES = 120;
constexpr size_t MAX_TEXT_TEXTURES = 4000;
constexpr uint64_t VARIANT_KEEP_FRAMES = 2;

bool IsOpaque(SDL_Surface* s) {
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
        auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) != 0xff) {
                opaque = false;
                break;
            }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}

// ARGB8888 copy of any surface (the format every blit here is fastest in); frees the input.
SDL_Surface* ToArgb(SDL_Surface* s) {
    if (!s) return nullptr;
    if (s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
    SDL_Surface* out = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return out;
}

Uint32 Argb(SDL_Surface* s, Color c) {
    return SDL_MapRGBA(s->format, c.R8(), c.G8(), c.B8(), c.A8());
}

void FillBox(SDL_Surface* s, int x, int y, int w, int h, int t, Uint32 color) {
    SDL_Rect edges[] = {{x, y, w, t}, {x, y + h - t, w, t}, {x, y, t, h}, {x + w - t, y, t, h}};
    for (auto& e : edges) SDL_FillRect(s, &e, color);
}

struct Texture {
    SDL_Texture* texture = nullptr;  // none when painting straight into the target
    SDL_Surface* pixels = nullptr;   // kept on software renderers, to derive variants from
    int w = 0, h = 0;
    int key_w = 0, key_h = 0;  // the drawn size a raster was made for
    bool opaque = false;
    uint64_t id = 0;
    uint64_t used = 0;
};

struct Sprite {
    enum class Kind { Svg, Png, Missing };
    Kind kind = Kind::Missing;
    std::string svg;  // the file, parsed again for each raster size
    int natural_w = 0, natural_h = 0;
    Texture png;                   // loaded once
    std::vector<Texture> rasters;  // SVG or placeholder rasters by drawn size
};

// A texture as drawn by a software renderer: scaled, turned, mirrored and tinted in advance.
// SDL's software blits are fast only for an unscaled copy without colour or alpha modulation
// (several times slower otherwise), so each such variant is made once and then copied plainly.
struct VariantKey {
    uint64_t id;
    int w, h, turn, flip;  // turn in hundredths of a degree
    uint32_t rgba;
    friend bool operator==(const VariantKey&, const VariantKey&) = default;
};
struct VariantHash {
    size_t operator()(const VariantKey& k) const {
        uint64_t h = k.id * 0x9E3779B97F4A7C15ull;
        for (uint64_t v :
             {uint64_t(uint32_t(k.w)), uint64_t(uint32_t(k.h)), uint64_t(uint32_t(k.turn)),
              uint64_t(uint32_t(k.flip)), uint64_t(k.rgba)})
            h = (h ^ v) * 0x100000001B3ull;
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

uint32_t Pack(Color c) {
    return (uint32_t{c.R8()} << 24) | (uint32_t{c.G8()} << 16) | (uint32_t{c.B8()} << 8) | c.A8();
}

inline uint32_t Mul255(uint32_t a, uint32_t b) {
    return (a * b + 127) / 255;
}

// The picture in `src` drawn w x h, turned `turn` degrees clockwise, mirrored by `flip` (SDL
// flags, before the turn) and multiplied by `tint`, in the smallest box holding it. Bilinear
// sampling on premultiplied colour; turned edges get their coverage as alpha.
SDL_Surface* MakeVariant(SDL_Surface* src, int w, int h, float turn, int flip, Color tint) {
    const float rad = turn * 0.017453292519943295f;
    const float cs = turn == 0 ? 1.f : std::cos(rad), sn = turn == 0 ? 0.f : std::sin(rad);
    const int ow =
        std::max(1, static_cast<int>(std::lround(std::fabs(w * cs) + std::fabs(h * sn))));
    const int oh =
        std::max(1, static_cast<int>(std::lround(std::fabs(w * sn) + std::fabs(h * cs))));
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    const uint32_t tr = tint.R8(), tg = tint.G8(), tb = tint.B8(), ta = tint.A8();
    const int sw = src->w, sh = src->h;
    const auto* sp = static_cast<const uint32_t*>(src->pixels);
    const int spitch = src->pitch / 4, opitch = out->pitch / 4;
    auto* op = static_cast<uint32_t*>(out->pixels);
    auto tinted = [&](uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
        return (Mul255(a, ta) << 24) | (Mul255(r, tr) << 16) | (Mul255(g, tg) << 8) | Mul255(b, tb);
    };
    if (turn == 0 && flip == 0 && w == sw && h == sh) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t p = sp[y * spitch + x];
                op[y * opitch + x] = tinted(p >> 24, (p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
            }
        return out;
    }
    const float kx = static_cast<float>(sw) / w, ky = static_cast<float>(sh) / h;
    const bool turned = turn != 0;
    for (int y = 0; y < oh; ++y) {
        for (int x = 0; x < ow; ++x) {
            float dx = x + 0.5f - ow / 2.f, dy = y + 0.5f - oh / 2.f;
            float u = dx * cs + dy * sn, v = -dx * sn + dy * cs;
            if (flip & SDL_FLIP_HORIZONTAL) u = -u;
            if (flip & SDL_FLIP_VERTICAL) v = -v;
            float lu = u + w / 2.f, lv = v + h / 2.f;
            float cover = 1;
            if (turned) {
                cover = std::clamp(0.5f + std::min(lu, w - lu), 0.f, 1.f) *
                        std::clamp(0.5f + std::min(lv, h - lv), 0.f, 1.f);
                if (cover <= 0) continue;
            }
            float fx = lu * kx - 0.5f, fy = lv * ky - 0.5f;
            int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
            float ax = fx - x0, ay = fy - y0;
            int x1 = std::clamp(x0 + 1, 0, sw - 1), y1 = std::clamp(y0 + 1, 0, sh - 1);
            x0 = std::clamp(x0, 0, sw - 1), y0 = std::clamp(y0, 0, sh - 1);
            const uint32_t px[4] = {sp[y0 * spitch + x0], sp[y0 * spitch + x1],
                                    sp[y1 * spitch + x0], sp[y1 * spitch + x1]};
            const float wt[4] = {(1 - ax) * (1 - ay), ax * (1 - ay), (1 - ax) * ay, ax * ay};
            float a = 0, r = 0, g = 0, b = 0;
            for (int k = 0; k < 4; ++k) {
                float pa = static_cast<float>(px[k] >> 24) * wt[k];
                a += pa;
                r += pa * ((px[k] >> 16) & 0xff);
                g += pa * ((px[k] >> 8) & 0xff);
                b += pa * (px[k] & 0xff);
            }
            if (a <= 0.01f) continue;
            r /= a, g /= a, b /= a;
            a *= cover;
            op[y * opitch + x] =
                tinted(static_cast<uint32_t>(a + 0.5f), static_cast<uint32_t>(r + 0.5f),
                       static_cast<uint32_t>(g + 0.5f), static_cast<uint32_t>(b + 0.5f));
        }
    }
    return out;
}

}  // namespace

struct SdlRenderer::Impl {
    SDL_Renderer* renderer;
    // Paints into the software renderer's target when it is at hand: everything but the boxes
    // of missing glyphs is then drawn here rather than by SDL.
    std::optional<SurfacePainter> painter;
    SDL_Rect view{};
    SDL_Rect clip{};  // where the command being drawn may paint: the view, or less
    bool software = false;
    std::filesystem::path sprite_dir;
    std::unordered_map<std::string, Sprite> sprites;
    std::unordered_map<std::string, Texture> texts;
    std::unordered_map<VariantKey, Texture, VariantHash> variants;
    Texture white;
    FontLibrary& fonts = FontLibrary::Shared();
    uint64_t frame = 0;
    uint64_t next_id = 1;
    long budget_per_frame = DEFAULT_RASTER_BUDGET;
    long budget = 0;

    Impl(SDL_Renderer* r, SDL_Surface* target)
        : renderer(r), sprite_dir(Paths::AssetsDir() / "sprites") {
        SDL_RendererInfo info{};
        software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        if (software && target && target->format->format == SDL_PIXELFORMAT_ARGB8888 &&
            !SDL_MUSTLOCK(target))
            painter.emplace(static_cast<uint32_t*>(target->pixels), target->w, target->h,
                            target->pitch / 4);
    }

    ~Impl() { Clear(); }

    static void Release(const Texture& t) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        if (t.pixels) SDL_FreeSurface(t.pixels);
    }

    void Clear() {
        for (auto& [name, s] : sprites) {
            Release(s.png);
            for (const auto& r : s.rasters) Release(r);
        }
        sprites.clear();
        for (auto& [key, t] : texts) Release(t);
        texts.clear();
        for (auto& [key, t] : variants) Release(t);
        variants.clear();
        Release(white);
        white = {};
    }

    // Takes the ARGB8888 surface.
    Texture MakeTexture(SDL_Surface* argb) {
        Texture t;
        t.w = argb->w;
        t.h = argb->h;
        t.opaque = IsOpaque(argb);
        t.id = next_id++;
        t.used = frame;
        // Painting straight into the target reads the pixels only: an SDL texture would be a
        // second copy of them, made for nothing.
        if (!painter) t.texture = SDL_CreateTextureFromSurface(renderer, argb);
        if (t.texture) {
            SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
        }
        if (painter || (software && t.texture))
            t.pixels = argb;
        else
            SDL_FreeSurface(argb);
        return t;
    }

    // Whether a texture can be drawn by this renderer.
    bool Usable(const Texture& t) const {
        return painter ? t.pixels != nullptr : t.texture != nullptr;
    }

    Sprite& Lookup(const std::string& name) {
        auto it = sprites.find(name);
        if (it != sprites.end()) return it->second;
        Sprite s;
        // Sprite names come from scene data; one that would leave the folder has no picture.
        if (auto svg = Paths::Confine(sprite_dir, name + ".svg");
            svg && std::filesystem::is_regular_file(*svg)) {
            std::ifstream in(*svg, std::ios::binary);
            s.svg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            SDL_RWops* rw = SDL_RWFromConstMem(s.svg.data(), static_cast<int>(s.svg.size()));
            SDL_Surface* probe = rw ? IMG_LoadSVG_RW(rw) : nullptr;
            if (rw) SDL_RWclose(rw);
            if (probe && probe->w > 0 && probe->h > 0) {
                s.kind = Sprite::Kind::Svg;
                s.natural_w = probe->w;
                s.natural_h = probe->h;
            } else {
                Log::Warn("sprites: cannot read " + svg->string() + ": " + IMG_GetError());
                s.svg.clear();
            }
            if (probe) SDL_FreeSurface(probe);
        }
        if (s.kind == Sprite::Kind::Missing) {
            if (auto png = Paths::Confine(sprite_dir, name + ".png");
                png && std::filesystem::is_regular_file(*png)) {
                if (SDL_Surface* surf = ToArgb(IMG_Load(png->string().c_str()))) {
                    s.png = MakeTexture(surf);
                    if (Usable(s.png)) s.kind = Sprite::Kind::Png;
                }
                if (s.kind != Sprite::Kind::Png)
                    Log::Warn("sprites: cannot read " + png->string() + ": " + IMG_GetError());
            }
        }
        return sprites.emplace(name, std::move(s)).first->second;
    }

    SDL_Surface* RasteriseSvg(const Sprite& s, int w, int h) {
        SDL_RWops* rw = SDL_RWFromConstMem(s.svg.data(), static_cast<int>(s.svg.size()));
        if (!rw) return nullptr;
        // The loader keeps the picture's aspect: rasterise so that it covers w x h, and let the
        // copy squeeze the other side when the sprite is drawn with another aspect.
        double scale =
            std::max(static_cast<double>(w) / s.natural_w, static_cast<double>(h) / s.natural_h);
        int raster_w =
            std::clamp(static_cast<int>(std::lround(s.natural_w * scale)), 1, MAX_RASTER_SIDE);
        SDL_Surface* surf = ToArgb(IMG_LoadSizedSVG_RW(rw, raster_w, 0));
        SDL_RWclose(rw);
        return surf;
    }

    SDL_Surface* RasterisePlaceholder(const std::string& name, int w, int h) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return nullptr;
        Color fill = PlaceholderColor(name);
        SDL_FillRect(s, nullptr, Argb(s, fill));
        int t = std::clamp(std::min(w, h) / 30, 1, 6);
        FillBox(s, 0, 0, w, h, t, Argb(s, {fill.r * 0.55f, fill.g * 0.55f, fill.b * 0.55f, 1}));
        float luma = 0.299f * fill.r + 0.587f * fill.g + 0.114f * fill.b;
        Color ink = luma > 0.55f ? Color{0.05f, 0.05f, 0.05f, 1} : Color{1, 1, 1, 1};
        int room = w - 2 * t - 4;
        if (room < 6 || h < 8 || name.empty()) return s;
        int px = std::clamp(h / 4, 6, 64);
        while (px > 6 && fonts.Width(name, px) > room) px = std::max(6, px * 17 / 20);
        int text_w = static_cast<int>(fonts.Width(name, px));
        int ascent = fonts.Ascent(FontLibrary::Face::Primary, px);
        int descent = fonts.Descent(FontLibrary::Face::Primary, px);
        int x = (w - std::min(text_w, room)) / 2;
        int baseline = (h - (ascent + descent)) / 2 + ascent;
        for (const auto& seg : fonts.Segments(name)) {
            int seg_w = fonts.SegmentWidth(seg, px);
            if (seg.face == FontLibrary::Face::Missing) {
                for (int i = 0; i < seg.chars; ++i)
                    FillBox(s, x + i * FontLibrary::BoxAdvance(px),
                            baseline - FontLibrary::BoxHeight(px), FontLibrary::BoxWidth(px),
                            FontLibrary::BoxHeight(px), 1, Argb(s, ink));
            } else if (SDL_Surface* glyphs = fonts.Render(seg, px, Pack(ink))) {
                SDL_Rect dst{x, baseline - fonts.Ascent(seg.face, px), glyphs->w, glyphs->h};
                SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_BLEND);
                SDL_BlitSurface(glyphs, nullptr, s, &dst);
                SDL_FreeSurface(glyphs);
            }
            x += seg_w;
        }
        return s;
    }

    // The texture of a sprite drawn w x h output pixels (nullptr: nothing to draw).
    const Texture* SpriteTexture(const std::string& name, int w, int h) {
        Sprite& s = Lookup(name);
        if (s.kind == Sprite::Kind::Png) {
            s.png.used = frame;
            return Usable(s.png) ? &s.png : nullptr;
        }
        w = std::clamp(w, 1, MAX_RASTER_SIDE);
        h = std::clamp(h, 1, MAX_RASTER_SIDE);
        Texture* nearest = nullptr;
        long best = 0;
        for (auto& r : s.rasters) {
            if (r.key_w == w && r.key_h == h) {
                r.used = frame;
                return &r;
            }
            long d = std::labs(static_cast<long>(r.key_w) * r.key_h - static_cast<long>(w) * h);
            if (!nearest || d < best) nearest = &r, best = d;
        }
        if (nearest && budget_per_frame >= 0 && budget <= 0) {
            nearest->used = frame;
            return nearest;
        }
        SDL_Surface* surf =
            s.kind == Sprite::Kind::Svg ? RasteriseSvg(s, w, h) : RasterisePlaceholder(name, w, h);
        if (!surf) return nearest;
        Texture t = MakeTexture(surf);
        if (!Usable(t)) return nearest;
        t.key_w = w, t.key_h = h;
        if (nearest) budget -= static_cast<long>(w) * h;
        if (s.rasters.size() >= MAX_RASTERS_PER_SPRITE) {
            auto oldest = std::min_element(s.rasters.begin(), s.rasters.end(),
                                           [](auto& a, auto& b) { return a.used < b.used; });
            Release(*oldest);
            s.rasters.erase(oldest);
        }
        s.rasters.push_back(t);
        return &s.rasters.back();
    }

    // A piece of text in its colour (colour and alpha are part of the glyphs, so drawing needs
    // no modulation).
    const Texture* TextTexture(const FontLibrary::Segment& seg, int px, Color color) {
        std::string key;
        key.reserve(seg.text.size() + 24);
        key += static_cast<char>('0' + static_cast<int>(seg.face));
        key += std::to_string(px);
        key += ':';
        key += std::to_string(Pack(color));
        key += '\0';
        key += seg.text;
        auto it = texts.find(key);
        if (it != texts.end()) {
            it->second.used = frame;
            return &it->second;
        }
        SDL_Surface* surf = fonts.Render(seg, px, Pack(color));
        if (!surf) return nullptr;
        Texture t = MakeTexture(surf);
        if (!Usable(t)) return nullptr;
        return &texts.emplace(std::move(key), t).first->second;
    }

    const Texture* White() {
        if (!Usable(white)) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
            if (!s) return nullptr;
            SDL_FillRect(s, nullptr, 0xffffffffu);
            white = MakeTexture(s);
        }
        return Usable(white) ? &white : nullptr;
    }

    const Texture* Variant(const Texture& base, int w, int h, float turn, int flip, Color tint) {
        VariantKey key{base.id, w, h, static_cast<int>(std::lround(turn * 100)), flip, Pack(tint)};
        auto it = variants.find(key);
        if (it != variants.end()) {
            it->second.used = frame;
            return &it->second;
        }
        if (!base.pixels) return nullptr;
        SDL_Surface* surf = MakeVariant(base.pixels, w, h, turn, flip, tint);
        if (!surf) return nullptr;
        Texture t = MakeTexture(surf);
        if (!Usable(t)) return nullptr;
        return &variants.emplace(key, t).first->second;
    }

    // Whole pixels, and the texture's own size when it is within a pixel of the wanted one: a
    // copy that needs no scaling is the fast one, in software above all.
    static std::pair<int, int> DrawnSize(const Texture& t, float w, float h) {
        int wi = std::max(1, static_cast<int>(std::lround(w)));
        int hi = std::max(1, static_cast<int>(std::lround(h)));
        if (std::abs(t.w - wi) <= 1 && std::abs(t.h - hi) <= 1) wi = t.w, hi = t.h;
        return {wi, hi};
    }

    // What a software renderer copies for a texture drawn w x h around `c`, and where (`r`):
    // the texture itself or its variant, nullptr when that cannot be made. The shape (size,
    // turn, mirror) is made once and cached; a tint is blended in as the picture is painted
    // into the target (fades change it every frame), else made part of the cached variant.
    const Texture* SoftwareCopy(const Texture& t, Vec2 c, float w, float h, float turn, int flip,
                                Color tint, SDL_Rect& r) {
        const auto [wi, hi] = DrawnSize(t, w, h);
        const bool exact = turn == 0 && flip == 0 && wi == t.w && hi == t.h;
        const bool bake_tint = Pack(tint) != 0xffffffffu && !painter;
        const Texture* draw = &t;
        if (!exact || bake_tint) {
            draw = Variant(t, wi, hi, turn, flip, bake_tint ? tint : Color{1, 1, 1, 1});
            if (!draw) return nullptr;
        }
        r = {static_cast<int>(std::lround(c.x - draw->w / 2.0)),
             static_cast<int>(std::lround(c.y - draw->h / 2.0)), draw->w, draw->h};
        return draw;
    }

    // Draws a texture w x h output pixels around `c`, turned, mirrored and tinted.
    void DrawTexture(const Texture& t, Vec2 c, float w, float h, float turn, int flip, Color tint) {
        const bool white_tint = Pack(tint) == 0xffffffffu;
        if (software) {
            SDL_Rect r;
            const Texture* draw = SoftwareCopy(t, c, w, h, turn, flip, tint, r);
            if (!draw) return;
            if (painter) {
                const SurfacePainter::Image image{
                    static_cast<const uint32_t*>(draw->pixels->pixels), draw->w, draw->h,
                    draw->pixels->pitch / 4};
                if (!white_tint)
                    painter->BlendTinted(image, r.x, r.y, tint);
                else if (draw->opaque)
                    painter->Copy(image, r.x, r.y);
                else
                    painter->Blend(image, r.x, r.y);
                return;
            }
            SDL_SetTextureBlendMode(draw->texture,
                                    draw->opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_RenderCopy(renderer, draw->texture, nullptr, &r);
            return;
        }
        const auto [wi, hi] = DrawnSize(t, w, h);
        SDL_SetTextureColorMod(t.texture, tint.R8(), tint.G8(), tint.B8());
        SDL_SetTextureAlphaMod(t.texture, tint.A8());
        SDL_SetTextureBlendMode(
            t.texture, t.opaque && tint.A8() == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_FRect r{std::round(c.x - wi / 2.f), std::round(c.y - hi / 2.f), static_cast<float>(wi),
                    static_cast<float>(hi)};
        if (turn == 0 && flip == 0)
            SDL_RenderCopyF(renderer, t.texture, nullptr, &r);
        else
            SDL_RenderCopyExF(renderer, t.texture, nullptr, &r, turn, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
    }

    void Sweep() {
        for (auto& [name, s] : sprites)
            std::erase_if(s.rasters, [&](Texture& r) {
                if (r.used + RASTER_KEEP_FRAMES >= frame) return false;
                Release(r);
                return true;
            });
        uint64_t keep = texts.size() > MAX_TEXT_TEXTURES ? 1 : TEXT_KEEP_FRAMES;
        std::erase_if(texts, [&](auto& kv) {
            if (kv.second.used + keep >= frame) return false;
            Release(kv.second);
            return true;
        });
    }

    // Variants are cheap to remake and some change every frame (fades): keep only the ones
    // drawn in the last frames.
    void SweepVariants() {
        std::erase_if(variants, [&](auto& kv) {
            if (kv.second.used + VARIANT_KEEP_FRAMES >= frame) return false;
            Release(kv.second);
            return true;
        });
    }

    // The whole pixels of an unturned rectangle w x h around `c`; an opaque one is at least one
    // pixel wide and high, as SDL fills it.
    static PixelRect QuadRect(Vec2 c, float w, float h, bool opaque) {
        PixelRect r{static_cast<int>(std::lround(c.x - w / 2)),
                    static_cast<int>(std::lround(c.y - h / 2)), static_cast<int>(std::lround(w)),
                    static_cast<int>(std::lround(h))};
        if (opaque) r.w = std::max(r.w, 1), r.h = std::max(r.h, 1);
        return r;
    }

    void FillQuad(Vec2 c, float w, float h, float turn, Color color) {
        const bool opaque = color.A8() == 255;
        if (turn == 0 && painter) {
            if (opaque)
                painter->Fill(QuadRect(c, w, h, true), color);
            else
                painter->BlendFill(QuadRect(c, w, h, false), color);
            return;
        }
        if (turn == 0 && (!software || opaque)) {
            SDL_SetRenderDrawBlendMode(renderer, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer, color.R8(), color.G8(), color.B8(), color.A8());
            SDL_FRect r{std::round(c.x - w / 2), std::round(c.y - h / 2), std::round(w),
                        std::round(h)};
            SDL_RenderFillRectF(renderer, &r);
            return;
        }
        // Turned (or, in software, see-through) rectangles are a white texture drawn like a
        // picture, so their edges match the pictures'.
        if (const Texture* t = White()) DrawTexture(*t, c, w, h, turn, 0, color);
    }

    static bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    }

    // The output pixels a command may paint: the view, cut down to the command's clip.
    SDL_Rect ClipRect(const DrawCommand& cmd, const Letterbox& box) const {
        if (!cmd.clip) return view;
        const Vec2 a = box.ToOutput({cmd.clip->x, cmd.clip->y});
        const Vec2 b = box.ToOutput({cmd.clip->x + cmd.clip->w, cmd.clip->y + cmd.clip->h});
        const int x0 = std::max(view.x, static_cast<int>(std::lround(a.x)));
        const int y0 = std::max(view.y, static_cast<int>(std::lround(a.y)));
        const int x1 = std::min(view.x + view.w, static_cast<int>(std::lround(b.x)));
        const int y1 = std::min(view.y + view.h, static_cast<int>(std::lround(b.y)));
        return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }

    // Paints from now on only inside `r`, with SDL and the direct painter alike.
    void SetClip(const SDL_Rect& r) {
        if (SameRect(r, clip)) return;
        clip = r;
        SDL_RenderSetClipRect(renderer, &clip);
        if (painter) painter->SetClip({clip.x, clip.y, clip.w, clip.h});
    }

    static int Flip(const DrawCommand& cmd) {
        return (cmd.flip_x ? SDL_FLIP_HORIZONTAL : 0) | (cmd.flip_y ? SDL_FLIP_VERTICAL : 0);
    }

    void DrawSprite(const DrawCommand& cmd, const Letterbox& box, float sx, float sy) {
        Vec2 c = box.ToOutput(cmd.center);
        float w = cmd.size.x * sx, h = cmd.size.y * sy;
        if (cmd.sprite.empty()) {
            FillQuad(c, w, h, cmd.rotation, cmd.color);
            return;
        }
        const Texture* t = SpriteTexture(cmd.sprite, static_cast<int>(std::lround(w)),
                                         static_cast<int>(std::lround(h)));
        if (!t) return;
        DrawTexture(*t, c, w, h, cmd.rotation, Flip(cmd), cmd.color);
    }

    // Whether painting the command sets every pixel of the view to an opaque colour, so that
    // nothing drawn before it shows. Only what is drawn anyway is rasterised to find out: the
    // command is at or after the first one drawn.
    bool CoversView(const DrawCommand& cmd, const Letterbox& box, float sx, float sy) {
        if (cmd.kind != DrawCommand::Kind::Sprite || cmd.rotation != 0 || cmd.color.A8() != 255)
            return false;
        if (cmd.clip && !SameRect(ClipRect(cmd, box), view)) return false;
        const float w = cmd.size.x * sx, h = cmd.size.y * sy;
        // A picture is drawn at most a pixel larger than asked (to be copied unscaled).
        if (w + 2 < view.w || h + 2 < view.h) return false;
        const Vec2 c = box.ToOutput(cmd.center);
        const PixelRect all{view.x, view.y, view.w, view.h};
        if (cmd.sprite.empty()) return QuadRect(c, w, h, true).Contains(all);
        const Texture* t = SpriteTexture(cmd.sprite, static_cast<int>(std::lround(w)),
                                         static_cast<int>(std::lround(h)));
        SDL_Rect r;
        const Texture* draw = t ? SoftwareCopy(*t, c, w, h, 0, Flip(cmd), cmd.color, r) : nullptr;
        return draw && draw->opaque && PixelRect{r.x, r.y, r.w, r.h}.Contains(all);
    }

    void DrawText(const DrawCommand& cmd, const Letterbox& box, float sx, float sy) {
        int px = std::clamp(static_cast<int>(std::lround(cmd.font_size * sy)), 1, 1024);
        float line_h = cmd.line_height * sy;
        Vec2 c = box.ToOutput(cmd.center);
        float half_w = cmd.size.x * sx / 2;
        float top = c.y - line_h * static_cast<float>(cmd.lines.size()) / 2;
        int ascent = fonts.Ascent(FontLibrary::Face::Primary, px);
        int descent = fonts.Descent(FontLibrary::Face::Primary, px);
        const float rad = cmd.rotation * 0.017453292519943295f;
        const float cs = std::cos(rad), sn = std::sin(rad);
        struct Piece {
            FontLibrary::Segment seg;
            Color color;
            int width;
        };
        std::vector<Piece> pieces;
        for (size_t i = 0; i < cmd.lines.size(); ++i) {
            pieces.clear();
            int line_w = 0;
            for (const DrawSpan& span : cmd.lines[i].spans)
                for (auto& seg : fonts.Segments(span.text)) {
                    int w = fonts.SegmentWidth(seg, px);
                    line_w += w;
                    pieces.push_back({std::move(seg), span.color, w});
                }
            if (pieces.empty()) continue;
            // A long text in a scroll view shows a few of its lines: the others (with a font
            // size of margin for glyphs reaching out of their line) need no painting.
            const float line_top = top + i * line_h;
            if (cmd.rotation == 0 &&
                (line_top + line_h + px < clip.y || line_top - px > clip.y + clip.h))
                continue;
            float x = cmd.align == TextAlign::Left    ? c.x - half_w
                      : cmd.align == TextAlign::Right ? c.x + half_w - line_w
                                                      : c.x - line_w / 2.f;
            float baseline =
                std::round(top + i * line_h + (line_h - (ascent + descent)) / 2 + ascent);
            x = std::round(x);
            for (const Piece& p : pieces) {
                if (p.seg.face == FontLibrary::Face::Missing) {
                    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
                    SDL_SetRenderDrawColor(renderer, p.color.R8(), p.color.G8(), p.color.B8(),
                                           p.color.A8());
                    for (int k = 0; k < p.seg.chars; ++k) {
                        SDL_FRect r{x + k * FontLibrary::BoxAdvance(px),
                                    baseline - FontLibrary::BoxHeight(px),
                                    static_cast<float>(FontLibrary::BoxWidth(px)),
                                    static_cast<float>(FontLibrary::BoxHeight(px))};
                        SDL_RenderDrawRectF(renderer, &r);
                    }
                    // Drawn by SDL: done before anything else is painted over them.
                    if (painter) SDL_RenderFlush(renderer);
                } else if (const Texture* t = TextTexture(p.seg, px, p.color)) {
                    // The piece's centre, turned about the label's centre with the whole block.
                    float dx = x + t->w / 2.f - c.x;
                    float dy = baseline - fonts.Ascent(p.seg.face, px) + t->h / 2.f - c.y;
                    Vec2 at{c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs};
                    DrawTexture(*t, at, static_cast<float>(t->w), static_cast<float>(t->h),
                                cmd.rotation, 0, {1, 1, 1, 1});
                }
                x += p.width;
            }
        }
    }
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target)
    : impl_(std::make_unique<Impl>(renderer, target)) {}

SdlRenderer::~SdlRenderer() = default;

void SdlRenderer::SetRasterBudget(long pixels_per_frame) {
    impl_->budget_per_frame = pixels_per_frame;
}

void SdlRenderer::SetSpriteDir(std::filesystem::path dir) {
    impl_->Clear();
    impl_->sprite_dir = std::move(dir);
}

bool SdlRenderer::HasPicture(std::string_view sprite) {
    return impl_->Lookup(std::string(sprite)).kind != Sprite::Kind::Missing;
}

void SdlRenderer::Draw(const DrawList& list, const Letterbox& box) {
    Impl& im = *impl_;
    ++im.frame;
    im.budget = im.budget_per_frame;
    SDL_Renderer* r = im.renderer;
    SDL_RenderSetClipRect(r, nullptr);
    const bool shown = box.view_w > 0 && box.view_h > 0;
    const SDL_Rect view{box.view_x, box.view_y, box.view_w, box.view_h};
    im.view = view;
    const float sx = static_cast<float>(box.view_w) / Engine::SCREEN_WIDTH;
    const float sy = static_cast<float>(box.view_h) / Engine::SCREEN_HEIGHT;
    const std::vector<DrawCommand>& commands = list.Commands();
    size_t first = 0;
    if (im.painter) {
        // What is under the last command that covers the whole view with opaque colour (a
        // location's background, a scene's cover) cannot show: drawing starts there, and only
        // the bars around the view need clearing.
        SurfacePainter& p = *im.painter;
        bool covered = false;
        for (size_t i = commands.size(); shown && i-- > 0;)
            if (im.CoversView(commands[i], box, sx, sy)) {
                first = i;
                covered = true;
                break;
            }
        const int ow = p.Width(), oh = p.Height(), right = view.x + view.w,
                  bottom = view.y + view.h;
        p.SetClip({0, 0, ow, oh});
        const Color black{0, 0, 0, 1};
        if (covered) {
            p.Fill({0, 0, ow, view.y}, black);
            p.Fill({0, bottom, ow, oh - bottom}, black);
            p.Fill({0, view.y, view.x, view.h}, black);
            p.Fill({right, view.y, ow - right, view.h}, black);
        } else {
            p.Fill({0, 0, ow, oh}, black);
        }
        p.SetClip({view.x, view.y, view.w, view.h});
    } else {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
    }
    if (!shown) return;
    SDL_RenderSetClipRect(r, &view);
    im.clip = view;
    for (size_t i = first; i < commands.size(); ++i) {
        const DrawCommand& cmd = commands[i];
        const SDL_Rect clip = im.ClipRect(cmd, box);
        if (clip.w <= 0 || clip.h <= 0) continue;
        im.SetClip(clip);
        if (cmd.kind == DrawCommand::Kind::Sprite)
            im.DrawSprite(cmd, box, sx, sy);
        else
            im.DrawText(cmd, box, sx, sy);
    }
    SDL_RenderSetClipRect(r, nullptr);
    im.SweepVariants();
    if (im.frame % SWEEP_EVERY_FRAMES == 0) im.Sweep();
}

Color SdlRenderer::PlaceholderColor(std::string_view sprite) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char ch : sprite) h = (h ^ ch) * 16777619u;
    float hue = static_cast<float>(h % 360u);
    float sat = 0.45f + static_cast<float>((h >> 9) % 30u) / 100.f;   // 0.45 .. 0.74
    float val = 0.62f + static_cast<float>((h >> 17) % 24u) / 100.f;  // 0.62 .. 0.85
    float c = val * sat, x = c * (1 - std::fabs(std::fmod(hue / 60.f, 2.f) - 1)), m = val - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue / 60.f)) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    return {r + m, g + m, b + m, 1};
}

}  // namespace platform
