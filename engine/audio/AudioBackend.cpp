/*
 * Appends each submitted block to the in-memory stream, two floats per frame, and counts its
 * frames.
 */
#include "engine/audio/AudioBackend.h"

namespace engine {

void MemoryAudioBackend::Submit(const float* stereo, int frames) {
    if (frames <= 0) return;
    samples_.insert(samples_.end(), stereo, stereo + static_cast<std::size_t>(frames) * 2);
    stats_.framesSubmitted += static_cast<std::uint64_t>(frames);
}

} // namespace engine
