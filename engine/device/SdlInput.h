#pragma once

namespace engine {

class Renderer;

// Feeds the window's events into Input once a frame: keys by SDL's key names, typed text (Backspace
// and Return as "\b" and "\n"), the mouse and touches as the pointer, the touch count, and the
// accelerometer when the device has one.
class SdlInput {
public:
    // Opens the accelerometer if there is one (call once SDL's video is up).
    static void Start();
    static void Stop();
    // Drains SDL's event queue into Input; false once the user asked to close the window.
    static bool Pump(const Renderer* renderer);
    // One SDL_Event (passed as void* so that SDL's header stays out of this one); false on quit.
    static bool Handle(const void* sdlEvent, const Renderer* renderer);
};

} // namespace engine
