/*
 * Keeps pixels in memory together with the identity by which renderers recognise their GPU copies.
 * A content change keeps the id and raises the version, while a move carries id, version and
 * owners to the new object and gives the source a fresh id. When an id is given up, by destruction
 * or by being moved over, ReleaseGpu posts it to the queue of each renderer that attached itself
 * and still exists. The queue is locked, so posting and taking may happen on different threads.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// Counts from 1 and is atomic, so textures made on several threads still get different ids.
std::uint64_t NextId() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

int ClampSize(int v) {
    return std::max(0, v);
}

} // namespace

void detail::GpuReleaseQueue::Push(std::uint64_t id) {
    std::lock_guard lock(mutex);
    ids.push_back(id);
}

// Hands over the whole batch and leaves the list empty under one lock, so an id is taken once and
// none pushed meanwhile is lost.
std::vector<std::uint64_t> detail::GpuReleaseQueue::Take() {
    std::lock_guard lock(mutex);
    return std::exchange(ids, {});
}

Texture::Texture() : id(NextId()) {}

Texture::Texture(int width, int height, Color32 fill) : id(NextId()) {
    Reinitialize(width, height, fill);
}

// A copy is a new texture to the renderer: it has its own id, starts at version 1 and has no GPU
// owners yet.
Texture::Texture(const Texture& other)
    : width(other.width), height(other.height), pixels(other.pixels), id(NextId()) {}

Texture::Texture(Texture&& other) noexcept
    : width(other.width), height(other.height), pixels(std::move(other.pixels)), id(other.id),
      version(other.version), gpuOwners(std::move(other.gpuOwners)) {
    other.width = other.height = 0;
    other.pixels.clear();
    // The source needs a new id: with the old one, its destructor or a later upload would clash
    // with the texture that now owns that id.
    other.id = NextId();
    other.version = 1;
    other.gpuOwners.clear();
}

Texture& Texture::operator=(const Texture& other) {
    if (this != &other) {
        width = other.width;
        height = other.height;
        pixels = other.pixels;
        // The id and the GPU owners stay, so the raised version is what tells a renderer that its
        // copy is out of date.
        Changed();
    }
    return *this;
}

Texture& Texture::operator=(Texture&& other) noexcept {
    if (this != &other) {
        // Must run before id is overwritten, or the GPU copies under the old id would never be
        // released.
        ReleaseGpu();
        width = other.width;
        height = other.height;
        pixels = std::move(other.pixels);
        id = other.id;
        // No Changed() here: id and version arrive together, so a GPU copy already made for the
        // source still matches.
        version = other.version;
        gpuOwners = std::move(other.gpuOwners);
        other.width = other.height = 0;
        other.pixels.clear();
        other.id = NextId();
        other.version = 1;
        other.gpuOwners.clear();
    }
    return *this;
}

Texture::~Texture() {
    ReleaseGpu();
}

// The owners are weak, so a renderer that is gone is skipped. Clearing the list keeps an id from
// being posted twice.
void Texture::ReleaseGpu() {
    for (auto& weak : gpuOwners)
        if (auto owner = weak.lock()) owner->Push(id);
    gpuOwners.clear();
}

// Const because drawing attaches to textures it may not change; the list is mutable for this. Dead
// owners are dropped first, and attaching the same queue again does nothing.
void Texture::AttachGpuOwner(const std::shared_ptr<detail::GpuReleaseQueue>& owner) const {
    std::erase_if(gpuOwners, [](const auto& w) { return w.expired(); });
    for (auto& weak : gpuOwners)
        if (weak.lock() == owner) return;
    gpuOwners.push_back(owner);
}

Color32 Texture::GetPixel(int x, int y) const {
    if (Empty()) return Color32::Clear();
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    // Widening y first keeps the product from overflowing int in a very large picture.
    return pixels[static_cast<std::size_t>(y) * width + x];
}

void Texture::SetPixel(int x, int y, Color32 color) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels[static_cast<std::size_t>(y) * width + x] = color;
    Changed();
}

bool Texture::SetPixels(std::vector<Color32> colors) {
    if (colors.size() != pixels.size()) return false;
    pixels = std::move(colors);
    Changed();
    return true;
}

bool Texture::SetPixels(int newWidth, int newHeight, std::vector<Color32> colors) {
    if (newWidth < 0 || newHeight < 0) return false;
    // The sizes are widened before multiplying for the same reason as in GetPixel. A zero side
    // passes with an empty vector.
    if (colors.size() != static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight))
        return false;
    width = newWidth;
    height = newHeight;
    pixels = std::move(colors);
    Changed();
    return true;
}

std::span<Color32> Texture::EditPixels() {
    Changed();
    return pixels;
}

void Texture::Fill(Color32 color) {
    std::fill(pixels.begin(), pixels.end(), color);
    Changed();
}

void Texture::Reinitialize(int newWidth, int newHeight, Color32 fill) {
    width = ClampSize(newWidth);
    height = ClampSize(newHeight);
    // One zero side makes both zero, so an empty texture made here has a single form: 0 x 0
    // without pixels.
    if (width == 0 || height == 0) width = height = 0;
    pixels.assign(static_cast<std::size_t>(width) * height, fill);
    Changed();
}

void Texture::Resize(int newWidth, int newHeight) {
    newWidth = ClampSize(newWidth);
    newHeight = ClampSize(newHeight);
    // The same size leaves the version alone and so costs no new upload.
    if (newWidth == width && newHeight == height) return;
    // There is nothing to sample from or to, so the result is clear pixels or an empty texture.
    if (Empty() || newWidth == 0 || newHeight == 0) {
        Reinitialize(newWidth, newHeight);
        return;
    }
    std::vector<Color32> out(static_cast<std::size_t>(newWidth) * newHeight);
    const float sx = static_cast<float>(width) / newWidth;
    const float sy = static_cast<float>(height) / newHeight;
    for (int y = 0; y < newHeight; ++y) {
        // Sample at pixel centres so that scaling does not shift the picture by half a pixel.
        float fy = std::clamp((y + 0.5f) * sy - 0.5f, 0.0f, static_cast<float>(height - 1));
        int y0 = static_cast<int>(fy);
        // On the last row both taps are the same row, which keeps the read inside the picture.
        int y1 = std::min(y0 + 1, height - 1);
        float ty = fy - y0;
        for (int x = 0; x < newWidth; ++x) {
            float fx = std::clamp((x + 0.5f) * sx - 0.5f, 0.0f, static_cast<float>(width - 1));
            int x0 = static_cast<int>(fx);
            int x1 = std::min(x0 + 1, width - 1);
            float tx = fx - x0;
            const Color32* taps[4] = {&pixels[y0 * width + x0], &pixels[y0 * width + x1],
                                      &pixels[y1 * width + x0], &pixels[y1 * width + x1]};
            const float weights[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
            float r = 0, g = 0, b = 0, a = 0;
            for (int i = 0; i < 4; ++i) {
                // Half opaque red and half clear gives a = 127.5 and r = 255 * 127.5; dividing by
                // a below returns the full red of 255, with alpha 128.
                float wa = weights[i] * taps[i]->a;
                r += taps[i]->r * wa;
                g += taps[i]->g * wa;
                b += taps[i]->b * wa;
                a += wa;
            }
            Color32& o = out[static_cast<std::size_t>(y) * newWidth + x];
            // Where all four taps are transparent there is no colour to recover, and dividing
            // would be 0 / 0.
            if (a > 0.0f) {
                o.r = static_cast<std::uint8_t>(std::lround(std::clamp(r / a, 0.0f, 255.0f)));
                o.g = static_cast<std::uint8_t>(std::lround(std::clamp(g / a, 0.0f, 255.0f)));
                o.b = static_cast<std::uint8_t>(std::lround(std::clamp(b / a, 0.0f, 255.0f)));
            }
            o.a = static_cast<std::uint8_t>(std::lround(std::clamp(a, 0.0f, 255.0f)));
        }
    }
    width = newWidth;
    height = newHeight;
    pixels = std::move(out);
    Changed();
}

} // namespace engine
