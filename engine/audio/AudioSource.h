#pragma once

#include "engine/core/Component.h"

#include <memory>

namespace engine {

class AudioClip;
class AudioMixerGroup;
class AudioVoice;
class SceneObject;

// A scene object's sound: one clip at a time (plus one-shots) through a voice of the world's audio
// system (AudioEngine). Settings: "clip" ({"asset": "audio/narration/x.ogg"}), "volume", "pitch",
// "loop", "mute", "outputAudioMixerGroup" ({"asset": "resources/Narration.json"}), "playOnAwake",
// "ignoreListenerPause".
//
// The position can be set before playing and is honoured; it is clamped to the clip (below 0 reads
// 0, beyond the end reads the end). Pause keeps the position, Stop returns it to 0. A source that
// is disabled, or whose object is deactivated or destroyed, stops; while it is so it cannot play.
// With play-on-awake a source with a clip plays each time it is enabled.
class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const;
    // Another clip stops the source and rewinds it; the same clip changes nothing.
    void SetClip(std::shared_ptr<AudioClip> clip);
    // Playback position in seconds.
    double time() const;
    void SetTime(double seconds);
    float volume() const; // 0..1
    void SetVolume(float volume);
    float pitch() const; // 0..3
    void SetPitch(float pitch);
    bool loop() const;
    void SetLoop(bool loop);
    bool mute() const;
    void SetMute(bool mute);
    const std::shared_ptr<AudioMixerGroup>& outputAudioMixerGroup() const;
    void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group);
    bool ignoreListenerPause() const;
    void SetIgnoreListenerPause(bool ignore);
    bool playOnAwake = true;

    void Play();
    // Starts after this many seconds of real time; isPlaying() is true while the delay runs.
    void Play(double delaySeconds);
    void Pause();
    void UnPause();
    void Stop();
    // The clip once from its start, over whatever plays, at volume * volumeScale.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    // True while the clip plays or waits out a delay, or a one-shot plays; false while paused.
    bool isPlaying() const;

    // The logical playback state behind the source.
    const AudioVoice& voice() const { return *voice_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Register(TypeBuilder<AudioSource>& t);

private:
    bool CanPlay(const char* what);
    void Attach();
    void ApplySettings();

    // Settings as read from scenes; the voice holds the live (clamped) values.
    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool ignoreListenerPause_ = false;
    std::shared_ptr<AudioMixerGroup> group_;

    std::shared_ptr<AudioVoice> voice_;
    bool attached_ = false;
};

// The object's audio source, or a new one that plays only when told (no play on awake): the source
// of a component's button sounds and cues.
AudioSource* SilentAudioSource(SceneObject& object);

} // namespace engine
