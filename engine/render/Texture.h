#pragma once

#include "engine/render/Color32.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace engine {

namespace detail {
// A renderer hands one of these to every texture it uploads; a texture that changes identity or dies
// posts its id here so the renderer frees its GPU copy on its own thread, at its next draw or present.
class GpuReleaseQueue {
public:
    void Push(std::uint64_t id);
    std::vector<std::uint64_t> Take();

private:
    std::mutex mutex;
    std::vector<std::uint64_t> ids;
};
} // namespace detail

// A CPU-side RGBA8 picture, row-major from the top-left. Every change bumps Version(); a renderer
// uploads the pixels lazily the first time it draws the texture and again whenever the version moved,
// so code simply edits pixels and draws.
class Texture {
public:
    Texture();
    Texture(int width, int height, Color32 fill = Color32::Clear());
    Texture(const Texture& other);
    Texture(Texture&& other) noexcept;
    Texture& operator=(const Texture& other);
    Texture& operator=(Texture&& other) noexcept;
    ~Texture();

    int Width() const { return width; }
    int Height() const { return height; }
    bool Empty() const { return width <= 0 || height <= 0; }

    // Coordinates outside the picture clamp to the nearest edge pixel; an empty texture reads clear.
    Color32 GetPixel(int x, int y) const;
    // Writes outside the picture are ignored.
    void SetPixel(int x, int y, Color32 color);

    const std::vector<Color32>& GetPixels() const { return pixels; }
    // False (and nothing changes) unless there is exactly one colour per pixel.
    bool SetPixels(std::vector<Color32> colors);
    // Replaces size and pixels at once; false unless colors has width * height entries.
    bool SetPixels(int newWidth, int newHeight, std::vector<Color32> colors);
    // Direct write access for bulk producers (video frames, camera). Taking the span counts as the
    // change, so take it afresh for each batch of edits rather than keeping it across draws.
    std::span<Color32> EditPixels();
    const std::uint8_t* Bytes() const { return reinterpret_cast<const std::uint8_t*>(pixels.data()); }
    std::size_t ByteSize() const { return pixels.size() * sizeof(Color32); }

    void Fill(Color32 color);
    // Scales the picture to the new size with bilinear filtering (alpha-weighted, so transparent
    // neighbours do not darken edges).
    void Resize(int newWidth, int newHeight);
    // New size with every pixel set to fill; the old content is dropped.
    void Reinitialize(int newWidth, int newHeight, Color32 fill = Color32::Clear());

    // Identity and change counter the renderer keys its GPU copies on.
    std::uint64_t Id() const { return id; }
    std::uint64_t Version() const { return version; }
    void AttachGpuOwner(const std::shared_ptr<detail::GpuReleaseQueue>& owner) const;

private:
    void Changed() { ++version; }
    void ReleaseGpu();

    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;
    std::uint64_t id;
    std::uint64_t version = 1;
    mutable std::vector<std::weak_ptr<detail::GpuReleaseQueue>> gpuOwners;
};

} // namespace engine
