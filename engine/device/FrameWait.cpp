#include "engine/device/FrameWait.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace engine {
namespace {
bool gWindowed = false;
} // namespace

void FrameWait::UseWindowEvents(bool windowed) {
    gWindowed = windowed;
}

void FrameWait::Wait(double seconds) {
    if (!(seconds > 0)) return;
    seconds = std::min(seconds, 3600.0);
    if (gWindowed) {
        // SDL sleeps on the window system's connection and returns with the first event, which the
        // next frame's input pump then takes.
        SDL_WaitEventTimeout(nullptr, std::max(1, static_cast<int>(std::ceil(seconds * 1000))));
        return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace engine
