#include "engine/device/FrameWait.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace engine {
namespace {

struct WaitState {
    std::mutex mutex;
    std::condition_variable cv;
    bool woken = false;
    std::atomic<bool> windowed{false};
    Uint32 wakeEvent = 0;
};

WaitState& W() {
    static WaitState w;
    return w;
}

} // namespace

void FrameWait::UseWindowEvents(bool windowed) {
    auto& w = W();
    if (windowed && !w.wakeEvent) {
        Uint32 type = SDL_RegisterEvents(1);
        if (type != static_cast<Uint32>(-1)) w.wakeEvent = type;
    }
    w.windowed = windowed && w.wakeEvent;
}

void FrameWait::Wait(double seconds) {
    auto& w = W();
    if (!(seconds > 0)) return;
    if (w.windowed) {
        // SDL waits on the window system's connection; a wake posts an event of our own, which the
        // input pump drops with the others it does not know.
        int ms = static_cast<int>(std::ceil(std::min(seconds, 3600.0) * 1000));
        SDL_WaitEventTimeout(nullptr, std::max(1, ms));
        return;
    }
    std::unique_lock lock(w.mutex);
    w.cv.wait_for(lock, std::chrono::duration<double>(std::min(seconds, 3600.0)), [&] { return w.woken; });
    w.woken = false;
}

void FrameWait::Wake() {
    auto& w = W();
    if (w.windowed) {
        SDL_Event e{};
        e.type = w.wakeEvent;
        SDL_PushEvent(&e);
        return;
    }
    {
        std::lock_guard lock(w.mutex);
        w.woken = true;
    }
    w.cv.notify_one();
}

} // namespace engine
