#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Type.h"
#include "messages/Message.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {
class AudioSource;
}
class AudioClipSource;

// How a narration or a sound is played: the stretch of a clip drawn from a clip source, pauses
// before and after, messages as playback begins and ends, and whether the caller must be told to
// go on (Advance). Held by value among a component's settings; a component cues it in by running
// CueIn on itself with its own audio source.
//
// A copy made by C++ copying is the same clip (it shares the run-time state: Advance on either
// reaches a cue-in of the other, as `current` needs); Copy() makes an independent one.
class EnhancedAudioClip {
public:
    EnhancedAudioClip();

    bool enabled = true;
    std::shared_ptr<AudioClipSource> audioClipSource;
    float startTime = 0;
    float endTime = 0; // 0 or less: the clip's full length
    float startPause = 0;
    float endPause = 0;
    bool autoAdvance = true;
    std::vector<Message> playbackStartMessages;
    bool showPlaybackStartMessages = false;
    float playbackStartMessagesDelay = 0;
    std::vector<Message> playbackEndMessages;
    bool showPlaybackEndMessages = false;
    float playbackEndMessagesDelay = 0;

    // Run-time state of the most recent cue-in (not stored).
    float internalTime() const { return runtime_->internalTime; }
    float playbackStartTime() const { return runtime_->playbackStartTime; }
    float playbackEndTime() const { return runtime_->playbackEndTime; }
    engine::AudioSource* audioSource() const { return runtime_->audioSource.get(); }

    // The clip whose cue-in began most recently, and the one that last started playback from a
    // voice-over clip source.
    static std::optional<EnhancedAudioClip> current;
    static std::optional<EnhancedAudioClip> currentVoiceOver;

    static EnhancedAudioClip Copy(const EnhancedAudioClip& other);
    void Reset() const;
    void Advance();
    // Timed routines for the caller to run on one of its components (StartRoutine or co_await).
    engine::Routine CueIn(engine::AudioSource* audioSource) const;
    // The same on real time, heard while the listener is paused (help over a frozen game).
    engine::Routine CueInNoTimeScale(engine::AudioSource* audioSource) const;
    // The clip's stretch again, without pauses, messages or waiting for Advance.
    engine::Routine Repeat(engine::AudioSource* audioSource) const;

    bool IsSameClip(const EnhancedAudioClip& other) const { return runtime_ == other.runtime_; }

    static void Register(engine::TypeBuilder<EnhancedAudioClip>& t);

private:
    struct Runtime {
        float internalTime = 0;
        float playbackStartTime = 0;
        float playbackEndTime = 0;
        engine::Ref<engine::AudioSource> audioSource;
        bool advance = false;
    };

    // Sets the clip, volume and pitch (clip source) and starts playback at the clip's start;
    // returns the playback span (0 without a clip).
    float StartPlayback(engine::AudioSource* source, bool ignoreListenerPause) const;

    // By value: the routine keeps its own copy of the settings and shares the run-time state, so a
    // list of clips that grows while one plays cannot pull the clip from under it.
    static engine::Routine CueInRoutine(EnhancedAudioClip clip, engine::Ref<engine::AudioSource> source,
                                        bool realTime);
    static engine::Routine RepeatRoutine(EnhancedAudioClip clip, engine::Ref<engine::AudioSource> source);

    std::shared_ptr<Runtime> runtime_;
};
