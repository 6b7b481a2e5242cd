#pragma once

#include "engine/core/Math.h"
#include "engine/render/Color32.h"

#include <mutex>
#include <span>
#include <vector>

namespace engine {
class Texture;
}

// Scales a texture in place, by nearest pixel or bilinearly, with the rows of the result split over
// threads when the work is big enough to pay for them (never more than the device has processors or
// there are rows). Each result pixel
// depends only on its own position, so the result is the same for every split. The state is
// class-wide, so one scale runs at a time: a second caller waits for the first.
class TextureScale {
public:
    struct ThreadData {
        int start = 0;
        int end = 0; // excluded
        ThreadData(int s, int e) : start(s), end(e) {}
    };

    static void Point(engine::Texture& texture, int newWidth, int newHeight);
    static void Bilinear(engine::Texture& texture, int newWidth, int newHeight);

    // The per-slice workers; the argument is a ThreadData.
    static void PointScale(void* obj);
    static void BilinearScale(void* obj);

    // The row ranges of a scale to `rows` result rows on that many processors: one per processor
    // (never more than rows), the last taking the remainder; the last runs on the calling thread.
    static std::vector<ThreadData> Slices(int rows, int processors);

    // The processor count the work is split by: 0 (the default) is the device's, used only as far as
    // the work pays for the threads; another count splits every scale that many ways.
    static void SetProcessorCount(int count);
    static int ProcessorCount();
    // How many threads a scale to so many result pixels runs on.
    static int ThreadsFor(int pixels, bool bilinear);

private:
    static void ThreadedScale(engine::Texture& texture, int newWidth, int newHeight, bool useBilinear);
    static engine::Color ColorLerpUnclamped(engine::Color c1, engine::Color c2, float value);
    static engine::Color ToColor(engine::Color32 c);

    // The texture's own pixels, read in place while the scale runs (a copy of a camera frame would
    // cost more than the scale itself); the workers write the result rows straight as RGBA8.
    static std::span<const engine::Color32> texColors;
    static std::vector<engine::Color32> newColors;
    static int w;
    static int h;
    static int w2;
    static float ratioX;
    static float ratioY;
    static int finishCount;
    static std::mutex* mutex;
    static int processorCount;
};
