/*
 * Links buttons into a chain driven by presses and timed calls. A press locks the button, starts
 * its cue and schedules EnableNext for the clip's length; EnableNext then calls EnableClick on the
 * following button, which unlocks it and sounds its source. Reset breaks off whatever a press has
 * set going.
 */
#include "audio/AudioCueButton.h"

#include "audio/HudHandle.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"

TOVRA_REGISTER_TYPE(Tovra::Framework::AudioCueButton, "Tovra.Framework.AudioCueButton");

namespace Tovra::Framework {

void AudioCueButton::Register(engine::TypeBuilder<AudioCueButton>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("audioCue", &AudioCueButton::audioCue);
    t.Setting("next", &AudioCueButton::next);
    t.Setting("notifyHUDWhenDone", &AudioCueButton::notifyHUDWhenDone);
    t.Message("EnableClick", &AudioCueButton::EnableClick);
    t.Message("EnableNext", &AudioCueButton::EnableNext);
    t.Message("Reset", &AudioCueButton::Reset);
}

void AudioCueButton::Awake() {
    cachedMaskableGraphic = engine::Ref<engine::Graphic>(GetComponent<engine::Graphic>());
}

// Does nothing on a button without a graphic.
void AudioCueButton::SetPressable(bool pressable) {
    if (auto* graphic = cachedMaskableGraphic.get()) graphic->raycastTarget = pressable;
}

void AudioCueButton::Start() {
    audioCue.Initialize();
}

void AudioCueButton::OnPointerDown(engine::PointerEventData&) {
    SetPressable(false);
    StartRoutine(audioCue.CueIn(cachedAudio()), "CueIn");
    // A button without a clip is misauthored; it hands the chain on at once rather than leave the
    // lesson waiting for a press that can never come.
    double length = 0;
    if (audioCue.audioClip)
        length = audioCue.audioClip->length();
    else
        engine::Log::Error("AudioCueButton \"" + gameObject()->Path() +
                           "\" has no audio clip; the next button is enabled at once");
    // With a 2.5 second clip, the next button and the HUD's Done both come 2.5 seconds after the
    // press; without a clip the delay is 0.
    Invoke("EnableNext", length);
    if (notifyHUDWhenDone && !HudHandle::Done(length))
        engine::Log::Warning("AudioCueButton \"" + gameObject()->Path() + "\" found no HUD to tell Done");
}

void AudioCueButton::EnableClick() {
    SetPressable(true);
    if (auto* source = cachedAudio()) source->Play();
}

// The last button has no next, so the chain ends here.
void AudioCueButton::EnableNext() {
    if (auto* n = next.get()) n->EnableClick();
}

void AudioCueButton::Reset() {
    // Drops a pending EnableNext, so a reset button no longer unlocks its successor. The pressable
    // flag stays as it was.
    CancelInvoke();
    StopAllRoutines();
    if (auto* source = cachedAudio()) source->Stop();
    audioCue.Reset();
}

} // namespace Tovra::Framework
