#pragma once

namespace engine {

// The rest between two frames of a loop that has nothing to draw: it ends when the time is up, when
// the window has an event, or when another thread calls Wake (a finished download, a written file).
class FrameWait {
public:
    // With a window, waiting also ends on its events (SDL's queue); without one, only on Wake.
    static void UseWindowEvents(bool windowed);
    // Returns after at most this many seconds; at once when woken since the last wait.
    static void Wait(double seconds);
    // From any thread.
    static void Wake();
};

} // namespace engine
