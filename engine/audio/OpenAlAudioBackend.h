#pragma once

#include "engine/audio/AudioBackend.h"

#include <memory>
#include <string>

namespace engine {

struct OpenAlOptions {
    // Audio is queued this far ahead before the device starts (and again after it ran dry).
    double latencySeconds = 0.05;
    // When the clock runs ahead and more than this is waiting, the oldest audio is dropped back to
    // the latency above, so sound never lags the logical state by much.
    double maxLatencySeconds = 0.25;
};

// OpenAL Soft's default device, fed the mixed stream through one streaming source. Returns null,
// with the reason in `error`, when no device opens (no sound card, no server).
std::unique_ptr<AudioBackend> OpenOpenAlAudioBackend(const OpenAlOptions& options = {},
                                                     std::string* error = nullptr);

} // namespace engine
