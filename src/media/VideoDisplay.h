#pragma once

#include "audio/OptimizedGameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <string>

namespace engine {
class AspectRatioFitter;
class AudioSource;
class CanvasGroup;
class RawImage;
class SceneObject;
class Slider;
class Text;
class VideoPlayer;
} // namespace engine
namespace Framework::UI {
class PanelBase;
}

// Plays a video of the app's content full screen with a player it makes itself: a time slider that
// follows it (and ends it half a second before its end), time labels, a pause and rewind panel, and
// controls that fade out by themselves. At the end the HUD and the background come back and the
// closing clip is cued in.
class VideoDisplay : public OptimizedGameObject {
public:
    engine::Ref<engine::RawImage> rawImage;
    float fadeDuration = 1;
    engine::Ref<engine::AspectRatioFitter> aspectRatioFitter;
    engine::Ref<engine::Slider> slider;
    engine::Ref<Framework::UI::PanelBase> panelBase;
    engine::Ref<Framework::UI::PanelBase> buttonsPanel;
    float autoHideButtonsDuration = 3;
    engine::Ref<engine::Text> currentTime;
    engine::Ref<engine::Text> totalTime;
    engine::Ref<engine::SceneObject> background;
    engine::Ref<engine::SceneObject> videoDisplay;
    // A content path ("video/leccion_ahorro.mp4").
    std::string videoToPlay;
    engine::Ref<engine::CanvasGroup> videoPanel;
    EnhancedAudioClip donePlaybackMessage;

    // Run-time state.
    engine::Ref<engine::VideoPlayer> current;
    engine::Ref<engine::AudioSource> audioSource;
    bool hideControl = false;

    void PlayVideo();
    void Pause(bool pause);
    void Rewind();
    void ToggleButtons();
    void ShowControls();
    void SetTime(float percent);
    void AutoMoveSlider(bool autoMove);
    void Play();
    void Stop();
    void Finish();

    // t cut to whole seconds as minutes:seconds, each at least two digits (3600 s gives 60:00).
    static std::string FormatTime(double seconds);

    void Start() override;
    void Update() override;

    static void Register(engine::TypeBuilder<VideoDisplay>& t);

private:
    engine::Routine PlayRoutine(float delay);
    engine::Routine ControlsFadeOut();
    engine::Routine ButtonsAutoHide();
    engine::Routine SliderFollower();
    engine::Routine FadeInPicture();
    void StartSliderFollower();
    void StopSliderFollower();
    void SetHUDActive(bool active);
    float PanelDuration() const;

    engine::RoutineHandle sliderRoutine;
};
