#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/sdl/FontLibrary.h"

namespace platform {

namespace {

constexpr int MAX_RASTER_SIDE = 4096;
// Pictures drawn at a new size while they already have one are re-rasterised at most this many
// times a frame; the rest are drawn scaled from their nearest raster until a later frame.
constexpr int RASTER_BUDGET_PER_FRAME = 6;
constexpr size_t MAX_RASTERS_PER_SPRITE = 4;
constexpr uint64_t RASTER_KEEP_FRAMES = 600;
constexpr uint64_t TEXT_KEEP_FRAMES = 300;
constexpr uint64_t SWEEP_EVERY_FRAMES = 120;
constexpr size_t MAX_TEXT_TEXTURES = 4000;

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
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    bool opaque = false;
    uint64_t used = 0;
};

struct Sprite {
    enum class Kind { Svg, Png, Missing };
    Kind kind = Kind::Missing;
    std::string svg;  // the file, parsed again for each raster size
    int natural_w = 0, natural_h = 0;
    Texture png;                   // loaded once
    std::vector<Texture> rasters;  // SVG or placeholder rasters by output size
};

}  // namespace

struct SdlRenderer::Impl {
    SDL_Renderer* renderer;
    std::filesystem::path sprite_dir;
    std::unordered_map<std::string, Sprite> sprites;
    std::unordered_map<std::string, Texture> texts;
    Texture white;
    FontLibrary& fonts = FontLibrary::Shared();
    uint64_t frame = 0;
    int budget = 0;

    explicit Impl(SDL_Renderer* r) : renderer(r), sprite_dir(Paths::AssetsDir() / "sprites") {}

    ~Impl() { Clear(); }

    void Clear() {
        for (auto& [name, s] : sprites) {
            if (s.png.texture) SDL_DestroyTexture(s.png.texture);
            for (auto& r : s.rasters) SDL_DestroyTexture(r.texture);
        }
        sprites.clear();
        for (auto& [key, t] : texts) SDL_DestroyTexture(t.texture);
        texts.clear();
        if (white.texture) SDL_DestroyTexture(white.texture);
        white = {};
    }

    Texture MakeTexture(SDL_Surface* argb, bool linear) {
        Texture t;
        t.w = argb->w;
        t.h = argb->h;
        t.opaque = IsOpaque(argb);
        t.texture = SDL_CreateTextureFromSurface(renderer, argb);
        if (t.texture) {
            SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t.texture, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        }
        t.used = frame;
        return t;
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
                SDL_Surface* surf = ToArgb(IMG_Load(png->string().c_str()));
                if (surf) {
                    s.png = MakeTexture(surf, true);
                    SDL_FreeSurface(surf);
                    if (s.png.texture) s.kind = Sprite::Kind::Png;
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
            std::clamp(static_cast<int>(std::ceil(s.natural_w * scale - 1e-6)), 1, MAX_RASTER_SIDE);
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
        Uint32 ink_rgba =
            (Uint32{ink.R8()} << 24) | (Uint32{ink.G8()} << 16) | (Uint32{ink.B8()} << 8) | 0xff;
        for (const auto& seg : fonts.Segments(name)) {
            int seg_w = fonts.SegmentWidth(seg, px);
            if (seg.face == FontLibrary::Face::Missing) {
                for (int i = 0; i < seg.chars; ++i)
                    FillBox(s, x + i * FontLibrary::BoxAdvance(px),
                            baseline - FontLibrary::BoxHeight(px), FontLibrary::BoxWidth(px),
                            FontLibrary::BoxHeight(px), 1, Argb(s, ink));
            } else if (SDL_Surface* glyphs = fonts.Render(seg, px, ink_rgba)) {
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
            return s.png.texture ? &s.png : nullptr;
        }
        w = std::clamp(w, 1, MAX_RASTER_SIDE);
        h = std::clamp(h, 1, MAX_RASTER_SIDE);
        Texture* nearest = nullptr;
        long best = 0;
        for (auto& r : s.rasters) {
            if (r.w == w && r.h == h) {
                r.used = frame;
                return &r;
            }
            long d = std::labs(static_cast<long>(r.w) * r.h - static_cast<long>(w) * h);
            if (!nearest || d < best) nearest = &r, best = d;
        }
        if (nearest && budget <= 0) {
            nearest->used = frame;
            return nearest;
        }
        SDL_Surface* surf =
            s.kind == Sprite::Kind::Svg ? RasteriseSvg(s, w, h) : RasterisePlaceholder(name, w, h);
        if (!surf) return nearest;
        Texture t = MakeTexture(surf, true);
        SDL_FreeSurface(surf);
        if (!t.texture) return nearest;
        if (nearest) --budget;
        if (s.rasters.size() >= MAX_RASTERS_PER_SPRITE) {
            auto oldest = std::min_element(s.rasters.begin(), s.rasters.end(),
                                           [](auto& a, auto& b) { return a.used < b.used; });
            SDL_DestroyTexture(oldest->texture);
            s.rasters.erase(oldest);
        }
        s.rasters.push_back(t);
        return &s.rasters.back();
    }

    const Texture* TextTexture(const FontLibrary::Segment& seg, int px) {
        std::string key;
        key.reserve(seg.text.size() + 8);
        key += static_cast<char>('0' + static_cast<int>(seg.face));
        key += std::to_string(px);
        key += '\0';
        key += seg.text;
        auto it = texts.find(key);
        if (it != texts.end()) {
            it->second.used = frame;
            return &it->second;
        }
        SDL_Surface* surf = fonts.Render(seg, px);
        if (!surf) return nullptr;
        Texture t = MakeTexture(surf, true);
        SDL_FreeSurface(surf);
        if (!t.texture) return nullptr;
        return &texts.emplace(std::move(key), t).first->second;
    }

    void Sweep() {
        for (auto& [name, s] : sprites)
            std::erase_if(s.rasters, [&](Texture& r) {
                if (r.used + RASTER_KEEP_FRAMES >= frame) return false;
                SDL_DestroyTexture(r.texture);
                return true;
            });
        uint64_t keep = texts.size() > MAX_TEXT_TEXTURES ? 1 : TEXT_KEEP_FRAMES;
        std::erase_if(texts, [&](auto& kv) {
            if (kv.second.used + keep >= frame) return false;
            SDL_DestroyTexture(kv.second.texture);
            return true;
        });
    }

    static void Modulate(SDL_Texture* tex, Color c) {
        SDL_SetTextureColorMod(tex, c.R8(), c.G8(), c.B8());
        SDL_SetTextureAlphaMod(tex, c.A8());
    }

    void FillQuad(SDL_FRect r, float rotation, Color c) {
        if (rotation == 0) {
            SDL_SetRenderDrawBlendMode(renderer,
                                       c.A8() == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer, c.R8(), c.G8(), c.B8(), c.A8());
            SDL_RenderFillRectF(renderer, &r);
            return;
        }
        // A turned rectangle is a white texture turned like a picture, so both edges match.
        if (!white.texture) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
            if (!s) return;
            SDL_FillRect(s, nullptr, 0xffffffffu);
            white = MakeTexture(s, false);
            SDL_FreeSurface(s);
            if (!white.texture) return;
        }
        Modulate(white.texture, c);
        SDL_RenderCopyExF(renderer, white.texture, nullptr, &r, rotation, nullptr, SDL_FLIP_NONE);
    }

    void DrawSprite(const DrawCommand& cmd, const Letterbox& box, float sx, float sy) {
        Vec2 c = box.ToOutput(cmd.center);
        SDL_FRect dst{c.x - cmd.size.x * sx / 2, c.y - cmd.size.y * sy / 2, cmd.size.x * sx,
                      cmd.size.y * sy};
        if (cmd.sprite.empty()) {
            FillQuad(dst, cmd.rotation, cmd.color);
            return;
        }
        const Texture* t = SpriteTexture(cmd.sprite, static_cast<int>(std::lround(dst.w)),
                                         static_cast<int>(std::lround(dst.h)));
        if (!t) return;
        Modulate(t->texture, cmd.color);
        SDL_SetTextureBlendMode(t->texture, t->opaque && cmd.color.A8() == 255
                                                ? SDL_BLENDMODE_NONE
                                                : SDL_BLENDMODE_BLEND);
        int flip = (cmd.flip_x ? SDL_FLIP_HORIZONTAL : 0) | (cmd.flip_y ? SDL_FLIP_VERTICAL : 0);
        if (cmd.rotation == 0 && flip == 0)
            SDL_RenderCopyF(renderer, t->texture, nullptr, &dst);
        else
            SDL_RenderCopyExF(renderer, t->texture, nullptr, &dst, cmd.rotation, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
    }

    void DrawText(const DrawCommand& cmd, const Letterbox& box, float sx, float sy) {
        int px = std::clamp(static_cast<int>(std::lround(cmd.font_size * sy)), 1, 1024);
        float line_h = cmd.line_height * sy;
        Vec2 c = box.ToOutput(cmd.center);
        float half_w = cmd.size.x * sx / 2;
        float top = c.y - line_h * static_cast<float>(cmd.lines.size()) / 2;
        int ascent = fonts.Ascent(FontLibrary::Face::Primary, px);
        int descent = fonts.Descent(FontLibrary::Face::Primary, px);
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
                } else if (const Texture* t = TextTexture(p.seg, px)) {
                    SDL_FRect dst{x, baseline - fonts.Ascent(p.seg.face, px),
                                  static_cast<float>(t->w), static_cast<float>(t->h)};
                    Modulate(t->texture, p.color);
                    if (cmd.rotation == 0) {
                        SDL_RenderCopyF(renderer, t->texture, nullptr, &dst);
                    } else {
                        // Every piece turns about the label's centre, so the block turns whole.
                        SDL_FPoint pivot{c.x - dst.x, c.y - dst.y};
                        SDL_RenderCopyExF(renderer, t->texture, nullptr, &dst, cmd.rotation, &pivot,
                                          SDL_FLIP_NONE);
                    }
                }
                x += p.width;
            }
        }
    }
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : impl_(std::make_unique<Impl>(renderer)) {}

SdlRenderer::~SdlRenderer() = default;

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
    im.budget = RASTER_BUDGET_PER_FRAME;
    SDL_Renderer* r = im.renderer;
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    if (box.view_w <= 0 || box.view_h <= 0) return;
    SDL_Rect view{box.view_x, box.view_y, box.view_w, box.view_h};
    SDL_RenderSetClipRect(r, &view);
    float sx = static_cast<float>(box.view_w) / Engine::SCREEN_WIDTH;
    float sy = static_cast<float>(box.view_h) / Engine::SCREEN_HEIGHT;
    for (const DrawCommand& cmd : list.Commands()) {
        if (cmd.kind == DrawCommand::Kind::Sprite)
            im.DrawSprite(cmd, box, sx, sy);
        else
            im.DrawText(cmd, box, sx, sy);
    }
    SDL_RenderSetClipRect(r, nullptr);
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
