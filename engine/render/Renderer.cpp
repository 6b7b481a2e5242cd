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

struct GpuEntry {
    SDL_Texture* texture = nullptr;
    std::uint64_t version = 0;
    int width = 0;
    int height = 0;
    bool opaque = false; // every texel has full alpha: drawn without blending when untinted in alpha
};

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

    ~Impl() {
        for (auto& [id, entry] : cache)
            SDL_DestroyTexture(entry.texture);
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
            SDL_DestroyTexture(it->second.texture);
            cache.erase(it);
        }
    }

    // GPU copies are ARGB8888, the frame's own format: the software renderer then blits without
    // converting per pixel, and every accelerated backend takes it natively.
    const GpuEntry* Upload(const Texture& texture) {
        if (texture.Empty()) return nullptr;
        auto it = cache.find(texture.Id());
        if (it != cache.end() && it->second.version == texture.Version())
            return it->second.texture ? &it->second : nullptr;
        ReleaseDead();
        if (it == cache.end()) {
            it = cache.emplace(texture.Id(), GpuEntry{}).first;
            texture.AttachGpuOwner(releases);
        }
        GpuEntry& entry = it->second;
        if (entry.texture && (entry.width != texture.Width() || entry.height != texture.Height())) {
            SDL_DestroyTexture(entry.texture);
            entry.texture = nullptr;
        }
        if (!entry.texture) {
            entry.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                              texture.Width(), texture.Height());
            if (!entry.texture) {
                // Remembered per version, so a picture too large for the GPU is reported once, not per frame.
                Log::Error("Renderer: cannot create a " + std::to_string(texture.Width()) + "x" +
                           std::to_string(texture.Height()) + " texture: " + SDL_GetError());
                entry.version = texture.Version();
                return nullptr;
            }
            SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
            entry.width = texture.Width();
            entry.height = texture.Height();
        }
        const int w = texture.Width(), h = texture.Height();
        scratch.resize(static_cast<std::size_t>(w) * h);
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, texture.Bytes(), w * 4, SDL_PIXELFORMAT_ARGB8888,
                          scratch.data(), w * 4);
        SDL_UpdateTexture(entry.texture, nullptr, scratch.data(), w * 4);
        entry.opaque = std::all_of(texture.GetPixels().begin(), texture.GetPixels().end(),
                                   [](const Color32& c) { return c.a == 255; });
        entry.version = texture.Version();
        return &entry;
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
    const GpuEntry* entry = impl->Upload(texture);
    if (!entry) return;
    SDL_Texture* gpu = entry->texture;
    // An opaque, upright copy can skip blending; a turned one has transparent corners to blend.
    bool copy = entry->opaque && params.tint.a == 255 && params.angle == 0.0f;
    SDL_SetTextureBlendMode(gpu, copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(gpu, params.tint.r, params.tint.g, params.tint.b);
    SDL_SetTextureAlphaMod(gpu, params.tint.a);
    SDL_SetTextureScaleMode(gpu, params.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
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
    std::vector<Color32> pixels(static_cast<std::size_t>(area.w) * area.h);
    SDL_Rect r = ToSdl(area);
    // Read-back must see every pixel of the target, whatever is clipped for drawing.
    SDL_RenderSetClipRect(impl->renderer, nullptr);
    int rc = SDL_RenderReadPixels(impl->renderer, &r, SDL_PIXELFORMAT_RGBA32, pixels.data(), area.w * 4);
    impl->ApplyClip();
    if (rc != 0) {
        Log::Error(std::string("Renderer: cannot read pixels: ") + SDL_GetError());
        return out;
    }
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
