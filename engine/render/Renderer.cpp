#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/PixelBlend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

struct GpuCopy {
    SDL_Texture* texture = nullptr;
    bool opaque = false; // every texel has full alpha: drawn without blending when untinted in alpha
};

// The software renderer modulates colour per pixel several times slower than it blends, so there a
// tinted draw uses a copy with the tint already applied (a few per texture, least recently used goes).
struct TintedCopy {
    Color32 tint;
    GpuCopy copy;
    std::uint64_t lastUse = 0;
};

struct GpuEntry {
    GpuCopy base;
    std::vector<TintedCopy> tinted;
    std::uint64_t version = 0;
    int width = 0;
    int height = 0;
    bool failed = false; // creation failed for this version: reported once, not every frame

    // The copies go to `retired`: a recorded frame may still draw them.
    void Destroy(std::vector<SDL_Texture*>& retired) {
        if (base.texture) retired.push_back(base.texture);
        base = {};
        for (auto& t : tinted)
            retired.push_back(t.copy.texture);
        tinted.clear();
    }
};

// How many tinted copies a texture keeps: a small UI picture (the sliced frame of every button,
// drawn in half a dozen colours on one screen) keeps many, so a settled screen draws the same copies
// frame after frame instead of making one afresh for each draw; a large one keeps a few.
constexpr std::size_t kTintedBytesPerTexture = 4u << 20;
constexpr std::size_t kMinTintedCopies = 4, kMaxTintedCopies = 32;

std::size_t TintedCopiesFor(int width, int height) {
    const std::size_t bytes = std::max<std::size_t>(1, static_cast<std::size_t>(width) * height * 4);
    return std::clamp(kTintedBytesPerTexture / bytes, kMinTintedCopies, kMaxTintedCopies);
}

// One drawing surface: the screen (target null) or an offscreen target, each with its own clips.
struct Layer {
    SDL_Texture* target = nullptr;
    int width = 0;
    int height = 0;
    std::vector<RectI> clips; // each entry already intersected with the one below
};

SDL_Rect ToSdl(const RectI& r) {
    return {r.x, r.y, r.w, r.h};
}

// One recorded draw of a screen frame. Two frames are the same picture when their commands are equal
// byte for byte: a texture counts by identity and version, so edited pixels make a new frame.
struct Command {
    enum Kind : std::uint32_t { ClearScreen, Fill, Picture, Clip };
    enum Flag : std::uint32_t {
        FlipX = 1,
        FlipY = 2,
        Smooth = 4,
        HasSource = 8,
        HasClip = 16,
        Opaque = 32,
        Modulate = 64
    };
    Kind kind = ClearScreen;
    std::uint32_t flags = 0;
    Color32 color;
    float x = 0, y = 0, w = 0, h = 0;     // destination; for a clip, the clip rectangle
    float sx = 0, sy = 0, sw = 0, sh = 0; // source
    float angle = 0, pivotX = 0, pivotY = 0;
    std::int32_t textureWidth = 0, textureHeight = 0;
    std::uint64_t textureId = 0, textureVersion = 0;
    // The GPU copy is made when the draw is recorded, so the texture may change or go afterwards.
    SDL_Texture* gpu = nullptr;
};
static_assert(sizeof(Command) == 88, "commands compare as bytes: no padding");

bool SameFrame(const std::vector<Command>& a, const std::vector<Command>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Command)) == 0);
}

} // namespace

struct Renderer::Impl {
    RendererOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;
    bool videoStarted = false;
    bool accelerated = false;
    std::shared_ptr<detail::GpuReleaseQueue> releases = std::make_shared<detail::GpuReleaseQueue>();
    std::unordered_map<std::uint64_t, GpuEntry> cache;
    std::vector<Layer> layers;
    Texture white{1, 1, Color32::White()};
    std::vector<Uint32> scratch; // upload buffer in the renderer's texel format
    std::uint64_t useClock = 0;

    // The screen frame being recorded, the one before it, what the back buffer holds (drawn up to
    // `executed` of the frame) and what the window shows. Offscreen targets draw at once.
    std::vector<Command> frame, previous, back, shown;
    std::size_t executed = 0;
    bool frameOpen = false, backValid = false, shownValid = false;
    std::optional<RectI> execClip; // the screen's clip while a recorded frame is drawn
    // GPU copies given up while a recorded frame may still draw them: destroyed once it is drawn or
    // dropped.
    std::vector<SDL_Texture*> retired;
    // The software renderer's copies also kept in memory we can read, for our own blending.
    std::unordered_map<SDL_Texture*, std::vector<Uint32>> cpuCopies;
    bool fastPaths = true;

    void DestroyRetired() {
        for (SDL_Texture* t : retired) {
            cpuCopies.erase(t);
            std::erase_if(resampled, [&](const auto& r) {
                if (r.gpu != t) return false;
                resampledBytes -= r.pixels.size() * 4;
                return true;
            });
            SDL_DestroyTexture(t);
        }
        retired.clear();
    }
    Renderer::Stats stats;

    ~Impl() {
        for (auto& [id, entry] : cache)
            entry.Destroy(retired);
        DestroyRetired();
        for (auto& layer : layers)
            if (layer.target) SDL_DestroyTexture(layer.target);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        if (window) SDL_DestroyWindow(window);
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    Layer& Current() { return layers.back(); }
    const Layer& Current() const { return layers.back(); }

    void ReleaseDead() {
        for (std::uint64_t id : releases->Take()) {
            auto it = cache.find(id);
            if (it == cache.end()) continue;
            it->second.Destroy(retired);
            cache.erase(it);
        }
    }

    // GPU copies are ARGB8888, the frame's own format: the software renderer then blits without
    // converting per pixel, and every accelerated backend takes it natively. The tint is multiplied
    // in exactly as SDL's colour and alpha modulation would.
    std::optional<GpuCopy> MakeCopy(const Texture& texture, Color32 tint) {
        const int w = texture.Width(), h = texture.Height();
        SDL_Texture* gpu =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        if (!gpu) {
            Log::Error("Renderer: cannot create a " + std::to_string(w) + "x" + std::to_string(h) +
                       " texture: " + SDL_GetError());
            return std::nullopt;
        }
        scratch.resize(static_cast<std::size_t>(w) * h);
        bool opaque = true;
        const bool white = tint == Color32::White();
        const Color32* src = texture.GetPixels().data();
        for (std::size_t i = 0; i < scratch.size(); ++i) {
            Color32 c = src[i];
            if (!white) {
                c.r = static_cast<std::uint8_t>(c.r * tint.r / 255);
                c.g = static_cast<std::uint8_t>(c.g * tint.g / 255);
                c.b = static_cast<std::uint8_t>(c.b * tint.b / 255);
                c.a = static_cast<std::uint8_t>(c.a * tint.a / 255);
            }
            opaque = opaque && c.a == 255;
            scratch[i] = (Uint32(c.a) << 24) | (Uint32(c.r) << 16) | (Uint32(c.g) << 8) | c.b;
        }
        SDL_UpdateTexture(gpu, nullptr, scratch.data(), w * 4);
        if (!accelerated) cpuCopies[gpu] = scratch;
        return GpuCopy{gpu, opaque};
    }

    // The copy to draw and whether SDL must still modulate it by the tint.
    const GpuCopy* Upload(const Texture& texture, Color32 tint, bool& modulate) {
        modulate = false;
        if (texture.Empty()) return nullptr;
        auto it = cache.find(texture.Id());
        if (it == cache.end()) {
            ReleaseDead();
            it = cache.emplace(texture.Id(), GpuEntry{}).first;
            texture.AttachGpuOwner(releases);
        }
        GpuEntry& entry = it->second;
        if (entry.version != texture.Version()) {
            entry.Destroy(retired);
            entry.failed = false;
            entry.version = texture.Version();
            entry.width = texture.Width();
            entry.height = texture.Height();
        }
        if (entry.failed) return nullptr;
        if (!entry.base.texture) {
            auto copy = MakeCopy(texture, Color32::White());
            if (!copy) {
                entry.failed = true;
                return nullptr;
            }
            entry.base = *copy;
        }
        if (tint == Color32::White()) return &entry.base;
        if (accelerated) {
            modulate = true; // free on a GPU
            return &entry.base;
        }
        ++useClock;
        for (auto& t : entry.tinted)
            if (t.tint == tint) {
                t.lastUse = useClock;
                return &t.copy;
            }
        auto copy = MakeCopy(texture, tint);
        if (!copy) {
            modulate = true;
            return &entry.base;
        }
        if (entry.tinted.size() >= TintedCopiesFor(entry.width, entry.height)) {
            auto oldest =
                std::min_element(entry.tinted.begin(), entry.tinted.end(),
                                 [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; });
            retired.push_back(oldest->copy.texture);
            entry.tinted.erase(oldest);
        }
        entry.tinted.push_back(TintedCopy{tint, *copy, useClock});
        return &entry.tinted.back().copy;
    }

    // Translucent fills straight into the headless frame: SDL's software blend fill costs several
    // times more per pixel, and full-screen fades and panels are common. Rounds like SDL's own fill
    // (truncation, at least one pixel) and honours the clip. False when this path does not apply.
    // Translucent fills straight into the frame: SDL's software blend fill costs several times more
    // per pixel, and full-screen fades and panels are common. Rounds like SDL's own fill
    // (truncation, at least one pixel) and honours the clip. False when this path does not apply.
    bool BlendFillDirect(const RectF& rect, Color32 c, const std::optional<RectI>& clip) {
        SDL_Surface* out = DirectSurface();
        if (!out) return false;
        RectI r{static_cast<int>(rect.x), static_cast<int>(rect.y), std::max(static_cast<int>(rect.w), 1),
                std::max(static_cast<int>(rect.h), 1)};
        r = r.Intersect({0, 0, out->w, out->h});
        if (clip) r = r.Intersect(*clip);
        if (r.Empty()) return true;
        SDL_RenderFlush(renderer); // earlier queued draws land first
        if (SDL_MUSTLOCK(out)) SDL_LockSurface(out);
        for (int y = r.y; y < r.y + r.h; ++y)
            pixels::FillOver(Row(out, y) + r.x, r.w, c.r, c.g, c.b, c.a);
        if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
        return true;
    }

    static Uint32* Row(SDL_Surface* s, int y) {
        return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                         static_cast<std::ptrdiff_t>(y) * s->pitch);
    }

    // The screen's pixels when the software renderer draws them into memory we can reach, one logical
    // pixel to one pixel (the headless frame; a window's surface while it is the logical size).
    SDL_Surface* DirectSurface() {
        if (layers.size() > 1) return nullptr;
        SDL_Surface* out = surface;
        if (!out) {
            if (accelerated || !window) return nullptr;
            float sx = 0, sy = 0;
            SDL_RenderGetScale(renderer, &sx, &sy);
            SDL_Rect viewport{};
            SDL_RenderGetViewport(renderer, &viewport);
            if (sx != 1.0f || sy != 1.0f || viewport.x != 0 || viewport.y != 0) return nullptr;
            out = SDL_GetWindowSurface(window);
            if (!out || out->format->BytesPerPixel != 4) return nullptr;
        }
        auto f = out->format->format;
        return f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888 ? out : nullptr;
    }

    // A picture's pixels scaled to one size, as SDL's bilinear stretch makes them: a scaled picture
    // costs one stretch per size, then unscaled copies.
    struct Resampled {
        SDL_Texture* gpu;
        RectI source;
        int width, height;
        std::vector<Uint32> pixels;
        std::uint64_t lastUse = 0;
    };
    std::list<Resampled> resampled; // most recently used first
    std::size_t resampledBytes = 0;
    static constexpr std::size_t kResampledBudget = 64u << 20;

    const std::vector<Uint32>* Resample(SDL_Texture* gpu, const std::vector<Uint32>& cpu, int texW, int texH,
                                        const RectI& src, int w, int h) {
        for (auto it = resampled.begin(); it != resampled.end(); ++it)
            if (it->gpu == gpu && it->width == w && it->height == h && it->source.x == src.x &&
                it->source.y == src.y && it->source.w == src.w && it->source.h == src.h) {
                if (it != resampled.begin()) resampled.splice(resampled.begin(), resampled, it);
                return &resampled.front().pixels;
            }
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Uint32*>(cpu.data()), texW, texH,
                                                               32, texW * 4, SDL_PIXELFORMAT_ARGB8888);
        Resampled r{gpu, src, w, h, std::vector<Uint32>(static_cast<std::size_t>(w) * h), 0};
        SDL_Surface* to =
            SDL_CreateRGBSurfaceWithFormatFrom(r.pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
        SDL_Rect s = ToSdl(src);
        bool ok = from && to && SDL_SoftStretchLinear(from, &s, to, nullptr) == 0;
        if (from) SDL_FreeSurface(from);
        if (to) SDL_FreeSurface(to);
        if (!ok) return nullptr;
        resampledBytes += r.pixels.size() * 4;
        resampled.push_front(std::move(r));
        while (resampledBytes > kResampledBudget && resampled.size() > 1) {
            resampledBytes -= resampled.back().pixels.size() * 4;
            resampled.pop_back();
        }
        return &resampled.front().pixels;
    }

    // Unscaled and smoothly scaled copies drawn by our own vector blend: SDL's blender works a pixel
    // at a time. Gives SDL's pixels; false where SDL must draw (turned, mirrored, nearest-scaled, or a
    // scaled copy the clip cuts).
    bool DirectPicture(const Command& c, const SDL_Rect& src) {
        if (c.angle != 0.0f || (c.flags & (Command::FlipX | Command::FlipY | Command::Modulate)))
            return false;
        SDL_Surface* out = DirectSurface();
        if (!out) return false;
        auto cpuIt = cpuCopies.find(c.gpu);
        if (cpuIt == cpuCopies.end()) return false;
        // SDL truncates the destination to whole pixels.
        RectI d{static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(c.w), static_cast<int>(c.h)};
        if (d.w <= 0 || d.h <= 0) return true;
        RectI visible = d.Intersect({0, 0, out->w, out->h});
        if (execClip) visible = visible.Intersect(*execClip);
        const std::vector<Uint32>& cpu = cpuIt->second;
        const Uint32* pixels = nullptr;
        int pitch = 0;
        if (d.w == src.w && d.h == src.h) {
            pixels = cpu.data() + static_cast<std::ptrdiff_t>(src.y) * c.textureWidth + src.x;
            pitch = c.textureWidth;
        } else {
            if (!(c.flags & Command::Smooth) || visible.x != d.x || visible.y != d.y || visible.w != d.w ||
                visible.h != d.h)
                return false;
            const auto* scaled =
                Resample(c.gpu, cpu, c.textureWidth, c.textureHeight, {src.x, src.y, src.w, src.h}, d.w, d.h);
            if (!scaled) return false;
            pixels = scaled->data();
            pitch = d.w;
        }
        if (visible.Empty()) return true;
        SDL_RenderFlush(renderer);
        if (SDL_MUSTLOCK(out)) SDL_LockSurface(out);
        const bool copy = (c.flags & Command::Opaque) != 0;
        for (int y = visible.y; y < visible.y + visible.h; ++y) {
            const Uint32* from = pixels + static_cast<std::ptrdiff_t>(y - d.y) * pitch + (visible.x - d.x);
            Uint32* to = Row(out, y) + visible.x;
            if (copy)
                std::memcpy(to, from, static_cast<std::size_t>(visible.w) * 4);
            else
                pixels::BlendOver(to, from, visible.w);
        }
        if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
        return true;
    }

    // The effective clip, or nullopt; an empty clip means nothing may be drawn.
    std::optional<RectI> Clip() const {
        const Layer& layer = Current();
        if (layer.clips.empty()) return std::nullopt;
        return layer.clips.back();
    }

    bool ClippedAway() const {
        auto clip = Clip();
        return clip && clip->Empty();
    }

    void ApplyClip() { SetSdlClip(Clip()); }

    void SetSdlClip(const std::optional<RectI>& clip) {
        if (!clip || clip->Empty()) {
            // An empty clip is enforced by skipping draws; SDL treats a zero-size rectangle loosely.
            SDL_RenderSetClipRect(renderer, nullptr);
            return;
        }
        SDL_Rect r = ToSdl(*clip);
        SDL_RenderSetClipRect(renderer, &r);
    }

    void ExecClear(Color32 c);
    void ExecFill(const RectF& rect, Color32 color, const std::optional<RectI>& clip);
    void ExecPicture(const Command& command);
    void Record(const Command& command);
    void BeginFrame();
    void Execute(const Command& command);
    // Draws what the frame recorded and the back buffer lacks; true when it drew anything.
    bool Flush();
    void ClipChanged();

    // Output pixels of the current target (the screen's viewport after logical scaling).
    RectI ReadArea() const {
        const Layer& layer = Current();
        if (layer.target) return {0, 0, layer.width, layer.height};
        float sx = 1.0f, sy = 1.0f;
        SDL_RenderGetScale(renderer, &sx, &sy);
        return {0, 0, static_cast<int>(std::floor(layer.width * sx)),
                static_cast<int>(std::floor(layer.height * sy))};
    }
};

namespace {
Renderer* gCurrent = nullptr;
} // namespace

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {
    gCurrent = this;
}

Renderer::~Renderer() {
    if (gCurrent == this) gCurrent = nullptr;
}

Renderer* Renderer::Current() {
    return gCurrent;
}

std::unique_ptr<Renderer> Renderer::Create(const RendererOptions& options, std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    auto fail = [&](const std::string& what) -> std::unique_ptr<Renderer> {
        std::string text = "Renderer: " + what + ": " + SDL_GetError();
        Log::Error(text);
        if (error) *error = text;
        return nullptr;
    };
    if (options.logicalWidth <= 0 || options.logicalHeight <= 0) {
        SDL_SetError("logical size %dx%d", options.logicalWidth, options.logicalHeight);
        return fail("invalid options");
    }
    if (options.headless) {
        impl->surface = SDL_CreateRGBSurfaceWithFormat(0, options.logicalWidth, options.logicalHeight, 32,
                                                       SDL_PIXELFORMAT_ARGB8888);
        if (!impl->surface) return fail("cannot create the frame surface");
        impl->renderer = SDL_CreateSoftwareRenderer(impl->surface);
        if (!impl->renderer) return fail("cannot create the software renderer");
    } else {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start video");
        impl->videoStarted = true;
        Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
        impl->window =
            SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(1, options.windowWidth), std::max(1, options.windowHeight), flags);
        if (!impl->window) return fail("cannot open a window");
        // The software renderer draws into the window's surface; shown through another renderer (a
        // GL one on a machine without a GPU), each frame would cost several times the drawing.
        const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        if (driver && SDL_strcasecmp(driver, "software") == 0)
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE |
                        (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        impl->renderer = SDL_CreateRenderer(impl->window, -1, rflags);
        if (impl->renderer) {
            // A renderer named by SDL_RENDER_DRIVER comes whatever the flags asked for.
            SDL_RendererInfo info{};
            impl->accelerated =
                SDL_GetRendererInfo(impl->renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE);
        } else {
            Log::Warning(std::string("Renderer: no accelerated renderer (") + SDL_GetError() +
                         "), using the software renderer");
            impl->renderer =
                SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
            if (!impl->renderer) return fail("cannot create a renderer");
        }
    }
    if (SDL_RenderSetLogicalSize(impl->renderer, options.logicalWidth, options.logicalHeight) != 0)
        return fail("cannot set the logical size");
    impl->fastPaths = options.fastPaths;
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);
    impl->layers.push_back(Layer{nullptr, options.logicalWidth, options.logicalHeight, {}});
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

bool Renderer::IsHeadless() const {
    return impl->options.headless;
}
bool Renderer::IsAccelerated() const {
    return impl->accelerated;
}
int Renderer::LogicalWidth() const {
    return impl->options.logicalWidth;
}
int Renderer::LogicalHeight() const {
    return impl->options.logicalHeight;
}
std::uint32_t Renderer::WindowId() const {
    return impl->window ? SDL_GetWindowID(impl->window) : 0;
}

// ---- drawing: offscreen targets draw at once, the screen records and draws at Flush ----

void Renderer::Impl::ExecClear(Color32 c) {
    // Targets hold premultiplied colour (see ReadPixels), so their clear colour is premultiplied too.
    if (layers.size() > 1)
        c = {static_cast<std::uint8_t>((c.r * c.a + 127) / 255),
             static_cast<std::uint8_t>((c.g * c.a + 127) / 255),
             static_cast<std::uint8_t>((c.b * c.a + 127) / 255), c.a};
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer);
}

void Renderer::Impl::ExecFill(const RectF& rect, Color32 color, const std::optional<RectI>& clip) {
    if (color.a != 255 && layers.size() == 1 && BlendFillDirect(rect, color, clip)) return;
    // Opaque fills need no blending, and the software renderer fills them many times faster.
    SDL_SetRenderDrawBlendMode(renderer, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    SDL_FRect r{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderFillRectF(renderer, &r);
}

void Renderer::Impl::ExecPicture(const Command& c) {
    SDL_Rect src{0, 0, c.textureWidth, c.textureHeight};
    if (c.flags & Command::HasSource) {
        RectI s = RectF{c.sx, c.sy, c.sw, c.sh}.Round().Intersect({0, 0, c.textureWidth, c.textureHeight});
        if (s.Empty()) return;
        src = ToSdl(s);
    }
    if (DirectPicture(c, src)) return;
    SDL_Texture* gpu = c.gpu;
    const bool modulate = c.flags & Command::Modulate;
    // An opaque, upright, unmodulated copy can skip blending; a turned one has corners to blend.
    bool plain = (c.flags & Command::Opaque) && !modulate && c.angle == 0.0f;
    SDL_SetTextureBlendMode(gpu, plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    Color32 mod = modulate ? c.color : Color32::White();
    SDL_SetTextureColorMod(gpu, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(gpu, mod.a);
    SDL_ScaleMode scale = (c.flags & Command::Smooth) ? SDL_ScaleModeLinear : SDL_ScaleModeNearest, current{};
    if (SDL_GetTextureScaleMode(gpu, &current) != 0 || current != scale) {
        // Queued copies read the scale mode when they run, not when they were queued.
        SDL_RenderFlush(renderer);
        SDL_SetTextureScaleMode(gpu, scale);
    }
    SDL_FRect d{c.x, c.y, c.w, c.h};
    int flip = ((c.flags & Command::FlipX) ? SDL_FLIP_HORIZONTAL : 0) |
               ((c.flags & Command::FlipY) ? SDL_FLIP_VERTICAL : 0);
    if (c.angle == 0.0f && flip == 0) {
        SDL_RenderCopyF(renderer, gpu, &src, &d);
    } else {
        SDL_FPoint centre{c.pivotX * c.w, c.pivotY * c.h};
        SDL_RenderCopyExF(renderer, gpu, &src, &d, c.angle, &centre, static_cast<SDL_RendererFlip>(flip));
    }
}

void Renderer::Impl::Record(const Command& command) {
    if (!frameOpen) BeginFrame();
    frame.push_back(command);
}

void Renderer::Impl::BeginFrame() {
    previous.swap(frame);
    frame.clear();
    executed = 0;
    frameOpen = true;
    DestroyRetired();
}

void Renderer::Impl::Execute(const Command& c) {
    switch (c.kind) {
    case Command::ClearScreen:
        ExecClear(c.color);
        break;
    case Command::Fill:
        ExecFill({c.x, c.y, c.w, c.h}, c.color, execClip);
        break;
    case Command::Picture:
        ExecPicture(c);
        break;
    case Command::Clip:
        execClip.reset();
        if (c.flags & Command::HasClip)
            execClip = RectI{static_cast<int>(c.x), static_cast<int>(c.y), static_cast<int>(c.w),
                             static_cast<int>(c.h)};
        SetSdlClip(execClip);
        break;
    }
}

bool Renderer::Impl::Flush() {
    if (executed == frame.size()) return false;
    if (executed == 0 && backValid && SameFrame(frame, back)) {
        executed = frame.size();
        return false;
    }
    // Recorded draws go to the screen, even when a target is being drawn right now.
    const bool inTarget = layers.size() > 1;
    if (inTarget) SDL_SetRenderTarget(renderer, nullptr);
    if (executed == 0) execClip.reset();
    SetSdlClip(execClip);
    for (std::size_t i = executed; i < frame.size(); ++i)
        Execute(frame[i]);
    executed = frame.size();
    back = frame;
    backValid = true;
    ++stats.framesDrawn;
    DestroyRetired();
    SetSdlClip(layers.front().clips.empty() ? std::nullopt
                                            : std::optional<RectI>(layers.front().clips.back()));
    if (inTarget) {
        SDL_SetRenderTarget(renderer, Current().target);
        ApplyClip();
    }
    return true;
}

void Renderer::Clear(Color32 c) {
    if (InTarget()) {
        impl->ExecClear(c);
        return;
    }
    Command cmd;
    cmd.kind = Command::ClearScreen;
    cmd.color = c;
    impl->Record(cmd);
}

void Renderer::FillRect(const RectF& rect, Color32 color, float angle, PointF pivot) {
    if (rect.w <= 0 || rect.h <= 0 || color.a == 0 || impl->ClippedAway()) return;
    if (angle != 0.0f) {
        DrawParams params;
        params.tint = color;
        params.angle = angle;
        params.pivot = pivot;
        params.smooth = false;
        DrawTexture(impl->white, rect, params);
        return;
    }
    if (InTarget()) {
        impl->ExecFill(rect, color, impl->Clip());
        return;
    }
    Command cmd;
    cmd.kind = Command::Fill;
    cmd.color = color;
    cmd.x = rect.x, cmd.y = rect.y, cmd.w = rect.w, cmd.h = rect.h;
    impl->Record(cmd);
}

void Renderer::DrawTexture(const Texture& texture, const RectF& dst, Color32 tint) {
    DrawParams params;
    params.tint = tint;
    DrawTexture(texture, dst, params);
}

void Renderer::DrawTexture(const Texture& texture, const RectF& dst, const DrawParams& params) {
    if (dst.w <= 0 || dst.h <= 0 || params.tint.a == 0 || impl->ClippedAway()) return;
    bool modulate = false;
    const GpuCopy* copy = impl->Upload(texture, params.tint, modulate);
    if (!copy) return;
    Command cmd;
    cmd.kind = Command::Picture;
    cmd.color = params.tint;
    cmd.x = dst.x, cmd.y = dst.y, cmd.w = dst.w, cmd.h = dst.h;
    if (params.source) {
        cmd.flags |= Command::HasSource;
        cmd.sx = params.source->x, cmd.sy = params.source->y, cmd.sw = params.source->w,
        cmd.sh = params.source->h;
    }
    if (params.flipX) cmd.flags |= Command::FlipX;
    if (params.flipY) cmd.flags |= Command::FlipY;
    if (params.smooth) cmd.flags |= Command::Smooth;
    cmd.angle = params.angle;
    cmd.pivotX = params.pivot.x, cmd.pivotY = params.pivot.y;
    cmd.textureWidth = texture.Width();
    cmd.textureHeight = texture.Height();
    cmd.textureId = texture.Id();
    cmd.textureVersion = texture.Version();
    cmd.gpu = copy->texture;
    if (copy->opaque) cmd.flags |= Command::Opaque;
    if (modulate) cmd.flags |= Command::Modulate;
    if (InTarget())
        impl->ExecPicture(cmd);
    else
        impl->Record(cmd);
}

void Renderer::PushClip(const RectF& rect) {
    Layer& layer = impl->Current();
    RectI r = rect.Round();
    if (!layer.clips.empty()) r = r.Intersect(layer.clips.back());
    layer.clips.push_back(r);
    impl->ClipChanged();
}

void Renderer::PopClip() {
    Layer& layer = impl->Current();
    if (layer.clips.empty()) return;
    layer.clips.pop_back();
    impl->ClipChanged();
}

void Renderer::Impl::ClipChanged() {
    if (layers.size() > 1) {
        ApplyClip();
        return;
    }
    Command cmd;
    cmd.kind = Command::Clip;
    if (auto clip = Clip()) {
        cmd.flags = Command::HasClip;
        cmd.x = static_cast<float>(clip->x), cmd.y = static_cast<float>(clip->y);
        cmd.w = static_cast<float>(clip->w), cmd.h = static_cast<float>(clip->h);
    }
    Record(cmd);
}

std::optional<RectI> Renderer::CurrentClip() const {
    return impl->Clip();
}

void Renderer::BeginFrame() {
    impl->BeginFrame();
}

bool Renderer::FrameChanged() const {
    return !SameFrame(impl->frame, impl->previous);
}

bool Renderer::Flush() {
    return impl->Flush();
}

bool Renderer::Present() {
    impl->frameOpen = false;
    bool show = !impl->shownValid || !SameFrame(impl->frame, impl->shown);
    if (show) {
        impl->Flush();
        if (impl->layers.size() > 1)
            Log::Warning("Renderer: frame presented while an offscreen target is active");
        if (!impl->options.headless) {
            SDL_RenderPresent(impl->renderer);
            // What the back buffer holds after a present is undefined.
            impl->backValid = false;
        }
        impl->shown = impl->frame;
        impl->shownValid = true;
        ++impl->stats.framesPresented;
    }
    impl->ReleaseDead();
    if (impl->executed == impl->frame.size()) impl->DestroyRetired();
    return show;
}

void Renderer::Invalidate() {
    impl->backValid = false;
    impl->shownValid = false;
}

Renderer::Stats Renderer::GetStats() const {
    return impl->stats;
}

Texture Renderer::ReadPixels() {
    if (!InTarget()) impl->Flush();
    RectI area = impl->ReadArea();
    Texture out;
    if (area.Empty()) return out;
    // Without a rectangle SDL reads exactly the viewport: the letterboxed frame in a window (a
    // rectangle would be taken in window pixels, bars included). The viewport's size comes from float
    // scaling, so the buffer has slack and the picture is cropped to the size computed here.
    const int slack = 2;
    const int stride = area.w + slack;
    std::vector<Color32> buffer(static_cast<std::size_t>(stride) * (area.h + slack));
    if (SDL_RenderReadPixels(impl->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, buffer.data(), stride * 4) !=
        0) {
        Log::Error(std::string("Renderer: cannot read pixels: ") + SDL_GetError());
        return out;
    }
    std::vector<Color32> pixels(static_cast<std::size_t>(area.w) * area.h);
    for (int y = 0; y < area.h; ++y)
        std::copy_n(buffer.begin() + static_cast<std::ptrdiff_t>(y) * stride, area.w,
                    pixels.begin() + static_cast<std::ptrdiff_t>(y) * area.w);
    if (!InTarget()) {
        // The screen is seen opaque, whatever alpha the frame buffer happens to hold.
        for (Color32& p : pixels)
            p.a = 255;
    } else {
        // Blending straight-alpha sources onto a target that starts transparent leaves premultiplied
        // colour behind (the "over" operator). Dividing it out gives the straight-alpha picture that
        // codecs and DrawTexture expect; opaque pixels are unchanged.
        for (Color32& p : pixels) {
            if (p.a == 0 || p.a == 255) continue;
            auto un = [a = p.a](std::uint8_t v) {
                return static_cast<std::uint8_t>(std::min(255, (v * 255 + a / 2) / a));
            };
            p = {un(p.r), un(p.g), un(p.b), p.a};
        }
    }
    out.SetPixels(area.w, area.h, std::move(pixels));
    return out;
}

bool Renderer::SaveScreenshot(const std::string& path) {
    Texture frame = ReadPixels();
    if (frame.Empty()) return false;
    if (!ImageCodec::SavePNG(frame, path)) return false;
    Log::Info("Renderer: screenshot saved to " + path);
    return true;
}

bool Renderer::BeginTarget(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("Renderer: invalid target size " + std::to_string(width) + "x" + std::to_string(height));
        return false;
    }
    SDL_Texture* target =
        SDL_CreateTexture(impl->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!target) {
        Log::Error(std::string("Renderer: cannot create a target: ") + SDL_GetError());
        return false;
    }
    if (SDL_SetRenderTarget(impl->renderer, target) != 0) {
        Log::Error(std::string("Renderer: cannot draw into a target: ") + SDL_GetError());
        SDL_DestroyTexture(target);
        return false;
    }
    impl->layers.push_back(Layer{target, width, height, {}});
    impl->ApplyClip();
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);
    Clear(Color32::Clear());
    return true;
}

bool Renderer::EndTarget(Texture* readBack) {
    if (impl->layers.size() <= 1) {
        Log::Warning("Renderer: EndTarget without a target");
        return false;
    }
    bool ok = true;
    if (readBack) {
        Texture pixels = ReadPixels();
        ok = !pixels.Empty();
        // The same picture keeps its version, so what shows it is not drawn again for nothing.
        bool same = ok && readBack->Width() == pixels.Width() && readBack->Height() == pixels.Height() &&
                    readBack->GetPixels() == pixels.GetPixels();
        if (ok && !same) *readBack = std::move(pixels);
    }
    SDL_Texture* done = impl->Current().target;
    impl->layers.pop_back();
    SDL_SetRenderTarget(impl->renderer, impl->Current().target);
    SDL_DestroyTexture(done);
    impl->ApplyClip();
    return ok;
}

PointF Renderer::WindowToLogical(PointF window) const {
    if (!impl->window) return window;
    float x = 0.0f, y = 0.0f;
    SDL_RenderWindowToLogical(impl->renderer, static_cast<int>(std::lround(window.x)),
                              static_cast<int>(std::lround(window.y)), &x, &y);
    return {x, y};
}

bool Renderer::InTarget() const {
    return impl->layers.size() > 1;
}
int Renderer::TargetWidth() const {
    return impl->Current().width;
}
int Renderer::TargetHeight() const {
    return impl->Current().height;
}
std::size_t Renderer::GpuTextureCount() const {
    return impl->cache.size();
}

} // namespace engine
