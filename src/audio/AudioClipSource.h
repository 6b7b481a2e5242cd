#pragma once

#include "audio/UniqueRandomSequence.h"
#include "engine/core/Asset.h"

#include <memory>
#include <vector>

namespace engine {
class AudioClip;
class AudioMixerGroup;
class AudioSource;
} // namespace engine

enum class EAudioClipSelectionMethod : int { Incremental = 0, Random = 1 };

// A shared data asset of clips (content/resources/*.json, {"type": "AudioClipSource", "settings":
// {"audioClips": [{"asset": "audio/narration/x.ogg"}], ...}}) with their volume, pitch and routing,
// and the rule that picks the next one. Its run-time state is shared by everything that refers to it
// for the life of the app.
class AudioClipSource : public engine::Asset {
public:
    std::vector<std::shared_ptr<engine::AudioClip>> audioClips;
    float volume = 1;
    float pitch = 1;
    std::shared_ptr<engine::AudioMixerGroup> mixerGroup;
    EAudioClipSelectionMethod selectionMethod = EAudioClipSelectionMethod::Incremental;
    bool isVoiceOver = true;
    // Scaled game time of the last throttled start (Play, OptimizedGameObject's routine).
    double lastPlaybackTime = 0;

    // The next clip by selectionMethod. With no clips (a configuration error) it is null and the
    // cue that asked is silent; the log says which source.
    std::shared_ptr<engine::AudioClip> GetNextClip();
    // Plays the next clip at once through the source, unless this source started less than
    // kPlayThrottle seconds of game time ago.
    void Play(engine::AudioSource* audioSource);

    static constexpr double kPlayThrottle = 0.125;

    static void Register(engine::TypeBuilder<AudioClipSource>& t);

private:
    int index = 0;
    std::unique_ptr<Quarn::Framework::Utils::UniqueRandomSequence> randomSequence;
};
