#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class AudioClip;
class AudioMixer;
class AudioMixerGroup;

// The logical playback state of one audio source, advanced by the engine's clock alone. It needs no
// device: what it reports is exactly the same with or without a sound card, and a backend renders it.
//
// Play() starts at `time`, so a position set before playing is honoured. Play() on a voice that is
// already playing starts again from the beginning, unless the position was set since the last
// advance (then from there). A clip that ends without looping stops the voice and rewinds it to 0.
// While the listener is paused (AudioListener) a voice that does not ignore the pause neither moves
// nor sounds, delays included; a Play() made then is heard once the listener resumes.
// Main thread only.
class AudioVoice {
public:
    AudioVoice();
    ~AudioVoice();
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    // Another clip stops the voice and rewinds it; the same clip changes nothing.
    void SetClip(std::shared_ptr<AudioClip> clip);

    // Playback position in seconds, 0..clip length.
    double time() const { return position_; }
    // Clamped to 0..length (0 with no clip); a position beyond the end clamps to the end.
    void SetTime(double seconds);

    float volume() const { return volume_; }
    void SetVolume(float volume); // 0..1
    float pitch() const { return pitch_; }
    // 0..3; the position moves dt * pitch per advance, and 0 holds it still (silent).
    void SetPitch(float pitch);
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool mute() const { return mute_; }
    void SetMute(bool mute) { mute_ = mute; }
    const std::shared_ptr<AudioMixerGroup>& group() const { return group_; }
    void SetGroup(std::shared_ptr<AudioMixerGroup> group) { group_ = std::move(group); }
    bool ignoreListenerPause() const { return ignoreListenerPause_; }
    void SetIgnoreListenerPause(bool ignore) { ignoreListenerPause_ = ignore; }

    // Without a clip these do nothing.
    void Play();
    // Starts after `delaySeconds` of the voice's clock; 0 or less plays now. isPlaying() is true
    // while the delay runs.
    void Play(double delaySeconds);
    // Holds the clip, a pending delay and the one-shots where they are.
    void Pause();
    void UnPause();
    // Stops the clip and the one-shots and rewinds to 0.
    void Stop();
    // Plays a clip once from its start on top of whatever the voice plays, at volume * volumeScale
    // and the voice's pitch. They overlap freely; past kMaxOneShots the oldest is dropped.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
    static constexpr std::size_t kMaxOneShots = 32;

    // True while the clip plays or waits out its delay, or a one-shot plays; false when paused.
    // The listener's pause does not change it.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // True while a delayed Play() is still waiting.
    bool isDelayed() const { return state_ == State::Delayed; }
    std::size_t oneShotCount() const { return oneShots_.size(); }

    // Seconds of the voice's clock until what it reports next changes (a delay or a clip ends):
    // infinity while nothing would (stopped, paused, looping, pitch 0).
    double SecondsUntilChange() const;

    // Moves the state on by dt seconds. With a mixer, the stretches heard during the step are added
    // to its current block (which must cover dt).
    void Advance(double dt, AudioMixer* mixer = nullptr);

private:
    enum class State { Stopped, Delayed, Playing };
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        double position = 0.0;
        float volumeScale = 1.0f;
        float lastGain = -1.0f;
        bool paused = false;
    };

    float Gain() const;
    void StartPlaying(double delay);
    void AdvanceMain(double dt, AudioMixer* mixer, float gain);
    bool AdvanceOneShot(OneShot& shot, double dt, AudioMixer* mixer, float gain);

    std::shared_ptr<AudioClip> clip_;
    std::shared_ptr<AudioMixerGroup> group_;
    State state_ = State::Stopped;
    double position_ = 0.0;
    double delay_ = 0.0;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool ignoreListenerPause_ = false;
    bool paused_ = false;
    bool positionSet_ = false;
    float lastGain_ = -1.0f; // gain of the last rendered stretch; -1 after a break in the sound
    std::vector<OneShot> oneShots_;
};

} // namespace engine
