#pragma once

namespace engine {

// The global listener: one pause switch and one master volume for every voice. While paused, voices
// that do not ignore the listener's pause stand still and are silent; they go on when it resumes.
// The pause is separate from the time scale. Main thread only.
class AudioListener {
public:
    static void SetPaused(bool paused);
    static bool IsPaused();
    // Master gain, 0..1.
    static void SetVolume(float volume);
    static float Volume();
};

} // namespace engine
