/*
 * Looks up an object's components on first use and plays one stretch of a clip through its audio
 * source. PlayEnhancedAudioClip stops the routine running under the shared name before it starts
 * the next, and PlaybackRoutine sets up the source, starts it, waits and stops it. The time of the
 * last start is kept on the clip source, so components that share one also share the throttle.
 */
#include "audio/OptimizedGameObject.h"

#include "audio/AudioClipSource.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

TOVRA_REGISTER_TYPE(OptimizedGameObject, "OptimizedGameObject");

namespace {
constexpr const char* kPlaybackRoutine = "PlayEnhancedAudioClip";
}

void OptimizedGameObject::Register(engine::TypeBuilder<OptimizedGameObject>& t) {
    t.Base<engine::Component>();
}

// The transform and rect transform belong to the object and live exactly as long as it, and so as
// long as this component: plain pointers are safe here.
engine::Transform& OptimizedGameObject::cachedTransform() {
    if (!_cachedTransform) _cachedTransform = &transform();
    return *_cachedTransform;
}

engine::RectTransform* OptimizedGameObject::cachedRectTransform() {
    if (!_cachedRectTransform) _cachedRectTransform = rectTransform();
    return _cachedRectTransform;
}

engine::Camera* OptimizedGameObject::cachedCamera() {
    // An object without a camera is searched again on each call, since a failed lookup leaves
    // nothing to keep.
    if (!_cachedCamera && gameObject())
        _cachedCamera =
            engine::Ref<engine::Camera>(gameObject()->GetComponentInChildren<engine::Camera>(false));
    return _cachedCamera.get();
}

engine::AudioSource* OptimizedGameObject::cachedAudio() {
    if (!_cachedAudio && gameObject())
        _cachedAudio = engine::Ref<engine::AudioSource>(engine::SilentAudioSource(*gameObject()));
    return _cachedAudio.get();
}

void OptimizedGameObject::PlayEnhancedAudioClip(EnhancedAudioClip audioClip) {
    StopRoutine(kPlaybackRoutine);
    StartRoutine(PlaybackRoutine(std::move(audioClip)), kPlaybackRoutine);
}

engine::Routine OptimizedGameObject::PlaybackRoutine(EnhancedAudioClip audioClip) {
    auto clipSource = audioClip.audioClipSource;
    engine::AudioSource* source = cachedAudio();
    if (!clipSource || !source) {
        co_await engine::NextFrame();
        co_return;
    }
    source->SetClip(clipSource->GetNextClip());
    if (!source->clip()) {
        co_await engine::NextFrame();
        co_return;
    }
    // A start outside the clip is clamped by the source; the wait below keeps the authored span.
    source->SetTime(audioClip.startTime);
    source->SetVolume(clipSource->volume);
    source->SetPitch(clipSource->pitch);
    source->SetOutputAudioMixerGroup(clipSource->mixerGroup);
    // With startTime 2 and endTime 0 on a 10-second clip, the end is 10 and the wait below lasts 8
    // seconds.
    const double end = audioClip.endTime > 0 ? audioClip.endTime : source->clip()->length();
    const double now = engine::Time::time();
    // After a start at 5.00, a call at 5.05 skips Play, while one at 5.20 plays and moves the
    // stamp. A throttled call still waits out its span and stops the source.
    if (now - clipSource->lastPlaybackTime > kPlaybackThrottle) {
        source->Play();
        clipSource->lastPlaybackTime = now;
    }
    // The source may be destroyed during the wait, so the raw pointer is not used after it.
    engine::Ref<engine::AudioSource> held(source);
    co_await engine::Seconds(end - audioClip.startTime);
    if (auto* s = held.get()) s->Stop();
    co_await engine::NextFrame();
}
