/*
 * Moves the voices along a logical clock and, when an output wants sound, mixes them into one
 * block per step and submits it. Voices are held weakly, so their owners decide how long they
 * live. Without an output rate there is no mixer, yet the voices advance by the same steps.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioVoice.h"
#include "engine/audio/OpenAlAudioBackend.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <limits>

namespace engine {
namespace {

// A step longer than this (a stall, a breakpoint) is not mixed: the device would drop nearly all
// of it to catch up, so the stream takes a gap and goes on from the new logical state.
constexpr double kMaxMixedStep = 0.5;

// Never returns null: when the device cannot be opened, the reason is logged and the silent
// backend takes its place.
std::unique_ptr<AudioBackend> MakeBackend(AudioOutput output) {
    if (output == AudioOutput::Device) {
        std::string error;
        if (auto backend = OpenOpenAlAudioBackend({}, &error)) return backend;
        Log::Warning("No audio device (" + error + "); audio runs silently");
    }
    return std::make_unique<NullAudioBackend>();
}

} // namespace

AudioSystem::AudioSystem(AudioOutput output) : AudioSystem(MakeBackend(output)) {}

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    // From here on the backend is never null, so other methods use it unchecked; only the mixer
    // may be null.
    if (!backend_) backend_ = std::make_unique<NullAudioBackend>();
    if (backend_->SampleRate() > 0) mixer_ = std::make_unique<AudioMixer>(backend_->SampleRate());
}

AudioSystem::~AudioSystem() = default;

std::shared_ptr<AudioVoice> AudioSystem::CreateVoice() {
    auto voice = std::make_shared<AudioVoice>();
    voices_.push_back(voice);
    return voice;
}

void AudioSystem::Add(const std::shared_ptr<AudioVoice>& voice) {
    if (!voice) return;
    // A voice listed twice would advance twice per step and be heard twice.
    for (auto& v : voices_)
        if (v.lock() == voice) return;
    voices_.push_back(voice);
}

void AudioSystem::AdoptVoices(AudioSystem& other) {
    // Adopting from itself would grow the list while walking it and then clear it.
    if (&other == this) return;
    for (auto& v : other.voices_)
        if (!v.expired()) voices_.push_back(std::move(v));
    other.voices_.clear();
}

void AudioSystem::Advance(double dt) {
    AudioMixer* mixer = nullptr;
    // A step of 0.6 s opens no block, but the voices below still move on by 0.6 s.
    if (mixer_ && backend_->Renders() && dt <= kMaxMixedStep) {
        mixer_->BeginBlock(dt);
        mixer = mixer_.get();
    }
    std::erase_if(voices_, [](const std::weak_ptr<AudioVoice>& v) { return v.expired(); });
    for (auto& weak : voices_)
        if (auto voice = weak.lock()) voice->Advance(dt, mixer);
    if (mixer) backend_->Submit(mixer->data(), mixer->frames());
}

// Returns 0 while an audible voice plays, since each frame must then be mixed, and infinity when
// nothing is pending. Otherwise the nearest change counts: voices due in 2.0 and 0.7 s give 0.7.
double AudioSystem::SecondsUntilDue() const {
    double due = std::numeric_limits<double>::infinity();
    const bool heard = mixer_ && backend_->Renders();
    for (auto& weak : voices_)
        if (auto voice = weak.lock()) {
            if (heard && voice->isPlaying()) return 0;
            due = std::min(due, voice->SecondsUntilChange());
        }
    return due;
}

// Expired entries stay listed until the next Advance, so they are skipped here.
std::size_t AudioSystem::VoiceCount() const {
    return static_cast<std::size_t>(
        std::count_if(voices_.begin(), voices_.end(), [](const auto& v) { return !v.expired(); }));
}

} // namespace engine
