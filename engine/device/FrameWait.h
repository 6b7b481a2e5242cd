#pragma once

namespace engine {

// The rest between two frames of a loop that has nothing to draw: it ends when the time is up or,
// with a window, when the window has an event.
class FrameWait {
public:
    // With a window, waiting also ends on its events (SDL's queue); without one it is a sleep.
    static void UseWindowEvents(bool windowed);
    static void Wait(double seconds);
};

} // namespace engine
