#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/render/ImageCodec.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

    void Destroy() {
        if (base.texture) SDL_DestroyTexture(base.texture);
        base = {};
        for (auto& t : tinted)
            SDL_DestroyTexture(t.copy.texture);
        tinted.clear();
    }
};

constexpr std::size_t kTintedCopiesPerTexture = 4;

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

    ~Impl() {
        for (auto& [id, entry] : cache)
            entry.Destroy();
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
            it->second.Destroy();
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
            entry.Destroy();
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
        if (entry.tinted.size() >= kTintedCopiesPerTexture) {
            auto oldest =
                std::min_element(entry.tinted.begin(), entry.tinted.end(),
                                 [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; });
            SDL_DestroyTexture(oldest->copy.texture);
            entry.tinted.erase(oldest);
        }
        entry.tinted.push_back(TintedCopy{tint, *copy, useClock});
        return &entry.tinted.back().copy;
    }

    // Translucent fills straight into the headless frame: SDL's software blend fill costs several
    // times more per pixel, and full-screen fades and panels are common. Rounds like SDL's own fill
    // (truncation, at least one pixel) and honours the clip. False when this path does not apply.
    bool BlendFillDirect(const RectF& rect, Color32 c) {
        if (!surface || layers.size() > 1 || surface->format->format != SDL_PIXELFORMAT_ARGB8888)
            return false;
        RectI r{static_cast<int>(rect.x), static_cast<int>(rect.y), std::max(static_cast<int>(rect.w), 1),
                std::max(static_cast<int>(rect.h), 1)};
        r = r.Intersect({0, 0, surface->w, surface->h});
        if (auto clip = Clip()) r = r.Intersect(*clip);
        if (r.Empty()) return true;
        SDL_RenderFlush(renderer); // earlier queued draws land first
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        const std::uint32_t a = c.a, ia = 255 - a;
        const std::uint32_t pr = c.r * a, pg = c.g * a, pb = c.b * a, pa = 255 * a;
        // Rounded division by 255, exact over the range used here.
        auto div255 = [](std::uint32_t v) { return (v + 128 + ((v + 128) >> 8)) >> 8; };
        for (int y = r.y; y < r.y + r.h; ++y) {
            auto* row =
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch) + r.x;
            for (int x = 0; x < r.w; ++x) {
                Uint32 p = row[x];
                Uint32 nr = div255(pr + ((p >> 16) & 255) * ia), ng = div255(pg + ((p >> 8) & 255) * ia);
                Uint32 nb = div255(pb + (p & 255) * ia), na = div255(pa + (p >> 24) * ia);
                row[x] = (na << 24) | (nr << 16) | (ng << 8) | nb;
            }
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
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

    void ApplyClip() {
        auto clip = Clip();
        if (!clip || clip->Empty()) {
            // An empty clip is enforced by skipping draws; SDL treats a zero-size rectangle loosely.
            SDL_RenderSetClipRect(renderer, nullptr);
            return;
        }
        SDL_Rect r = ToSdl(*clip);
        SDL_RenderSetClipRect(renderer, &r);
    }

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

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}
Renderer::~Renderer() = default;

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
        Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE |
                        (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        impl->renderer = SDL_CreateRenderer(impl->window, -1, rflags);
        if (impl->renderer) {
            impl->accelerated = true;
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

void Renderer::Clear(Color32 c) {
    // Targets hold premultiplied colour (see ReadPixels), so their clear colour is premultiplied too.
    if (InTarget())
        c = {static_cast<std::uint8_t>((c.r * c.a + 127) / 255),
             static_cast<std::uint8_t>((c.g * c.a + 127) / 255),
             static_cast<std::uint8_t>((c.b * c.a + 127) / 255), c.a};
    SDL_SetRenderDrawColor(impl->renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(impl->renderer);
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
    if (color.a != 255 && impl->BlendFillDirect(rect, color)) return;
    // Opaque fills need no blending, and the software renderer fills them many times faster.
    SDL_SetRenderDrawBlendMode(impl->renderer, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(impl->renderer, color.r, color.g, color.b, color.a);
    SDL_FRect r{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderFillRectF(impl->renderer, &r);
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
    SDL_Texture* gpu = copy->texture;
    // An opaque, upright, unmodulated copy can skip blending; a turned one has corners to blend.
    bool plain = copy->opaque && !modulate && params.angle == 0.0f;
    SDL_SetTextureBlendMode(gpu, plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    Color32 mod = modulate ? params.tint : Color32::White();
    SDL_SetTextureColorMod(gpu, mod.r, mod.g, mod.b);
    SDL_SetTextureAlphaMod(gpu, mod.a);
    SDL_ScaleMode scale = params.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest, current{};
    if (SDL_GetTextureScaleMode(gpu, &current) != 0 || current != scale) {
        // Queued copies read the scale mode when they run, not when they were queued.
        SDL_RenderFlush(impl->renderer);
        SDL_SetTextureScaleMode(gpu, scale);
    }
    SDL_Rect src{0, 0, texture.Width(), texture.Height()};
    if (params.source) {
        RectI s = params.source->Round().Intersect({0, 0, texture.Width(), texture.Height()});
        if (s.Empty()) return;
        src = ToSdl(s);
    }
    SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
    int flip = (params.flipX ? SDL_FLIP_HORIZONTAL : 0) | (params.flipY ? SDL_FLIP_VERTICAL : 0);
    if (params.angle == 0.0f && flip == 0) {
        SDL_RenderCopyF(impl->renderer, gpu, &src, &d);
    } else {
        SDL_FPoint centre{params.pivot.x * dst.w, params.pivot.y * dst.h};
        SDL_RenderCopyExF(impl->renderer, gpu, &src, &d, params.angle, &centre,
                          static_cast<SDL_RendererFlip>(flip));
    }
}

void Renderer::PushClip(const RectF& rect) {
    Layer& layer = impl->Current();
    RectI r = rect.Round();
    if (!layer.clips.empty()) r = r.Intersect(layer.clips.back());
    layer.clips.push_back(r);
    impl->ApplyClip();
}

void Renderer::PopClip() {
    Layer& layer = impl->Current();
    if (layer.clips.empty()) return;
    layer.clips.pop_back();
    impl->ApplyClip();
}

std::optional<RectI> Renderer::CurrentClip() const {
    return impl->Clip();
}

void Renderer::Present() {
    impl->ReleaseDead();
    if (impl->layers.size() > 1)
        Log::Warning("Renderer: frame presented while an offscreen target is active");
    if (!impl->options.headless) SDL_RenderPresent(impl->renderer);
}

Texture Renderer::ReadPixels() {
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
        if (ok) *readBack = std::move(pixels);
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
