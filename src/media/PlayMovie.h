#pragma once

#include "audio/OptimizedGameObject.h"
#include "engine/core/Object.h"

#include <string>

namespace engine {
class CanvasGroup;
class Graphic;
class SceneObject;
class Slider;
class Text;
class VideoPlayer;
} // namespace engine

// The events a media player reports to PlayMovie.
enum class EMediaPlayerEvent { ReadyToPlay, FinishedPlaying, Error };

// Drives the video player found below it: starts the video when it is ready, hides the HUD and the
// background while it plays, follows it with a seek slider and time labels, fades the controls out
// after three seconds, and at the end brings the HUD and the background back and cues in the
// closing clip so the screen can go on.
class PlayMovie : public OptimizedGameObject {
public:
    engine::Ref<engine::SceneObject> background;
    engine::Ref<engine::Graphic> video;
    engine::Ref<engine::Slider> timeSlider;
    engine::Ref<engine::Text> timeLabel;
    engine::Ref<engine::Text> totalTimeLabel;
    engine::Ref<engine::CanvasGroup> controlsCanvasGroup;
    EnhancedAudioClip donePlaybackMessage;

    // Run-time state.
    engine::Ref<engine::VideoPlayer> cachedMediaPlayer;
    float videoSeekSliderValue = 0;
    bool wasPlayingOnScrub = false;
    float controlsAlpha = 0;
    float videoFader = 0;
    bool readyToPlay = false;

    void Play();
    void Pause();
    void Rewind();
    void ShowControls();
    void OnVideoSeekSlider();
    void OnVideoSliderDown();
    void OnVideoSliderUp();
    void OnMediaPlayerEvent(engine::VideoPlayer* player, EMediaPlayerEvent eventType, int errorCode);

    // "{0:D2}:{1:D2}" of the minutes and seconds parts (0..59 each) of a time in milliseconds.
    static std::string FormatTime(double milliseconds);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    static void Register(engine::TypeBuilder<PlayMovie>& t);

private:
    void Finished();
    void SetHUDActive(bool active);
    void SetControlsShown(bool shown);
};
