#include "media/PlayMovie.h"

#include "cues/BaseCamera.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Type.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"
#include "screens/HUD.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>

TOVRA_REGISTER_TYPE(PlayMovie, "PlayMovie");

void PlayMovie::Register(engine::TypeBuilder<PlayMovie>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("background", &PlayMovie::background);
    t.Setting("video", &PlayMovie::video);
    t.Setting("timeSlider", &PlayMovie::timeSlider);
    t.Setting("timeLabel", &PlayMovie::timeLabel);
    t.Setting("totalTimeLabel", &PlayMovie::totalTimeLabel);
    t.Setting("controlsCanvasGroup", &PlayMovie::controlsCanvasGroup);
    t.Setting("donePlaybackMessage", &PlayMovie::donePlaybackMessage);
    t.Message("Play", &PlayMovie::Play);
    t.Message("Pause", &PlayMovie::Pause);
    t.Message("Rewind", &PlayMovie::Rewind);
    t.Message("ShowControls", &PlayMovie::ShowControls);
    t.Message("OnVideoSeekSlider", &PlayMovie::OnVideoSeekSlider);
    t.Message("OnVideoSliderDown", &PlayMovie::OnVideoSliderDown);
    t.Message("OnVideoSliderUp", &PlayMovie::OnVideoSliderUp);
}

std::string PlayMovie::FormatTime(double milliseconds) {
    // Rounds down to whole seconds, counts negative times as 0 and wraps the minutes at the hour:
    // 125900 gives "02:05", and so does 3725000.
    long long seconds = static_cast<long long>(std::max(0.0, milliseconds) / 1000.0);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60));
    return text;
}

void PlayMovie::Awake() {
    cachedMediaPlayer = gameObject()->GetComponentInChildren<engine::VideoPlayer>(true);
    auto* player = cachedMediaPlayer.get();
    if (!player) return;
    // A player that outlives this component calls nobody.
    player->readyToPlay.push_back(engine::WhileAlive(this, [](PlayMovie& m, engine::VideoPlayer& p) {
        m.OnMediaPlayerEvent(&p, EMediaPlayerEvent::ReadyToPlay, 0);
    }));
    player->finishedPlaying.push_back(engine::WhileAlive(this, [](PlayMovie& m, engine::VideoPlayer& p) {
        m.OnMediaPlayerEvent(&p, EMediaPlayerEvent::FinishedPlaying, 0);
    }));
    player->errorReceived.push_back(
        engine::WhileAlive(this, [](PlayMovie& m, engine::VideoPlayer& p, const std::string&) {
            m.OnMediaPlayerEvent(&p, EMediaPlayerEvent::Error, 1);
        }));
    if (auto* slider = timeSlider.get())
        slider->onValueChanged.push_back(
            engine::WhileAlive(this, [](PlayMovie& m, float) { m.OnVideoSeekSlider(); }));
}

void PlayMovie::OnEnable() {
    // So far below zero that adding frame times does not lift it: Update keeps the picture black
    // until Play sets the clock to 0.
    videoFader = std::numeric_limits<float>::lowest();
    if (auto* v = video.get()) v->gameObject()->SetActive(true);
    // The first enabling usually comes before the player is ready, and the event starts playback
    // then. Later ones restart from the beginning here, as readyToPlay stays true.
    if (readyToPlay) {
        if (auto* p = cachedMediaPlayer.get()) p->SetTime(0);
        Play();
    }
}

void PlayMovie::OnMediaPlayerEvent(engine::VideoPlayer*, EMediaPlayerEvent eventType, int) {
    switch (eventType) {
    case EMediaPlayerEvent::ReadyToPlay:
        readyToPlay = true;
        Play();
        break;
    case EMediaPlayerEvent::FinishedPlaying:
        Finished();
        break;
    default:
        break;
    }
}

void PlayMovie::Finished() {
    // The order matters: the fade is set before the background, HUD and video are swapped and
    // released after, so it spans the change.
    if (auto* cam = BaseCamera::current.get()) cam->SetFade(1);
    if (auto* bg = background.get()) bg->SetActive(true);
    SetHUDActive(true);
    if (auto* v = video.get()) v->gameObject()->SetActive(false);
    if (auto* cam = BaseCamera::current.get()) cam->FadeIn(0.25f);
    StartRoutine(donePlaybackMessage.CueIn(cachedAudio()));
}

void PlayMovie::SetHUDActive(bool active) {
    // Only a HUD that is there: a video shown outside a lesson must not conjure one up.
    if (auto* hud = Tovra::Framework::HUD::Find()) hud->gameObject()->SetActive(active);
}

void PlayMovie::SetControlsShown(bool shown) {
    if (auto* cg = controlsCanvasGroup.get()) cg->gameObject()->SetActive(shown);
}

void PlayMovie::Play() {
    // Three seconds give the controls two at full opacity and a third in which they fade out.
    controlsAlpha = 3;
    // Starts a one-second fade of the picture from black.
    videoFader = 0;
    if (auto* bg = background.get()) bg->SetActive(false);
    SetHUDActive(false);
    if (auto* v = video.get()) v->gameObject()->SetActive(true);
    if (auto* p = cachedMediaPlayer.get()) p->Play();
}

void PlayMovie::Pause() {
    if (auto* p = cachedMediaPlayer.get()) p->Pause();
}

void PlayMovie::Rewind() {
    if (auto* p = cachedMediaPlayer.get()) p->SetTime(0);
}

void PlayMovie::ShowControls() {
    controlsAlpha = 3;
    // Update deactivates the group once it has faded, so resetting the clock alone would not bring
    // it back.
    SetControlsShown(true);
}

// Also runs for changes made by Update, which must not seek. If Update wrote 0.25, a call with
// 0.25 is ignored; a drag to 0.5 in a 120-second video seeks to 60.
void PlayMovie::OnVideoSeekSlider() {
    auto* p = cachedMediaPlayer.get();
    auto* slider = timeSlider.get();
    // A value other than the one last written by Update is the user's.
    if (p && slider && slider->value() != videoSeekSliderValue) p->SetTime(slider->value() * p->length());
}

void PlayMovie::OnVideoSliderDown() {
    auto* p = cachedMediaPlayer.get();
    if (!p) return;
    // Remembered so that a video already paused before the drag stays paused after it.
    wasPlayingOnScrub = p->isPlaying();
    if (wasPlayingOnScrub) p->Pause();
    OnVideoSeekSlider();
    // Subtracting a frame time from so large a number leaves it unchanged, so the controls do not
    // fade while the slider is held.
    controlsAlpha = FLT_MAX;
}

void PlayMovie::OnVideoSliderUp() {
    auto* p = cachedMediaPlayer.get();
    if (p && wasPlayingOnScrub) {
        p->Play();
        wasPlayingOnScrub = false;
    }
    controlsAlpha = 3;
}

void PlayMovie::Update() {
    auto* p = cachedMediaPlayer.get();
    if (!p || p->length() <= 0) return;
    double current = p->time() * 1000.0, duration = p->length() * 1000.0;
    float position = static_cast<float>(current / duration);
    videoSeekSliderValue = position;
    if (auto* slider = timeSlider.get()) slider->SetValue(position);
    if (auto* label = timeLabel.get()) label->text = FormatTime(current);
    if (auto* label = totalTimeLabel.get()) label->text = FormatTime(duration);

    // The controls fade out and the picture fades in with the frames, not with any event.
    if (controlsAlpha > 0 || videoFader < 1)
        if (auto* w = engine::World::Current()) w->KeepAwake();
    controlsAlpha -= engine::Time::deltaTime();
    if (auto* cg = controlsCanvasGroup.get()) {
        cg->alpha = std::clamp(controlsAlpha, 0.0f, 1.0f);
        if (controlsAlpha < 0 && cg->gameObject()->activeSelf()) SetControlsShown(false);
    }

    videoFader += engine::Time::deltaTime();
    float f = std::clamp(videoFader, 0.0f, 1.0f);
    if (auto* v = video.get()) v->color = engine::Color(f, f, f, 1);

    if (position > 0.99f && p->isPlaying()) {
        p->Stop();
        Finished();
    }
}
