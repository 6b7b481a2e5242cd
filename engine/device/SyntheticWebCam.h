#pragma once

#include "engine/device/WebCamDevice.h"

namespace engine {

// A camera without hardware, for tests and headless runs: colour bars with a white square that
// moves a step each captured frame. Frame n is the same picture on every run.
class SyntheticWebCam : public WebCamDevice {
public:
    bool Start(int requestedWidth, int requestedHeight, int requestedFPS) override;
    void Stop() override;
    bool TakeFrame(double seconds, WebCamFrame& frame) override;

    // The picture of frame n.
    static void Draw(int frameIndex, int width, int height, std::vector<Color32>& pixels);
    // Where frame n draws its square (top-left corner) and its side.
    static int SquareX(int frameIndex, int width, int height);
    static int SquareSide(int height) { return height / 4; }

private:
    static void DrawBackground(int width, int height, std::vector<Color32>& pixels);
    static void DrawSquare(int frameIndex, int width, int height, std::vector<Color32>& pixels);

    std::vector<Color32> background;
    int width = 0;
    int height = 0;
    int fps = 30;
    long lastFrame = -1;
    bool running = false;
};

} // namespace engine
