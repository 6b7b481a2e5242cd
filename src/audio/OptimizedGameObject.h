#pragma once

#include "audio/EnhancedAudioClip.h"
#include "engine/core/Component.h"

namespace engine {
class AudioSource;
class Camera;
} // namespace engine

// The base of most of the app's components: its transform, rect transform, camera and audio source
// looked up once and kept (again whenever the kept one is gone), and one enhanced clip at a time
// played through its own audio source.
class OptimizedGameObject : public engine::Component {
public:
    engine::Transform& cachedTransform();
    // Null when the object has no rect transform.
    engine::RectTransform* cachedRectTransform();
    // The first camera on the object or, below it, on an active descendant; null when there is none.
    engine::Camera* cachedCamera();
    // The object's first audio source; one is added (play-on-awake off) when it has none.
    engine::AudioSource* cachedAudio();

    // Stops the playback routine this component runs, if any, and starts one for `audioClip`.
    void PlayEnhancedAudioClip(EnhancedAudioClip audioClip);

    // The throttle of that routine on its clip source's shared last start.
    static constexpr double kPlaybackThrottle = 0.1;

    static void Register(engine::TypeBuilder<OptimizedGameObject>& t);

private:
    engine::Routine PlaybackRoutine(EnhancedAudioClip audioClip);

    engine::Transform* _cachedTransform = nullptr;
    engine::RectTransform* _cachedRectTransform = nullptr;
    engine::Ref<engine::Camera> _cachedCamera;
    engine::Ref<engine::AudioSource> _cachedAudio;
};
