/*
 * Holds one process-wide pause flag and master gain in plain statics, which voices read as they
 * advance, so a change takes effect at the next advance.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
bool listenerPaused = false;
float listenerVolume = 1.0f;
} // namespace

void AudioListener::SetPaused(bool paused) {
    listenerPaused = paused;
}
bool AudioListener::IsPaused() {
    return listenerPaused;
}
void AudioListener::SetVolume(float volume) {
    // Non-finite input becomes 0, because clamp would let NaN through into the gains.
    listenerVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}
float AudioListener::Volume() {
    return listenerVolume;
}

} // namespace engine
