/*
 * Picks clips from a shared asset and starts them on whichever source the caller passes in. Play
 * checks the throttle, draws through GetNextClip and applies the asset's volume, pitch and mixer
 * group. The position in the list and the last start time live in the asset, so all its users
 * advance the same sequence and share one throttle.
 */
#include "audio/AudioClipSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

TOVRA_REGISTER_TYPE(AudioClipSource, "AudioClipSource");

void AudioClipSource::Register(engine::TypeBuilder<AudioClipSource>& t) {
    t.Setting("audioClips", &AudioClipSource::audioClips);
    t.Setting("volume", &AudioClipSource::volume);
    t.Setting("pitch", &AudioClipSource::pitch);
    t.Setting("mixerGroup", &AudioClipSource::mixerGroup);
    t.Setting("selectionMethod", &AudioClipSource::selectionMethod);
    t.Setting("isVoiceOver", &AudioClipSource::isVoiceOver);
}

std::shared_ptr<engine::AudioClip> AudioClipSource::GetNextClip() {
    const int count = static_cast<int>(audioClips.size());
    if (count == 0) {
        engine::Log::Warning("AudioClipSource \"" + name + "\" has no audio clips; the cue is silent");
        return nullptr;
    }
    if (selectionMethod == EAudioClipSelectionMethod::Random) {
        if (!randomSequence)
            randomSequence = std::make_unique<Quarn::Framework::Utils::UniqueRandomSequence>(count);
        // The sequence keeps the length of the first random choice; clips removed since then are
        // passed over rather than read past the end.
        for (int tries = 0; tries < 2 * randomSequence->length() + 1; ++tries) {
            // For a sequence of length 5 over a list cut to 3 clips, 3 and 4 are passed over, and
            // the search gives up after 11 draws.
            int i = randomSequence->nextValue();
            if (i >= 0 && i < count) return audioClips[static_cast<std::size_t>(i)];
        }
        engine::Log::Warning("AudioClipSource \"" + name + "\" found no clip in its random sequence");
        return nullptr;
    }
    if (index < 0 || index >= count) index = 0; // the list shrank since the last choice
    auto clip = audioClips[static_cast<std::size_t>(index)];
    index = (index + 1) % count;
    return clip;
}

void AudioClipSource::Play(engine::AudioSource* audioSource) {
    if (!audioSource) return;
    const double now = engine::Time::time();
    // Tested before a clip is drawn, so a refused call does not use one up. After a start at 2.0
    // s, a call at 2.1 s is ignored and one at 2.2 s plays.
    if (!(now - lastPlaybackTime > kPlayThrottle)) return;
    audioSource->SetClip(GetNextClip());
    audioSource->SetTime(0);
    audioSource->SetVolume(volume);
    audioSource->SetPitch(pitch);
    audioSource->SetOutputAudioMixerGroup(mixerGroup);
    audioSource->Play();
    lastPlaybackTime = now;
}
