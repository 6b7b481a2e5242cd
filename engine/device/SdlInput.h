#pragma once

namespace engine {

class Renderer;

// Feeds the window's events into Input once a frame: keys by SDL's key names, typed text (Backspace
// and Return as "\b" and "\n"), the mouse and touches as the pointer, the touch count, and the
// accelerometer when the device has one; the window's size and the display's orientation go to
// Screen.
class SdlInput {
public:
    // Reads the window's size and orientation into Screen and opens the accelerometer if there is
    // one (call once the window is up).
    static void Start(const Renderer* renderer = nullptr);
    static void Stop();
    // Drains SDL's event queue into Input; false once the user asked to close the window.
    static bool Pump(const Renderer* renderer);
    // Whether the last pump brought input (or a release held over from the frame before), and
    // whether the window has lost its picture since the last call (exposed, resized).
    static bool HadInput();
    static bool TakeWindowDamaged();
    // One SDL_Event (passed as void* so that SDL's header stays out of this one); false on quit.
    static bool Handle(const void* sdlEvent, const Renderer* renderer);
};

} // namespace engine
