#pragma once

#include "engine/render/Color32.h"
#include "engine/render/Geometry.h"
#include "engine/render/Texture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {

struct RendererOptions {
    // Headless: no window and no display; a software renderer draws into memory, so the same frame
    // gives the same pixels on every run and machine.
    bool headless = false;
    std::string title = "Tovra";
    int windowWidth = 1280;
    int windowHeight = 800;
    // The coordinate space every draw call uses; the window scales it to fit (letterboxed).
    int logicalWidth = 1280;
    int logicalHeight = 800;
    bool vsync = true;
    bool resizable = true;
    // Our own vector blending and cached resampling of pictures where the software renderer draws;
    // off, SDL draws them (the same pixels, for comparison).
    bool fastPaths = true;
};

struct DrawParams {
    // Part of the texture in its own pixels; the whole texture when empty.
    std::optional<RectF> source;
    // Multiplies the texture's colour and alpha.
    Color32 tint = Color32::White();
    // Degrees, clockwise on screen, around the pivot.
    float angle = 0.0f;
    // Rotation centre, normalised within the destination rectangle (0,0 top-left, 1,1 bottom-right).
    PointF pivot{0.5f, 0.5f};
    bool flipX = false;
    bool flipY = false;
    // Bilinear filtering when scaled; false for nearest-neighbour (pixel art, exact copies).
    bool smooth = true;
};

// The 2D frame: clear, rectangles, textures, clipping, offscreen targets, read-back. All coordinates
// are logical pixels (top-left origin, y down) while drawing to the screen, and target pixels while a
// target is active. Use from the thread that created it.
//
// Draws to the screen are recorded and drawn together when the pixels are needed (Flush, ReadPixels,
// Present): a frame whose draws are those of the picture already drawn costs no drawing, and one that
// the window already shows is not presented again. A texture counts by identity and version, and its
// pixels are taken when the draw is recorded, so it may change or go before the frame is drawn.
// Offscreen targets draw at once.
class Renderer {
public:
    // Null (and error filled in, and logged) when no window or renderer can be made.
    static std::unique_ptr<Renderer> Create(const RendererOptions& options, std::string* error = nullptr);
    ~Renderer();
    // The renderer the app draws with: the last one made that is still alive; null when none. What
    // must be drawn now rather than with the next frame (a camera's picture taken by code) uses it.
    static Renderer* Current();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool IsHeadless() const;
    bool IsAccelerated() const;
    int LogicalWidth() const;
    int LogicalHeight() const;
    // SDL's id of the window (0 when headless), for matching window events.
    std::uint32_t WindowId() const;

    // Window coordinates (SDL_GetMouseState, window-relative positions) to logical coordinates,
    // undoing the letterbox scaling; identity headless. Mouse events already arrive in logical
    // coordinates once the renderer exists, because SDL rescales them for the logical size.
    PointF WindowToLogical(PointF window) const;

    // Clears the whole current target, ignoring the clip rectangle.
    void Clear(Color32 color);
    // Alpha-blended fill; with an angle the rectangle turns around its pivot (normalised, as above).
    void FillRect(const RectF& rect, Color32 color, float angle = 0.0f, PointF pivot = {0.5f, 0.5f});
    // Uploads the texture on first use and after every change (see Texture::Version).
    void DrawTexture(const Texture& texture, const RectF& destination, const DrawParams& params = {});
    void DrawTexture(const Texture& texture, const RectF& destination, Color32 tint);

    // Clip rectangles nest: each push intersects with the one below. Pops past the bottom are ignored.
    void PushClip(const RectF& rect);
    void PopClip();
    // The effective clip of the current target; empty optional when nothing clips.
    std::optional<RectI> CurrentClip() const;

    // Starts recording a new screen frame (Present ends one; the next draw after it starts another).
    void BeginFrame();
    // Whether the frame recorded so far differs from the one before it: something on screen moved.
    bool FrameChanged() const;
    // Draws what the frame recorded unless the screen already holds that picture; true when it drew.
    bool Flush();
    // Shows the frame in the window (headless it only finishes the frame's housekeeping), unless the
    // window already shows that very picture; true when it showed it.
    bool Present();
    // The window lost its picture (exposed, resized): the next frame is drawn and shown whatever it is.
    void Invalidate();

    struct Stats {
        std::uint64_t framesDrawn = 0;     // flushes that drew anything
        std::uint64_t framesPresented = 0; // presents that showed a new picture
    };
    Stats GetStats() const;

    // The current target's pixels: the frame drawn so far (call before Present) or the active
    // offscreen target. A windowed frame reads back at the window's pixel size.
    Texture ReadPixels();
    // The current frame as a PNG file (written whole or not at all).
    bool SaveScreenshot(const std::string& path);

    // Starts drawing into a fresh transparent offscreen target of this size; targets nest.
    bool BeginTarget(int width, int height);
    // Ends the innermost target; when readBack is given, the target's pixels land in it (resized).
    bool EndTarget(Texture* readBack = nullptr);
    bool InTarget() const;
    // Size of what is being drawn to now (logical size for the screen).
    int TargetWidth() const;
    int TargetHeight() const;

    // GPU copies currently held (textures drawn and still alive); for tests and diagnostics.
    std::size_t GpuTextureCount() const;

private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

} // namespace engine
