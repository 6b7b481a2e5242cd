#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/core/Config.h"

#include <memory>

namespace engine {

namespace AudioSettings {
inline constexpr ConfigSetting audio{"audio", "TOVRA_AUDIO", "", "none: never open a sound device"};
inline constexpr const ConfigSetting* all[] = {&audio};
} // namespace AudioSettings

class AudioSystem;
class World;

// One audio system per world, advanced once a frame by the frame's real time in the world's
// end-of-frame hook: by then Update, routines, delayed calls, tweens and end-of-frame routines
// have made every play, pause and stop of the frame, so the block mixed then carries them at
// once, and the time scale (which freezes game time) never stretches or stops the sound.
class AudioEngine {
public:
    // Gives the world its audio system: with `device`, OpenAL Soft's default device (silence, with
    // the same timing, when none opens); without, no device at all (headless runs, tests). The
    // setting "audio" = "none" (environment TOVRA_AUDIO=none) refuses the device whatever the
    // caller asks. A system the world already had is replaced and its voices carry over.
    static AudioSystem& Install(World& world, bool device);
    // The same with a given output (a memory backend renders offline).
    static AudioSystem& Install(World& world, std::unique_ptr<AudioBackend> backend);
    // The world's system, made on first use with device output (unless "audio" is "none").
    static AudioSystem& Get(World& world);
    // The world's system if it has one yet.
    static AudioSystem* Find(const World& world);
};

} // namespace engine
