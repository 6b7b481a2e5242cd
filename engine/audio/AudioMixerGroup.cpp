#include "engine/audio/AudioMixerGroup.h"

#include <cmath>

namespace engine {

AudioMixerGroup::AudioMixerGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent)
    : name_(std::move(name)), parent_(std::move(parent)) {}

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
