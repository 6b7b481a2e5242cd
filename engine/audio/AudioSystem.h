#pragma once

#include "engine/audio/AudioBackend.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class AudioMixer;
class AudioVoice;

enum class AudioOutput {
    Device, // OpenAL Soft's default device; the null backend when none opens
    None,   // the null backend (headless runs)
};

// Owns the output and moves every voice on by the engine's clock, once per frame. With a device the
// voices' logical state is mixed into one stream, sample-exactly: starts, delays, ends and pitch
// land where the clock puts them, and the stream only resyncs as a whole when the clock and the
// device part (drops ahead, waits when behind). Main thread only.
class AudioSystem {
public:
    explicit AudioSystem(AudioOutput output = AudioOutput::Device);
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // A voice the system advances for as long as someone holds it.
    std::shared_ptr<AudioVoice> CreateVoice();
    // Advances a voice made elsewhere (an audio source's) from now on; adding it twice changes nothing.
    void Add(const std::shared_ptr<AudioVoice>& voice);
    // Takes over the live voices of another system (a world whose output is replaced keeps its
    // sources); the other system advances none of them any more.
    void AdoptVoices(AudioSystem& other);
    // Advances every live voice by dt seconds (real time keeps sound in step with the device) and
    // hands the mixed block to the backend.
    void Advance(double dt);

    bool HasDevice() const { return backend_->HasDevice(); }
    const char* BackendName() const { return backend_->Name(); }
    AudioBackend& backend() { return *backend_; }
    std::size_t VoiceCount() const;
    // For a loop that rests between frames: 0 while sound is heard on a device (it is mixed a frame at
    // a time), else the seconds until a voice's state next changes; infinity when none will.
    double SecondsUntilDue() const;

private:
    std::unique_ptr<AudioBackend> backend_;
    std::unique_ptr<AudioMixer> mixer_;
    std::vector<std::weak_ptr<AudioVoice>> voices_;
};

} // namespace engine
