/*
 * Draws a test picture from the clock instead of a camera. Start fixes the size and rate and
 * paints the bars and grey ramp once; TakeFrame turns elapsed seconds into a frame number, copies
 * that background and adds the square where the number puts it. Draw builds the same picture from
 * scratch.
 */
#include "engine/device/SyntheticWebCam.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr Color32 kBars[] = {{192, 192, 192, 255}, {192, 192, 0, 255}, {0, 192, 192, 255}, {0, 192, 0, 255},
                             {192, 0, 192, 255},   {192, 0, 0, 255},   {0, 0, 192, 255}};
constexpr int kStep = 8;

} // namespace

bool SyntheticWebCam::Start(int requestedWidth, int requestedHeight, int requestedFPS) {
    width = requestedWidth > 0 ? requestedWidth : 640;
    height = requestedHeight > 0 ? requestedHeight : 480;
    fps = requestedFPS > 0 ? requestedFPS : 30;
    // No frame number is -1, so the first TakeFrame after a start delivers a picture.
    lastFrame = -1;
    running = true;
    DrawBackground(width, height, background);
    return true;
}

void SyntheticWebCam::Stop() {
    running = false;
}

bool SyntheticWebCam::TakeFrame(double seconds, WebCamFrame& frame) {
    if (!running) return false;
    // At 30 fps, 0.05 s gives 1.5 and so frame 1; a second call within that frame returns false,
    // and a late call skips the numbers between.
    long index = static_cast<long>(std::floor(std::max(0.0, seconds) * fps));
    if (index == lastFrame) return false;
    lastFrame = index;
    frame.width = width;
    frame.height = height;
    // The bars are drawn once; a frame is a copy of them with its square.
    frame.pixels = background;
    DrawSquare(static_cast<int>(index), width, height, frame.pixels);
    return true;
}

int SyntheticWebCam::SquareX(int frameIndex, int width, int height) {
    int side = SquareSide(height);
    int span = std::max(1, width - side);
    // Back and forth, so the square never jumps.
    int travel = (frameIndex * kStep) % (2 * span);
    // For 640x480 the side is 120 and the span 520: frame 65 stands at 520, frame 66 at 512, and
    // frame 130 is back at 0.
    return travel < span ? travel : 2 * span - travel;
}

void SyntheticWebCam::Draw(int frameIndex, int width, int height, std::vector<Color32>& pixels) {
    DrawBackground(width, height, pixels);
    DrawSquare(frameIndex, width, height, pixels);
}

void SyntheticWebCam::DrawBackground(int width, int height, std::vector<Color32>& pixels) {
    pixels.assign(static_cast<std::size_t>(width) * height, Color32::Black());
    const int bars = static_cast<int>(std::size(kBars));
    const int barsBottom = height * 3 / 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Color32 c;
            if (y < barsBottom) {
                // At width 640, x = 91 gives 637 / 640, bar 0, and x = 92 gives 644 / 640, bar 1.
                c = kBars[std::min(bars - 1, x * bars / width)];
            } else {
                // The max keeps a width of 1 from dividing by zero.
                auto v = static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1));
                c = {v, v, v, 255};
            }
            pixels[static_cast<std::size_t>(y) * width + x] = c;
        }
}

void SyntheticWebCam::DrawSquare(int frameIndex, int width, int height, std::vector<Color32>& pixels) {
    const int side = SquareSide(height);
    const int x0 = SquareX(frameIndex, width, height);
    const int y0 = (height - side) / 2;
    for (int y = std::max(0, y0); y < std::min(height, y0 + side); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x0 + side); ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = Color32::White();
}

} // namespace engine
