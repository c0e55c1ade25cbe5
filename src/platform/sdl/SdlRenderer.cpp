#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Config.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SpriteFiles.h"
#include "platform/sdl/FontLibrary.h"
#include "platform/sdl/ImageScale.h"
#include "platform/sdl/SurfacePainter.h"

namespace platform {

namespace {

constexpr int MAX_RASTER_SIDE = 4096;
// Pictures drawn at a new size while they already have one (a picture growing in a tween) are
// resized anew up to this many pixels a frame by default; the rest are drawn scaled from their
// nearest size until a later frame.
constexpr long DEFAULT_RASTER_BUDGET = 1'000'000;
constexpr size_t MAX_RASTERS_PER_SPRITE = 64;  // one picture may be drawn at many sizes
// Pictures not drawn for this long are let go (loaded again from their file when shown), and
// beyond this many bytes of pictures held the ones drawn longest ago go first, though never one
// on screen: the locations and close-ups of a stage are far more than a screen holds. About
// four pictures the size of the screen.
constexpr double PICTURE_KEEP_SECONDS = 30;
constexpr size_t PICTURE_CACHE_BYTES = size_t{32} << 20;
constexpr double TEXT_KEEP_SECONDS = 10;
constexpr double SWEEP_EVERY_SECONDS = 1;
constexpr size_t MAX_TEXT_TEXTURES = 4000;
constexpr uint64_t VARIANT_KEEP_FRAMES = 2;

double Seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The one colour of every pixel of an ARGB8888 surface (a cover of fades is a picture of one
// colour the size of the screen): such a picture needs no texture.
std::optional<Color> UniformColor(SDL_Surface* s) {
    if (s->w <= 0 || s->h <= 0) return std::nullopt;
    const uint32_t first = *static_cast<const uint32_t*>(s->pixels);
    for (int y = 0; y < s->h; ++y) {
        auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if (row[x] != first) return std::nullopt;
    }
    auto channel = [&](int shift) { return static_cast<float>((first >> shift) & 0xff) / 255.f; };
    return Color{channel(16), channel(8), channel(0), channel(24)};
}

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
    uint64_t used = 0;  // the frame it was last drawn in
    double seen = 0;    // when, in Seconds()
    size_t Bytes() const {
        return static_cast<size_t>(w) * h * 4 * ((texture ? 1 : 0) + (pixels ? 1 : 0));
    }
};

// A picture: its PNG (rendered from the SVG at build time, or its own) drawn at its size or
// larger from one texture of that size, and smaller from copies resized to the drawn size. An
// SVG that has no rendered PNG is rasterised here once, at the size it declares, and kept.
struct Sprite {
    SpriteSource source;
    int w = 0, h = 0;              // the picture's own size; 0 while not known
    std::string svg;               // an SVG without a PNG, rasterised anew for each size
    bool failed = false;           // its file could not be read: drawn as a placeholder
    bool told = false;             // that an SVG is rasterised at run time, once
    Texture full;                  // at its own size
    std::vector<Texture> rasters;  // resized copies, or placeholder rasters, by drawn size
    std::optional<Color> solid;    // a picture of one colour, painted as a plain rectangle
    bool Drawable() const { return source.kind != SpriteSource::Kind::Missing && !failed; }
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

// A new w x h ARGB8888 surface of the picture in `src`, resized.
SDL_Surface* Resized(SDL_Surface* src, int w, int h) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    ResizeImage(static_cast<const uint32_t*>(src->pixels), src->w, src->h, src->pitch / 4,
                static_cast<uint32_t*>(out->pixels), w, h, out->pitch / 4);
    return out;
}

// The drawn size of a sprite command in whole output pixels, as DrawSprite asks for it.
std::pair<int, int> DrawnPixels(const DrawCommand& cmd, const Letterbox& box) {
    const float sx = static_cast<float>(box.view_w) / Engine::SCREEN_WIDTH;
    const float sy = static_cast<float>(box.view_h) / Engine::SCREEN_HEIGHT;
    return {std::clamp(static_cast<int>(std::lround(cmd.size.x * sx)), 1, MAX_RASTER_SIDE),
            std::clamp(static_cast<int>(std::lround(cmd.size.y * sy)), 1, MAX_RASTER_SIDE)};
}

// Whether a picture of its own size w x h is drawn from itself at a drawn size (else from a
// copy resized to it).
bool DrawnWhole(int own_w, int own_h, int w, int h) {
    return w >= own_w - 1 && h >= own_h - 1;
}

}  // namespace

// Pictures decoded, and resized to the sizes they are drawn at, on worker threads: a frame's
// new pictures side by side instead of one after another, and the first frame's while the
// window opens.
class SdlRenderer::Preload {
public:
    struct Job {
        std::filesystem::path file;
        bool whole = false;                      // wanted at its own size
        std::vector<std::pair<int, int>> sizes;  // wanted resized to these
        SDL_Surface* whole_surface = nullptr;
        std::vector<SDL_Surface*> sized;  // by sizes
        std::string error;
    };

    ~Preload() {
        Wait();
        for (Job& j : jobs_) {
            if (j.whole_surface) SDL_FreeSurface(j.whole_surface);
            for (SDL_Surface* s : j.sized)
                if (s) SDL_FreeSurface(s);
        }
    }

    // Asks for `file` at its own size (whole) or resized to w x h.
    void Want(const std::filesystem::path& file, bool whole, int w, int h) {
        auto it = std::find_if(jobs_.begin(), jobs_.end(), [&](Job& j) { return j.file == file; });
        if (it == jobs_.end()) {
            jobs_.emplace_back();
            jobs_.back().file = file;
            it = jobs_.end() - 1;
        }
        if (whole)
            it->whole = true;
        else if (std::find(it->sizes.begin(), it->sizes.end(), std::make_pair(w, h)) ==
                 it->sizes.end())
            it->sizes.emplace_back(w, h);
    }
    size_t Size() const { return jobs_.size(); }

    void Start() {
        // The PNG loader is set up here, once, before threads use it.
        IMG_Init(IMG_INIT_PNG);
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const size_t count = std::min<size_t>({jobs_.size(), cores, 8});
        for (size_t i = 0; i < count; ++i)
            threads_.emplace_back([this] {
                for (size_t k; (k = next_.fetch_add(1)) < jobs_.size();) Run(jobs_[k]);
            });
    }
    void Wait() {
        for (auto& t : threads_) t.join();
        threads_.clear();
    }

    // The job for `file` once it is done, or nullptr.
    Job* Find(const std::filesystem::path& file) {
        Wait();
        auto it = std::find_if(jobs_.begin(), jobs_.end(), [&](Job& j) { return j.file == file; });
        return it == jobs_.end() ? nullptr : &*it;
    }

private:
    static void Run(Job& job) {
        SDL_Surface* surf = ToArgb(IMG_Load(job.file.string().c_str()));
        if (!surf) {
            job.error = IMG_GetError();
            return;
        }
        for (auto [w, h] : job.sizes) job.sized.push_back(Resized(surf, w, h));
        if (job.whole)
            job.whole_surface = surf;
        else
            SDL_FreeSurface(surf);
    }

    std::vector<Job> jobs_;
    std::vector<std::thread> threads_;
    std::atomic<size_t> next_{0};
};

std::shared_ptr<SdlRenderer::Preload> SdlRenderer::LoadAhead(const DrawList& list,
                                                             const Letterbox& box) {
    auto preload = std::make_shared<Preload>();
    SpriteFiles files = SpriteFiles::FromConfig(Config::App());
    for (const DrawCommand& cmd : list.Commands()) {
        if (cmd.kind != DrawCommand::Kind::Sprite || cmd.sprite.empty()) continue;
        SpriteSource src = files.Find(cmd.sprite);
        if (src.kind != SpriteSource::Kind::Rendered && src.kind != SpriteSource::Kind::Png)
            continue;
        auto own = PngFileSize(src.file);
        if (!own) continue;
        auto [w, h] = DrawnPixels(cmd, box);
        preload->Want(src.file, DrawnWhole(own->first, own->second, w, h), w, h);
    }
    if (preload->Size() == 0) return nullptr;
    preload->Start();
    return preload;
}

struct SdlRenderer::Impl {
    SDL_Renderer* renderer;
    // Paints into the software renderer's target when it is at hand: everything but the boxes
    // of missing glyphs is then drawn here rather than by SDL.
    std::optional<SurfacePainter> painter;
    SDL_Rect view{};
    SDL_Rect clip{};  // where the command being drawn may paint: the view, or less
    bool software = false;
    SpriteFiles files;
    std::unordered_map<std::string, Sprite> sprites;
    std::unordered_map<std::string, Texture> texts;
    std::unordered_map<VariantKey, Texture, VariantHash> variants;
    Texture white;
    FontLibrary& fonts = FontLibrary::Shared();
    uint64_t frame = 0;
    double now = 0;  // Seconds() as the frame began
    double last_sweep = 0;
    size_t held_pictures = 0;  // bytes of pictures' textures, as of the last sweep
    uint64_t next_id = 1;
    long budget_per_frame = DEFAULT_RASTER_BUDGET;
    long budget = 0;
    bool complete = true;              // every picture of the frame drawn at its size
    bool loaded = false;               // the frame made a picture's texture
    std::shared_ptr<Preload> preload;  // this frame's new pictures, decoded ahead

    Impl(SDL_Renderer* r, SDL_Surface* target)
        : renderer(r), files(SpriteFiles::FromConfig(Config::App())) {
        Bind(r, target);
    }

    void Bind(SDL_Renderer* r, SDL_Surface* target) {
        renderer = r;
        painter.reset();
        SDL_RendererInfo info{};
        software = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        // A window's own pixels are XRGB8888: the same layout, its alpha unused, and the painter
        // writes every pixel opaque.
        const bool argb = target && (target->format->format == SDL_PIXELFORMAT_ARGB8888 ||
                                     target->format->format == SDL_PIXELFORMAT_RGB888);
        if (software && argb && !SDL_MUSTLOCK(target))
            painter.emplace(static_cast<uint32_t*>(target->pixels), target->w, target->h,
                            target->pitch / 4);
    }

    ~Impl() { Clear(); }

    static void Release(const Texture& t) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        if (t.pixels) SDL_FreeSurface(t.pixels);
    }

    static void Release(Sprite& s) {
        Release(s.full);
        s.full = {};
        for (const auto& r : s.rasters) Release(r);
        s.rasters.clear();
    }

    void Clear() {
        for (auto& [name, s] : sprites) {
            Release(s);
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
        t.seen = now;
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
        s.source = files.Find(name);
        if (s.source.kind == SpriteSource::Kind::Rendered ||
            s.source.kind == SpriteSource::Kind::Png) {
            // The size from the file's header: nothing is decoded before it is drawn.
            if (auto size = PngFileSize(s.source.file)) {
                s.w = size->first, s.h = size->second;
            } else {
                Log::Warn("sprites: cannot read " + s.source.file.string() + ": not a PNG file");
                s.failed = true;
            }
        } else if (s.source.kind == SpriteSource::Kind::Svg) {
            std::ifstream in(s.source.file, std::ios::binary);
            s.svg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (auto size = SvgDeclaredSize(s.svg)) s.w = size->first, s.h = size->second;
        }
        return sprites.emplace(name, std::move(s)).first->second;
    }

    // The picture at its own size, as a new ARGB8888 surface the caller frees (nullptr and the
    // sprite marked failed when it cannot be read).
    SDL_Surface* Decode(Sprite& s) {
        SDL_Surface* surf = nullptr;
        std::string error;
        if (Preload::Job* job = preload ? preload->Find(s.source.file) : nullptr;
            job && (job->whole_surface || !job->error.empty())) {
            std::swap(surf, job->whole_surface);
            error = job->error;
        } else {
            surf = ToArgb(IMG_Load(s.source.file.string().c_str()));
            if (!surf) error = IMG_GetError();
        }
        if (!surf) {
            Log::Warn("sprites: cannot read " + s.source.file.string() + ": " + error);
            s.failed = true;
            return nullptr;
        }
        s.w = surf->w, s.h = surf->h;
        return surf;
    }

    // The picture resized to w x h, made ahead by the preload; nullptr when it was not.
    SDL_Surface* TakeResized(const Sprite& s, int w, int h) {
        Preload::Job* job = preload ? preload->Find(s.source.file) : nullptr;
        if (!job) return nullptr;
        for (size_t i = 0; i < job->sizes.size() && i < job->sized.size(); ++i)
            if (job->sizes[i] == std::make_pair(w, h)) return std::exchange(job->sized[i], nullptr);
        return nullptr;
    }

    // Decodes ahead, side by side, the pictures this frame draws for the first time (those
    // drawn at a new size while another stands in are left to the raster budget).
    void PreloadNew(const std::vector<DrawCommand>& commands, size_t first, const Letterbox& box) {
        auto batch = std::make_shared<Preload>();
        for (size_t i = first; i < commands.size(); ++i) {
            const DrawCommand& cmd = commands[i];
            if (cmd.kind != DrawCommand::Kind::Sprite || cmd.sprite.empty()) continue;
            Sprite& s = Lookup(cmd.sprite);
            if (!s.Drawable() || s.source.kind == SpriteSource::Kind::Svg || s.w <= 0) continue;
            if (Usable(s.full) || !s.rasters.empty()) continue;
            auto [w, h] = DrawnPixels(cmd, box);
            batch->Want(s.source.file, DrawnWhole(s.w, s.h, w, h), w, h);
        }
        // One picture is decoded where it is drawn, without a thread.
        if (batch->Size() < 2) return;
        batch->Start();
        preload = std::move(batch);
    }

    // An SVG that has no rendered picture, rasterised at run time (without its filters) at the
    // size it is drawn, covering it: the copy squeezes the other side when the aspect differs.
    SDL_Surface* RasteriseSvg(Sprite& s, int w, int h) {
        const std::string file = s.source.file.string();
        SDL_RWops* rw = SDL_RWFromConstMem(s.svg.data(), static_cast<int>(s.svg.size()));
        SDL_Surface* surf = nullptr;
        if (rw && s.w > 0 && s.h > 0) {
            const double scale =
                std::max(static_cast<double>(w) / s.w, static_cast<double>(h) / s.h);
            const int raster_w =
                std::clamp(static_cast<int>(std::lround(s.w * scale)), 1, MAX_RASTER_SIDE);
            surf = ToArgb(IMG_LoadSizedSVG_RW(rw, raster_w, 0));
        } else if (rw) {
            surf = ToArgb(IMG_LoadSVG_RW(rw));  // no size declared: its own, scaled when drawn
        }
        if (rw) SDL_RWclose(rw);
        if (!surf || surf->w <= 0 || surf->h <= 0) {
            Log::Warn("sprites: cannot read " + file + ": " + IMG_GetError());
            if (surf) SDL_FreeSurface(surf);
            s.failed = true;
            return nullptr;
        }
        if (!s.told) {
            s.told = true;
            Log::Info("sprites: " + file +
                      " has no rendered picture (build the project to render it); rasterised "
                      "at run time, without its filters and blurs");
        }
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

    // The texture of a sprite drawn w x h output pixels (nullptr: nothing to draw). When the
    // frame's budget for new sizes is spent, a texture of another size stands in and the frame
    // is marked incomplete.
    const Texture* SpriteTexture(const std::string& name, int w, int h) {
        Sprite& s = Lookup(name);
        if (s.solid) return nullptr;
        w = std::clamp(w, 1, MAX_RASTER_SIDE);
        h = std::clamp(h, 1, MAX_RASTER_SIDE);
        const bool svg = s.source.kind == SpriteSource::Kind::Svg;
        if (s.Drawable() && !svg && s.w > 0 && DrawnWhole(s.w, s.h, w, h)) {
            // At its own size or larger: the picture itself, scaled up by the painter.
            if (Usable(s.full)) return Touch(s.full);
            if (SDL_Surface* surf = Decode(s); surf && !Solid(s, surf)) {
                s.full = MakeTexture(surf);
                loaded = true;
            }
            if (Usable(s.full)) return &s.full;
            if (s.solid) return nullptr;
        }
        Texture* nearest = nullptr;
        long best = 0;
        for (auto& r : s.rasters) {
            if (r.key_w == w && r.key_h == h) return Touch(r);
            long d = std::labs(static_cast<long>(r.key_w) * r.key_h - static_cast<long>(w) * h);
            if (!nearest || d < best) nearest = &r, best = d;
        }
        if (!nearest && Usable(s.full)) nearest = &s.full;
        if (nearest && budget_per_frame >= 0 && budget <= 0) {
            complete = false;
            return Touch(*nearest);
        }
        SDL_Surface* surf = nullptr;
        if (!s.Drawable()) {
            surf = RasterisePlaceholder(name, w, h);
        } else if (svg) {
            if (!(surf = RasteriseSvg(s, w, h))) surf = RasterisePlaceholder(name, w, h);
        } else if (s.full.pixels) {
            surf = Resized(s.full.pixels, w, h);
        } else if ((surf = TakeResized(s, w, h))) {
        } else if (SDL_Surface* whole = Decode(s)) {
            surf = Resized(whole, w, h);
            SDL_FreeSurface(whole);
        } else {
            surf = RasterisePlaceholder(name, w, h);
        }
        if (!surf) return nearest;
        if (s.Drawable() && Solid(s, surf)) return nullptr;
        Texture t = MakeTexture(surf);
        if (!Usable(t)) return nearest;
        loaded = true;
        t.key_w = w, t.key_h = h;
        if (nearest) budget -= static_cast<long>(w) * h;
        if (s.rasters.size() >= MAX_RASTERS_PER_SPRITE) {
            auto oldest = std::min_element(s.rasters.begin(), s.rasters.end(),
                                           [](auto& a, auto& b) { return a.seen < b.seen; });
            Release(*oldest);
            s.rasters.erase(oldest);
        }
        s.rasters.push_back(t);
        return &s.rasters.back();
    }

    // Whether the picture in `surf` is of one colour: then it is remembered as such, and the
    // surface freed.
    static bool Solid(Sprite& s, SDL_Surface* surf) {
        s.solid = UniformColor(surf);
        if (!s.solid) return false;
        SDL_FreeSurface(surf);
        return true;
    }

    Texture* Touch(Texture& t) {
        t.used = frame;
        t.seen = now;
        return &t;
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
        if (it != texts.end()) return Touch(it->second);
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

    // Lets go of pictures not drawn for a while, then of the ones drawn longest ago while
    // more than the cache's bytes are held (never of what this frame drew), and of texts.
    void Sweep() {
        held_pictures = 0;
        size_t& held = held_pictures;
        std::vector<std::pair<double, Texture*>> by_age;
        for (auto& [name, s] : sprites) {
            auto old = [&](Texture& t) { return t.seen + PICTURE_KEEP_SECONDS < now; };
            if (Usable(s.full) && old(s.full)) {
                Release(s.full);
                s.full = {};
            }
            std::erase_if(s.rasters, [&](Texture& r) {
                if (!old(r)) return false;
                Release(r);
                return true;
            });
            if (Usable(s.full)) by_age.emplace_back(s.full.seen, &s.full);
            for (auto& r : s.rasters) by_age.emplace_back(r.seen, &r);
        }
        for (auto& [seen, t] : by_age) held += t->Bytes();
        std::sort(by_age.begin(), by_age.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [seen, t] : by_age) {
            if (held <= PICTURE_CACHE_BYTES || t->used == frame) break;
            held -= t->Bytes();
            Release(*t);
            t->texture = nullptr, t->pixels = nullptr;
        }
        for (auto& [name, s] : sprites) {
            if (!Usable(s.full)) s.full = {};
            std::erase_if(s.rasters, [&](Texture& r) { return !Usable(r); });
        }
        const bool crowded = texts.size() > MAX_TEXT_TEXTURES;
        std::erase_if(texts, [&](auto& kv) {
            if (crowded ? kv.second.used == frame : kv.second.seen + TEXT_KEEP_SECONDS >= now)
                return false;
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
        if (const Sprite& s = Lookup(cmd.sprite); s.solid) {
            FillQuad(c, w, h, cmd.rotation, *s.solid * cmd.color);
            return;
        }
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
        if (const Sprite& s = Lookup(cmd.sprite); s.solid)
            return s.solid->A8() == 255 && QuadRect(c, w, h, true).Contains(all);
        if (!t || !t->opaque) return false;
        if (software) {
            SDL_Rect r;
            const Texture* draw = SoftwareCopy(*t, c, w, h, 0, Flip(cmd), cmd.color, r);
            return draw && draw->opaque && PixelRect{r.x, r.y, r.w, r.h}.Contains(all);
        }
        const auto [wi, hi] = DrawnSize(*t, w, h);
        return QuadRect(c, static_cast<float>(wi), static_cast<float>(hi), true).Contains(all);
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
    impl_->files = SpriteFiles(std::move(dir), impl_->files.RenderedDir());
}

void SdlRenderer::Adopt(std::shared_ptr<Preload> preload) {
    impl_->preload = std::move(preload);
}

void SdlRenderer::SetTarget(SDL_Renderer* renderer, SDL_Surface* target) {
    Impl& im = *impl_;
    // What the painter draws from is plain pixels, kept; SDL textures belong to the old
    // renderer and go with it.
    const bool keep = im.painter.has_value();
    if (!keep) im.Clear();
    im.Bind(renderer, target);
    if (keep && !im.painter) im.Clear();
}

void SdlRenderer::SetRenderedDir(std::filesystem::path dir) {
    impl_->Clear();
    impl_->files = SpriteFiles(impl_->files.SpriteDir(), std::move(dir));
}

size_t SdlRenderer::PictureBytes() const {
    return impl_->held_pictures;
}

bool SdlRenderer::HasPicture(std::string_view sprite) {
    return impl_->Lookup(std::string(sprite)).source.kind != SpriteSource::Kind::Missing;
}

bool SdlRenderer::Draw(const DrawList& list, const Letterbox& box) {
    Impl& im = *impl_;
    ++im.frame;
    im.now = Seconds();
    im.complete = true;
    im.loaded = false;
    im.budget = im.budget_per_frame;
    SDL_Renderer* r = im.renderer;
    SDL_RenderSetClipRect(r, nullptr);
    const bool shown = box.view_w > 0 && box.view_h > 0;
    const SDL_Rect view{box.view_x, box.view_y, box.view_w, box.view_h};
    im.view = view;
    const float sx = static_cast<float>(box.view_w) / Engine::SCREEN_WIDTH;
    const float sy = static_cast<float>(box.view_h) / Engine::SCREEN_HEIGHT;
    const std::vector<DrawCommand>& commands = list.Commands();
    // What is under the last command that covers the whole view with opaque colour (a
    // location's background, a scene's cover) cannot show: drawing starts there. Only what is
    // drawn is loaded, side by side where it is new.
    size_t first = 0;
    bool covered = false;
    for (size_t i = commands.size(); shown && i-- > 0;)
        if (im.CoversView(commands[i], box, sx, sy)) {
            first = i;
            covered = true;
            break;
        }
    if (shown && !im.preload) im.PreloadNew(commands, first, box);
    if (im.painter) {
        // Only the bars around a covered view need clearing.
        SurfacePainter& p = *im.painter;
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
    if (!shown) {
        im.preload.reset();
        return true;
    }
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
    im.preload.reset();  // what it made for nothing (a picture that was not drawn after all)
    im.SweepVariants();
    if (im.loaded || im.now - im.last_sweep >= SWEEP_EVERY_SECONDS) {
        im.last_sweep = im.now;
        im.Sweep();
    }
    return im.complete;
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
