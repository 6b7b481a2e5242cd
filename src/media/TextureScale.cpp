#include "media/TextureScale.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <thread>

std::span<const engine::Color32> TextureScale::texColors;
std::vector<engine::Color32> TextureScale::newColors;
int TextureScale::w = 0;
int TextureScale::h = 0;
int TextureScale::w2 = 0;
float TextureScale::ratioX = 0;
float TextureScale::ratioY = 0;
int TextureScale::finishCount = 0;
std::mutex* TextureScale::mutex = nullptr;
int TextureScale::processorCount = 0;

void TextureScale::Point(engine::Texture& texture, int newWidth, int newHeight) {
    ThreadedScale(texture, newWidth, newHeight, false);
}

void TextureScale::Bilinear(engine::Texture& texture, int newWidth, int newHeight) {
    ThreadedScale(texture, newWidth, newHeight, true);
}

// A negative count becomes 0 and so selects the device's own count again.
void TextureScale::SetProcessorCount(int count) {
    processorCount = std::max(0, count);
}

int TextureScale::ProcessorCount() {
    if (processorCount > 0) return processorCount;
    // hardware_concurrency may return 0 when the count is unknown; the work then stays on one
    // thread.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int TextureScale::ThreadsFor(int pixels, bool bilinear) {
    if (processorCount > 0) return processorCount;
    // Starting and joining a thread costs tens of microseconds on an idle device and milliseconds on
    // a busy one: a thread is worth it only for a few milliseconds of work of its own (nearest-pixel
    // scaling moves a pixel in about a nanosecond, bilinear in a few tens).
    const int perThread = bilinear ? 100'000 : 2'000'000;
    return std::clamp(pixels / perThread, 1, ProcessorCount());
}

// For 10 rows on 4 processors, slice is 2 and the ranges are 0-2, 2-4, 4-6 and 6-10. With 3 rows
// on 8 processors, cores drops to 3, so no slice is empty.
std::vector<TextureScale::ThreadData> TextureScale::Slices(int rows, int processors) {
    const int cores = std::min(processors, rows);
    if (cores < 2) return {ThreadData(0, rows)};
    const int slice = rows / cores;
    std::vector<ThreadData> slices;
    slices.reserve(static_cast<std::size_t>(cores));
    for (int k = 0; k < cores - 1; ++k)
        slices.emplace_back(k * slice, (k + 1) * slice);
    slices.emplace_back((cores - 1) * slice, rows); // the last takes the remainder
    return slices;
}

void TextureScale::ThreadedScale(engine::Texture& texture, int newWidth, int newHeight, bool useBilinear) {
    // The state is class-wide: a second caller waits instead of scribbling over the first one's scale.
    static std::mutex oneAtATime;
    std::lock_guard scaling(oneAtATime);
    if (texture.Empty() || newWidth <= 0 || newHeight <= 0) {
        engine::Log::Warning("TextureScale: cannot scale a " + std::to_string(texture.Width()) + "x" +
                             std::to_string(texture.Height()) + " texture to " + std::to_string(newWidth) +
                             "x" + std::to_string(newHeight));
        return;
    }
    texColors = texture.GetPixels();
    newColors.assign(static_cast<std::size_t>(newWidth) * newHeight, engine::Color32());

    const int width = texture.Width();
    const int height = texture.Height();
    if (useBilinear) {
        ratioX = 1.0f / (static_cast<float>(newWidth) / static_cast<float>(width - 1));
        ratioY = 1.0f / (static_cast<float>(newHeight) / static_cast<float>(height - 1));
    } else {
        ratioX = static_cast<float>(width) / static_cast<float>(newWidth);
        ratioY = static_cast<float>(height) / static_cast<float>(newHeight);
    }
    w = width;
    h = height;
    w2 = newWidth;
    finishCount = 0;
    if (!mutex) mutex = new std::mutex();

    void (*worker)(void*) = useBilinear ? &BilinearScale : &PointScale;
    // The last slice runs on the calling thread, the others each on a thread of their own.
    std::vector<ThreadData> slices = Slices(newHeight, ThreadsFor(newWidth * newHeight, useBilinear));
    std::vector<std::thread> threads;
    threads.reserve(slices.size() - 1);
    for (std::size_t k = 0; k + 1 < slices.size(); ++k)
        threads.emplace_back(worker, &slices[k]);
    worker(&slices.back());
    // Joining is the wait: it returns as soon as the last slice is done, where polling the counter
    // in 1 ms sleeps would add up to a millisecond to the frame of the photo.
    for (auto& t : threads)
        t.join();

    texColors = {};
    std::vector<engine::Color32> result;
    result.swap(newColors);
    texture.SetPixels(newWidth, newHeight, std::move(result));
}

void TextureScale::BilinearScale(void* obj) {
    auto* data = static_cast<ThreadData*>(obj);
    for (int y = data->start; y < data->end; ++y) {
        const float fyPos = static_cast<float>(y) * ratioY;
        // Float rounding (and a source one pixel wide or high) could otherwise reach one past the
        // last row or column.
        const int yFloor = std::min(static_cast<int>(fyPos), h - 1);
        const int yNext = std::min(yFloor + 1, h - 1);
        const float fy = fyPos - static_cast<float>(static_cast<int>(fyPos));
        const std::size_t y1 = static_cast<std::size_t>(yFloor) * w;
        const std::size_t y2 = static_cast<std::size_t>(yNext) * w;
        const std::size_t yw = static_cast<std::size_t>(y) * w2;
        for (int x = 0; x < w2; ++x) {
            const float fxPos = static_cast<float>(x) * ratioX;
            const int xFloor = std::min(static_cast<int>(fxPos), w - 1);
            const int xNext = std::min(xFloor + 1, w - 1);
            const float fx = fxPos - static_cast<float>(static_cast<int>(fxPos));
            // Blends along x in the upper and the lower source row first, then between the two
            // results along y.
            const engine::Color c = ColorLerpUnclamped(
                ColorLerpUnclamped(ToColor(texColors[y1 + xFloor]), ToColor(texColors[y1 + xNext]), fx),
                ColorLerpUnclamped(ToColor(texColors[y2 + xFloor]), ToColor(texColors[y2 + xNext]), fx), fy);
            newColors[yw + x] = engine::Color32::FromFloats(c.r, c.g, c.b, c.a);
        }
    }
    std::lock_guard lock(*mutex);
    ++finishCount;
}

void TextureScale::PointScale(void* obj) {
    auto* data = static_cast<ThreadData*>(obj);
    for (int y = data->start; y < data->end; ++y) {
        // The cut to int picks the source row, and the clamp holds it at h - 1 should rounding
        // reach h.
        const std::size_t thisY = static_cast<std::size_t>(std::min(static_cast<int>(ratioY * y), h - 1)) * w;
        const std::size_t yw = static_cast<std::size_t>(y) * w2;
        for (int x = 0; x < w2; ++x)
            newColors[yw + x] = texColors[thisY + std::min(static_cast<int>(ratioX * x), w - 1)];
    }
    std::lock_guard lock(*mutex);
    ++finishCount;
}

engine::Color TextureScale::ToColor(engine::Color32 c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

engine::Color TextureScale::ColorLerpUnclamped(engine::Color c1, engine::Color c2, float value) {
    return {c1.r + (c2.r - c1.r) * value, c1.g + (c2.g - c1.g) * value, c1.b + (c2.b - c1.b) * value,
            c1.a + (c2.a - c1.a) * value};
}
