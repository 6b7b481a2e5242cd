#pragma once

#include "engine/core/Asset.h"

#include <memory>
#include <string>

namespace engine {

// A named gain bus. A voice routed to a group is heard at its own volume times the volume of the
// group and of every group above it. As a data asset (content/resources/*.json, type
// "engine.audio.AudioMixerGroup", settings {"volume": 0.8}) it is named after its file and shared by
// every source routed to it, so one change of its volume reaches all of them.
class AudioMixerGroup : public Asset {
public:
    AudioMixerGroup() = default;
    explicit AudioMixerGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent = nullptr);

    float volume() const { return volume_; }
    // Linear gain, 0 or more (negative values are taken as 0).
    void SetVolume(float volume);
    const std::shared_ptr<AudioMixerGroup>& parent() const { return parent_; }
    // Refuses (returns false) a parent that would make the chain a cycle.
    bool SetParent(std::shared_ptr<AudioMixerGroup> parent);
    // This group's volume times those of all its ancestors.
    float EffectiveVolume() const;

    static void Register(TypeBuilder<AudioMixerGroup>& t);

private:
    void AfterLoad() { SetVolume(volume_); }

    float volume_ = 1.0f;
    std::shared_ptr<AudioMixerGroup> parent_;
};

} // namespace engine
