#include "media/VideoDisplay.h"

#include "cues/BaseCamera.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Type.h"
#include "engine/core/World.h"
#include "engine/device/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RatioFitter.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"
#include "screens/FrameworkPanelBase.h"
#include "screens/HUD.h"

#include <cmath>
#include <cstdio>

TOVRA_REGISTER_TYPE(VideoDisplay, "VideoDisplay");

void VideoDisplay::Register(engine::TypeBuilder<VideoDisplay>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("rawImage", &VideoDisplay::rawImage);
    t.Setting("fadeDuration", &VideoDisplay::fadeDuration);
    t.Setting("aspectRatioFitter", &VideoDisplay::aspectRatioFitter);
    t.Setting("slider", &VideoDisplay::slider);
    t.Setting("panelBase", &VideoDisplay::panelBase);
    t.Setting("buttonsPanel", &VideoDisplay::buttonsPanel);
    t.Setting("autoHideButtonsDuration", &VideoDisplay::autoHideButtonsDuration);
    t.Setting("currentTime", &VideoDisplay::currentTime);
    t.Setting("totalTime", &VideoDisplay::totalTime);
    t.Setting("background", &VideoDisplay::background);
    t.Setting("videoDisplay", &VideoDisplay::videoDisplay);
    t.Setting("videoToPlay", &VideoDisplay::videoToPlay);
    t.Setting("videoPanel", &VideoDisplay::videoPanel);
    t.Setting("donePlaybackMessage", &VideoDisplay::donePlaybackMessage);
    t.Message("PlayVideo", &VideoDisplay::PlayVideo);
    t.Message("Pause", &VideoDisplay::Pause);
    t.Message("Rewind", &VideoDisplay::Rewind);
    t.Message("ToggleButtons", &VideoDisplay::ToggleButtons);
    t.Message("ShowControls", &VideoDisplay::ShowControls);
    t.Message("SetTime", &VideoDisplay::SetTime);
    t.Message("AutoMoveSlider", &VideoDisplay::AutoMoveSlider);
    t.Message("Play", &VideoDisplay::Play);
    t.Message("Stop", &VideoDisplay::Stop);
    t.Message("Finish", &VideoDisplay::Finish);
}

// Negative times count as 0 and fractions are dropped: 125.9 gives 02:05.
std::string VideoDisplay::FormatTime(double seconds) {
    long long t = static_cast<long long>(std::max(0.0, seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", t / 60, t % 60);
    return text;
}

void VideoDisplay::SetHUDActive(bool active) {
    // Only a HUD that is there: a video shown outside a lesson must not conjure one up.
    if (auto* hud = Tovra::Framework::HUD::Find()) hud->gameObject()->SetActive(active);
}

// How long a restart waits on top of its own second; without a panel there is no extra wait.
float VideoDisplay::PanelDuration() const {
    auto* panel = panelBase.get();
    return panel ? panel->duration : 0.0f;
}

void VideoDisplay::Start() {
    // The closing clip's source is looked up now, before the video's own source joins the object.
    cachedAudio();
    SetHUDActive(false);
    StartRoutine(PlayRoutine(0));
    if (auto* bg = background.get()) bg->SetActive(false);
    StartRoutine(ControlsFadeOut(), "ControlsFadeOut");
}

// Builds a fresh player and sound source on each call, so PlayVideo and Rewind restart from the
// same state as Start. The delay comes on top of a fixed first second.
engine::Routine VideoDisplay::PlayRoutine(float delay) {
    // One player at a time: the one of an earlier start goes with its sound, or both would play.
    if (auto* old = current.get()) {
        old->Stop();
        engine::Destroy(old);
    }
    if (auto* old = audioSource.get()) engine::Destroy(old);
    auto* source = gameObject()->AddComponent<engine::AudioSource>();
    // Neither the source nor the player may start by itself: sound and picture begin together in
    // Play, once the player is prepared.
    source->playOnAwake = false;
    auto* player = gameObject()->AddComponent<engine::VideoPlayer>();
    player->prepareOnAwake = false;
    player->playOnAwake = false;
    player->targetAudioSource = source;
    player->url = videoToPlay;
    current = player;
    audioSource = source;
    player->Prepare();

    // Preparation goes on meanwhile; after this wait it is checked once a second.
    co_await engine::Seconds(delay + 1.0f);
    for (;;) {
        auto* p = current.get();
        // Stop clears current, so a start still waiting here ends instead of playing.
        if (!p) co_return;
        if (p->isPrepared()) break;
        co_await engine::Seconds(1.0f);
    }
    auto* p = current.get();
    // The height check avoids a division by zero; 1920 by 1080 gives about 1.78.
    if (auto* fitter = aspectRatioFitter.get(); fitter && p->height() > 0)
        fitter->aspectRatio = static_cast<float>(p->width()) / static_cast<float>(p->height());
    if (auto* image = rawImage.get()) image->texture = p->texture();
    Play();
    // An earlier start may have left its follower running, and two would both drive the slider.
    StopSliderFollower();
    StartSliderFollower();
    if (auto* s = slider.get()) s->SetNormalizedValue(0);
    co_await FadeInPicture();
}

// The alpha grows with the elapsed time: with a fadeDuration of 2, it is 0.25 after half a second.
// The last line sets full white, since the loop ends before reaching 1; a duration of 0 goes
// straight there.
engine::Routine VideoDisplay::FadeInPicture() {
    float f = 0;
    while (f < fadeDuration) {
        if (auto* image = rawImage.get()) image->color = engine::Color(1, 1, 1, f / fadeDuration);
        co_await engine::NextFrame();
        f += engine::Time::deltaTime();
    }
    if (auto* image = rawImage.get()) image->color = engine::Color(1, 1, 1, 1);
}

// The HUD is hidden even when there is no player. The length is read here because Play follows
// preparation in PlayRoutine.
void VideoDisplay::Play() {
    SetHUDActive(false);
    auto* p = current.get();
    if (!p) return;
    if (auto* label = totalTime.get()) label->text = FormatTime(p->length());
    p->Play();
}

void VideoDisplay::StartSliderFollower() {
    sliderRoutine = StartRoutine(SliderFollower(), "SliderFollower");
}

// The handle is cleared as well, so later checks see no follower.
void VideoDisplay::StopSliderFollower() {
    if (sliderRoutine && !sliderRoutine.IsDone()) sliderRoutine.Stop();
    sliderRoutine = {};
}

// Links the slider to the playback time and also detects the end, so the end is noticed only while
// this routine runs and a slider is set. The length check keeps the division away from zero.
engine::Routine VideoDisplay::SliderFollower() {
    for (;;) {
        auto* s = slider.get();
        auto* p = current.get();
        if (s && p && p->length() > 0) {
            double length = p->length();
            float value = static_cast<float>(p->time() / length);
            s->SetNormalizedValue(value);
            // For a video of 60 s the limit is 59.5 s: at 59.6 s the slider stands at about 0.993
            // and playback stops. The position is read back from the slider, not from the player.
            if (length * s->normalizedValue() > length - 0.5) {
                Stop();
                co_return;
            }
        }
        co_await engine::NextFrame();
    }
}

void VideoDisplay::Update() {
    auto* p = current.get();
    if (!p) return;
    if (p->isPlaying())
        if (auto* label = currentTime.get()) label->text = FormatTime(p->time());
    bool touched = engine::Input::touchCount() > 0 || engine::Input::GetMouseButtonDown(0);
    // hideControl is true from ShowControls until the fade has ended, so touches in between do not
    // restart the five seconds. The first fade, begun in Start, leaves it false and can still be
    // restarted by a touch.
    if (touched && !hideControl) {
        engine::Log::Info("Toco la pantalla!!!");
        ShowControls();
    }
}

void VideoDisplay::ShowControls() {
    if (auto* panel = videoPanel.get()) panel->alpha = 1;
    hideControl = true;
    // A fade-out under way keeps its time: the first one, started on the first frame, hides the
    // controls 5 s into the video whatever was touched before.
    if (!IsRoutineRunning("ControlsFadeOut")) StartRoutine(ControlsFadeOut(), "ControlsFadeOut");
}

// step grows by the frame time and is subtracted anew each frame, so the fade speeds up. In frames
// of 0.1 s the alpha goes 1, 0.9, 0.7, 0.4 and 0.
engine::Routine VideoDisplay::ControlsFadeOut() {
    co_await engine::Seconds(5.0f);
    float step = 0;
    for (;;) {
        auto* panel = videoPanel.get();
        if (!panel || panel->alpha <= 0) break;
        panel->alpha -= step;
        co_await engine::NextFrame();
        step += engine::Time::deltaTime();
        if (auto* p = videoPanel.get()) engine::Log::Info("Valor de Alpha: " + std::to_string(p->alpha));
    }
    hideControl = false;
}

// true toggles the follower, stopping a running one and starting a stopped one; false does
// nothing.
void VideoDisplay::AutoMoveSlider(bool autoMove) {
    if (!autoMove) return;
    if (sliderRoutine && !sliderRoutine.IsDone())
        StopSliderFollower();
    else
        StartSliderFollower();
}

// percent is a fraction of the length: 0.25 of an 80 s video seeks to 20 s. While the follower
// runs the call is ignored, so the slider must first be released with AutoMoveSlider.
void VideoDisplay::SetTime(float percent) {
    bool following = sliderRoutine && !sliderRoutine.IsDone();
    auto* p = current.get();
    if (!following && p) p->SetTime(p->length() * percent);
}

void VideoDisplay::Pause(bool pause) {
    auto* p = current.get();
    if (!p) return;
    if (pause)
        p->Pause();
    else
        p->Play();
}

// Rewinds the present player at once, then PlayRoutine replaces it with a new one after the
// panel's duration.
void VideoDisplay::Rewind() {
    if (auto* p = current.get()) {
        p->Stop();
        p->SetTime(0);
    }
    StartRoutine(PlayRoutine(PanelDuration()));
}

void VideoDisplay::PlayVideo() {
    StartRoutine(PlayRoutine(PanelDuration()));
}

void VideoDisplay::ToggleButtons() {
    auto* panel = buttonsPanel.get();
    if (!panel) return;
    if (panel->isVisible()) {
        panel->Hide(0);
        return;
    }
    panel->Show(0);
    // A countdown left from an earlier showing would hide the panel too soon.
    StopRoutine("ButtonsAutoHide");
    StartRoutine(ButtonsAutoHide(), "ButtonsAutoHide");
}

// The pointer is compared only at the two ends of each wait. If it has moved, or a touch or button
// is down at that moment, another full wait begins.
engine::Routine VideoDisplay::ButtonsAutoHide() {
    for (;;) {
        engine::Vector2 pointer = engine::Input::mousePosition();
        co_await engine::Seconds(autoHideButtonsDuration);
        engine::Vector2 now = engine::Input::mousePosition();
        bool idle = engine::Input::touchCount() == 0 && !engine::Input::GetMouseButton(0) &&
                    now.x == pointer.x && now.y == pointer.y;
        if (idle) {
            if (auto* panel = buttonsPanel.get()) panel->Hide(0);
            co_return;
        }
    }
}

// Clearing current makes Update and a waiting PlayRoutine do nothing more. The picture turns
// opaque black before Finish switches its object off.
void VideoDisplay::Stop() {
    StopSliderFollower();
    if (auto* p = current.get()) p->Stop();
    current = nullptr;
    if (auto* panel = buttonsPanel.get()) panel->Hide(0);
    if (auto* image = rawImage.get()) image->color = engine::Color(0, 0, 0, 1);
    Finish();
}

// Also registered as a message of its own; it restores the screen without touching the player or
// the follower.
void VideoDisplay::Finish() {
    SetHUDActive(true);
    StartRoutine(donePlaybackMessage.CueIn(cachedAudio()));
    if (auto* cam = BaseCamera::current.get()) cam->FadeIn(0.25f);
    if (auto* image = rawImage.get()) image->gameObject()->SetActive(false);
    if (auto* bg = background.get()) bg->SetActive(true);
}
