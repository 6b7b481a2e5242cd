#include "engine/audio/AudioMixerGroup.h"

#include <cmath>

namespace engine {

TOVRA_REGISTER_TYPE(AudioMixerGroup, "engine.audio.AudioMixerGroup");

AudioMixerGroup::AudioMixerGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent)
    : parent_(std::move(parent)) {
    this->name = std::move(name);
}

// Groups load flat: a parent named in a file could name the file itself, and an asset that refers
// back to itself would load forever. Nesting is made in code, where SetParent refuses cycles.
void AudioMixerGroup::Register(TypeBuilder<AudioMixerGroup>& t) {
    t.Setting("volume", &AudioMixerGroup::volume_);
    t.AfterDeserialize(&AudioMixerGroup::AfterLoad);
}

void AudioMixerGroup::SetVolume(float volume) {
    volume_ = std::isfinite(volume) && volume > 0.0f ? volume : 0.0f;
}

bool AudioMixerGroup::SetParent(std::shared_ptr<AudioMixerGroup> parent) {
    for (auto* g = parent.get(); g; g = g->parent_.get())
        if (g == this) return false;
    parent_ = std::move(parent);
    return true;
}

float AudioMixerGroup::EffectiveVolume() const {
    float v = volume_;
    for (auto* g = parent_.get(); g; g = g->parent_.get())
        v *= g->volume_;
    return v;
}

} // namespace engine
