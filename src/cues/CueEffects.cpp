/*
 * Plays the entrances and exits of lesson elements on CueIn and CueOut: fades, moves, turns,
 * scaling, sounds, typed text, narration and a random pick among objects. The fade, transform and
 * scale effects write their start values at once, then hand the movement to AnimManager and return
 * without waiting. Message lists run beside the animation as separate routines, timed by the
 * configured durations and not by a signal that the animation has ended. The typing effect runs
 * its own routine and borrows the volume of the audio source, which has to be put back however the
 * typing ends.
 */
#include "cues/CueEffects.h"

#include "cues/AnimManager.h"
#include "cues/UiAnimTargets.h"
#include "localization/Localization.h"
#include "localization/UILocalize.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/SceneObject.h"
#include "engine/device/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

TOVRA_REGISTER_TYPE(CueEffectFade, "CueEffectFade");
TOVRA_REGISTER_TYPE(CueEffectTransformBase, "CueEffectTransformBase");
TOVRA_REGISTER_TYPE(CueEffectTransform, "CueEffectTransform");
TOVRA_REGISTER_TYPE(CueEffectScale, "CueEffectScale");
TOVRA_REGISTER_TYPE(CueEffectCenter, "CueEffectCenter");
TOVRA_REGISTER_TYPE(CueEffectSound, "CueEffectSound");
TOVRA_REGISTER_TYPE(CueEffectRandomSelector, "CueEffectRandomSelector");
TOVRA_REGISTER_TYPE(CueEffectTypeText, "CueEffectTypeText");
TOVRA_REGISTER_TYPE(CueEffectAudioCueSequence, "CueEffectAudioCueSequence");

using Quarn::Framework::Localization::Localization;
using Quarn::Framework::Localization::UILocalize;

// ---- message lists ----

engine::Routine CueMessageLists::StartMessages(std::vector<Message> messages, float delay) {
    // The list is a by-value parameter, so the routine works on its own copy across the waits. The
    // first message goes out before any wait: with a delay of 0.5, three messages leave at 0, 0.5
    // and 1.0 seconds.
    for (const Message& m : messages) {
        m.Send();
        if (delay > 0) co_await engine::Seconds(delay);
    }
}

engine::Routine CueMessageLists::EndMessages(float wait, std::vector<Message> messages, float delay) {
    // A negative wait counts as 0. With a wait of 2 and a delay of 0.5, the messages leave at 2.0,
    // 2.5 and 3.0 seconds.
    co_await engine::Seconds(wait > 0 ? wait : 0);
    for (const Message& m : messages) {
        m.Send();
        if (delay > 0) co_await engine::Seconds(delay);
    }
}

// ---- fade ----

void CueEffectFade::Register(engine::TypeBuilder<CueEffectFade>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("targetCanvasGroup", &CueEffectFade::targetCanvasGroup);
    t.Setting("cueInDuraion", &CueEffectFade::cueInDuraion);
    t.Setting("cueInStartValue", &CueEffectFade::cueInStartValue);
    t.Setting("cueInEndValue", &CueEffectFade::cueInEndValue);
    t.Setting("cueOutDuration", &CueEffectFade::cueOutDuration);
    t.Setting("cueOutStartValue", &CueEffectFade::cueOutStartValue);
    t.Setting("cueOutEndValue", &CueEffectFade::cueOutEndValue);
    t.Setting("playbackStartMessages", &CueEffectFade::playbackStartMessages);
    t.Setting("playbackStartMessagesDelay", &CueEffectFade::playbackStartMessagesDelay);
    t.Setting("playbackEndMessages", &CueEffectFade::playbackEndMessages);
    t.Setting("playbackEndMessagesDelay", &CueEffectFade::playbackEndMessagesDelay);
    t.Message("CueIn", &CueEffectFade::CueIn);
    t.Message("CueOut", &CueEffectFade::CueOut);
}

void CueEffectFade::Awake() {
    // A group assigned in the settings wins; otherwise the one on this object is used, if there is
    // one.
    if (!targetCanvasGroup) targetCanvasGroup = GetComponent<engine::CanvasGroup>();
}

void CueEffectFade::CueIn() {
    Fade(cueInStartValue, cueInEndValue, cueInDuraion);
}

void CueEffectFade::CueOut() {
    Fade(cueOutStartValue, cueOutEndValue, cueOutDuration);
}

// Shared by both cues. The message routines start even when there is no group to fade, so whatever
// is chained to those messages still runs.
void CueEffectFade::Fade(float from, float to, float duration) {
    StartRoutine(CueMessageLists::StartMessages(playbackStartMessages, playbackStartMessagesDelay),
                 "PlaybackStartMessages");
    if (engine::CanvasGroup* group = targetCanvasGroup.get()) {
        // FadeAlphaTo takes a destination but no start value, so the start has to be written
        // first, whatever alpha an earlier cue left behind.
        group->alpha = from;
        AnimManager::FadeAlphaTo(CanvasGroupAlpha(group), to, duration, 0);
    } else {
        engine::Log::Warning("CueEffectFade on '" + gameObject()->Path() + "' has no canvas group to fade");
    }
    // Started in the same call as the fade and given the same duration, which is how the end
    // messages line up with the end of the fade.
    StartRoutine(CueMessageLists::EndMessages(duration, playbackEndMessages, playbackEndMessagesDelay),
                 "PlaybackEndMessages");
}

// ---- transform family ----

void CueEffectTransformBase::Register(engine::TypeBuilder<CueEffectTransformBase>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("targetRectTransform", &CueEffectTransformBase::targetRectTransform);
    t.Setting("cueInDuraion", &CueEffectTransformBase::cueInDuraion);
    t.Setting("cueOutDuration", &CueEffectTransformBase::cueOutDuration);
    t.Setting("delay", &CueEffectTransformBase::delay);
    t.Setting("inInterpolationType", &CueEffectTransformBase::inInterpolationType);
    t.Setting("outInterpolationType", &CueEffectTransformBase::outInterpolationType);
    // Through the virtual functions, so each member answers with its own cue.
    t.Message("CueIn", &CueEffectTransformBase::CueIn);
    t.Message("CueOut", &CueEffectTransformBase::CueOut);
}

void CueEffectTransformBase::Awake() {
    // Without an assigned target the effect moves the object it sits on.
    if (!targetRectTransform) targetRectTransform = gameObject();
}

// Looks the target up at each cue, because the reference can become empty after Awake when the
// object is destroyed. Callers skip their animation on null; the warning names the effect and the
// object's path.
engine::SceneObject* CueEffectTransformBase::Target(const char* what) {
    engine::SceneObject* target = targetRectTransform.get();
    if (!target) engine::Log::Warning(std::string(what) + " on '" + gameObject()->Path() + "' has no target");
    return target;
}

namespace {

// The anchored position has just x and y, so z goes to the local position. An object without a
// rectangle transform takes over z alone.
void SetAnchoredPosition3D(engine::SceneObject* obj, engine::Vector3 p) {
    if (auto* rt = obj->rectTransform()) rt->anchoredPosition = {p.x, p.y};
    obj->transform().localPosition.z = p.z;
}

} // namespace

void CueEffectTransform::Register(engine::TypeBuilder<CueEffectTransform>& t) {
    // The cue messages are not listed here: the base registers them through its virtual functions.
    t.Base<CueEffectTransformBase>();
    t.Setting("startPosition", &CueEffectTransform::startPosition);
    t.Setting("endPosition", &CueEffectTransform::endPosition);
    t.Setting("startRotation", &CueEffectTransform::startRotation);
    t.Setting("endRotation", &CueEffectTransform::endRotation);
    t.Setting("startScale", &CueEffectTransform::startScale);
    t.Setting("endScale", &CueEffectTransform::endScale);
    t.Setting("playbackStartMessages", &CueEffectTransform::playbackStartMessages);
    t.Setting("playbackStartMessagesDelay", &CueEffectTransform::playbackStartMessagesDelay);
    t.Setting("playbackEndMessages", &CueEffectTransform::playbackEndMessages);
    t.Setting("playbackEndMessagesDelay", &CueEffectTransform::playbackEndMessagesDelay);
}

void CueEffectTransform::CueIn() {
    Animate(startPosition, startRotation, startScale, endPosition, endRotation, endScale, cueInDuraion,
            inInterpolationType);
}

// The entrance played backwards: start and end values change places, with the exit's own duration
// and interpolation.
void CueEffectTransform::CueOut() {
    Animate(endPosition, endRotation, endScale, startPosition, startRotation, startScale, cueOutDuration,
            outInterpolationType);
}

void CueEffectTransform::Animate(engine::Vector3 fromPosition, engine::Vector3 fromRotation,
                                 engine::Vector3 fromScale, engine::Vector3 toPosition,
                                 engine::Vector3 toRotation, engine::Vector3 toScale, float duration,
                                 EInterpolationType interpolation) {
    StartRoutine(CueMessageLists::StartMessages(playbackStartMessages, playbackStartMessagesDelay),
                 "PlaybackStartMessages");
    if (engine::SceneObject* target = Target("CueEffectTransform")) {
        // Position, rotation and scale are all set before any animation starts, since the calls
        // below take destinations and no start values. AnchoredPositionTo ignores z, so the object
        // keeps the z of fromPosition throughout.
        SetAnchoredPosition3D(target, fromPosition);
        target->transform().SetLocalEulerAngles(fromRotation);
        target->transform().localScale = fromScale;
        engine::Transform* tr = &target->transform();
        AnimManager::AnchoredPositionTo(tr, toPosition, duration, delay, interpolation);
        AnimManager::RotateTo(tr, toRotation, duration, delay, interpolation);
        AnimManager::ScaleTo(tr, toScale, duration, delay, interpolation);
    }
    // The end messages keep to the entrance's length after either cue, as content is timed to it.
    StartRoutine(CueMessageLists::EndMessages(cueInDuraion, playbackEndMessages, playbackEndMessagesDelay),
                 "PlaybackEndMessages");
}

void CueEffectScale::Register(engine::TypeBuilder<CueEffectScale>& t) {
    t.Base<CueEffectTransformBase>();
    t.Setting("startScale", &CueEffectScale::startScale);
    t.Setting("endScale", &CueEffectScale::endScale);
    t.Message("DeactivateSceneObject", &CueEffectScale::DeactivateSceneObject);
}

void CueEffectScale::CueIn() {
    if (engine::SceneObject* target = Target("CueEffectScale")) {
        // The entrance begins at startScale whatever size the object has at that moment.
        target->transform().localScale = startScale;
        AnimManager::ScaleTo(&target->transform(), endScale, cueInDuraion, delay, inInterpolationType);
    }
}

void CueEffectScale::CueOut() {
    if (engine::SceneObject* target = Target("CueEffectScale")) {
        target->transform().localScale = endScale;
        AnimManager::ScaleTo(&target->transform(), startScale, cueOutDuration, delay, outInterpolationType);
    }
    // Scheduled for the end of the exit animation, and also when no target was found. The name has
    // to match the one given in Register.
    Invoke("DeactivateSceneObject", cueOutDuration);
}

void CueEffectScale::DeactivateSceneObject() {
    // This switches off the object that carries the component, which need not be the target that
    // was scaled.
    gameObject()->SetActive(false);
}

void CueEffectCenter::Register(engine::TypeBuilder<CueEffectCenter>& t) {
    t.Base<CueEffectTransformBase>();
    t.Setting("finalScale", &CueEffectCenter::finalScale);
    t.Message("Center", &CueEffectCenter::Center);
}

// Unlike the other transform effects this one sets no start values: the target glides from where
// it stands to anchored position 0, 0 and to finalScale on all three axes. It uses the entrance's
// duration and interpolation.
void CueEffectCenter::Center() {
    if (engine::SceneObject* target = Target("CueEffectCenter")) {
        AnimManager::AnchoredPositionTo(&target->transform(), {0, 0, 0}, cueInDuraion, delay,
                                        inInterpolationType);
        AnimManager::ScaleTo(&target->transform(), {finalScale, finalScale, finalScale}, cueInDuraion, delay,
                             inInterpolationType);
    }
}

// ---- sound ----

void CueEffectSound::Register(engine::TypeBuilder<CueEffectSound>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("cueInAudioClip", &CueEffectSound::cueInAudioClip);
    t.Setting("cueOutAudioClip", &CueEffectSound::cueOutAudioClip);
    t.Message("CueIn", &CueEffectSound::CueIn);
    t.Message("CueOut", &CueEffectSound::CueOut);
}

void CueEffectSound::CueIn() {
    StartRoutine(cueInAudioClip.CueIn(cachedAudio()), "CueIn");
}

void CueEffectSound::CueOut() {
    // CueIn here is the playing routine of the clip itself, so the exit sound is started in the
    // same way as the entrance sound.
    StartRoutine(cueOutAudioClip.CueIn(cachedAudio()), "CueOut");
}

// ---- random selector ----

void CueEffectRandomSelector::Register(engine::TypeBuilder<CueEffectRandomSelector>& t) {
    t.Base<engine::Component>();
    t.Setting("gameObjects", &CueEffectRandomSelector::gameObjects);
    t.Setting("debugIndex", &CueEffectRandomSelector::debugIndex);
    t.Message("CueIn", &CueEffectRandomSelector::CueIn);
    t.Message("CueOut", &CueEffectRandomSelector::CueOut);
    t.Message("SelectNext", &CueEffectRandomSelector::SelectNext);
}

// The sequence is sized to the list as it is now. The first pick is made here, ahead of any cue,
// so that CueIn and CueOut address the same object until SelectNext is called again.
void CueEffectRandomSelector::Awake() {
    sequence_ =
        std::make_unique<Quarn::Framework::Utils::UniqueRandomSequence>(static_cast<int>(gameObjects.size()));
    SelectNext();
}

void CueEffectRandomSelector::SelectNext() {
    // Covers a SelectNext that arrives before Awake has built the sequence.
    if (!sequence_)
        sequence_ = std::make_unique<Quarn::Framework::Utils::UniqueRandomSequence>(
            static_cast<int>(gameObjects.size()));
    // A debugIndex of 0 or more pins the choice; a negative one draws from the sequence.
    int index = debugIndex >= 0 ? debugIndex : sequence_->nextValue();
    // Catches a debugIndex beyond the list, such as 5 with three objects, and any index when the
    // list is empty.
    if (index < 0 || index >= static_cast<int>(gameObjects.size())) {
        engine::Log::Error("CueEffectRandomSelector on '" + gameObject()->Path() + "': no object at index " +
                           std::to_string(index) + " of " + std::to_string(gameObjects.size()));
        // Clearing the pick turns later cues into no-ops; otherwise they would go to the
        // previously selected object.
        selected_.Reset();
        return;
    }
    selected_ = gameObjects[static_cast<std::size_t>(index)];
}

void CueEffectRandomSelector::CueIn() {
    if (engine::SceneObject* obj = selected_.get()) {
        // Activated before the message, so the object is already on when its own effects are cued.
        // CueOut does not switch it off again; that is left to whatever answers the message there.
        obj->SetActive(true);
        engine::SendMessage(obj, "CueIn", engine::Receiver::Required);
    }
}

void CueEffectRandomSelector::CueOut() {
    if (engine::SceneObject* obj = selected_.get())
        engine::SendMessage(obj, "CueOut", engine::Receiver::Required);
}

// ---- typing ----

void CueEffectTypeText::Register(engine::TypeBuilder<CueEffectTypeText>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("charDelay", &CueEffectTypeText::charDelay);
    t.Setting("stopAduioWhenDone", &CueEffectTypeText::stopAduioWhenDone);
    t.Setting("key", &CueEffectTypeText::key);
    t.Setting("sheet", &CueEffectTypeText::sheet);
    t.Message("CueIn", &CueEffectTypeText::CueIn);
    t.Message("CueOut", &CueEffectTypeText::CueOut);
    t.Message("OnLocalized", &CueEffectTypeText::OnLocalized);
}

// Cuts UTF-8 text into code points, so typing does not show part of a multi-byte character.
// Joining the pieces gives back the input exactly, malformed bytes included.
std::vector<std::string> CueEffectTypeText::SplitCodePoints(const std::string& text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length: 0xC3 starts with the bits 110 and takes 2 bytes, 0xE2
        // starts with 1110 and takes 3. A byte that cannot lead a sequence counts as one piece, so
        // the loop still advances.
        std::size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
        // A sequence cut off by the end of the text falls back to single bytes, as does one whose
        // following bytes are not continuation bytes.
        if (i + n > text.size()) n = 1;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                n = 1;
                break;
            }
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

void CueEffectTypeText::Start() {
    Prepare();
}

void CueEffectTypeText::Prepare() {
    // Both Start and CueIn come through here. A second pass would clear text that a cue is already
    // typing.
    if (prepared_) return;
    prepared_ = true;
    uiText_ = GetComponent<engine::Text>();
    text_ = Localization::GetLocalizedString(key, sheet);
    // With neither key nor sheet set, the string comes from the UILocalize on the same object, if
    // there is one.
    if (key.empty() && sheet.empty())
        if (auto* localize = GetComponent<UILocalize>()) text_ = localize->GetLocalizedString();
    // Keeps the text hidden until a cue types it; the string itself lives on in text_.
    if (uiText_) uiText_->text.clear();
}

// Takes over the string that the Text now holds and blanks it again, so the next cue types the new
// wording. Before Prepare has found the Text, this does nothing.
void CueEffectTypeText::OnLocalized() {
    if (engine::Text* t = uiText_.get()) {
        text_ = t->text;
        t->text.clear();
    }
}

void CueEffectTypeText::CueIn() {
    // A cue that arrives before the first frame types the text it would have found there, rather
    // than an empty one that the first frame would then clear.
    Prepare();
    // A stopped routine cannot put back a volume it muted, and the new one reads the current
    // volume as its normal level. Without this step, a cue arriving during a space would take 0 as
    // normal and leave the source silent.
    RestoreVolume();
    StopAllRoutines();
    StartRoutine(TypeText(charDelay), "TypeText");
}

void CueEffectTypeText::OnDisable() {
    // Covers typing that is interrupted during a space, when the source is at volume 0.
    RestoreVolume();
}

void CueEffectTypeText::RestoreVolume() {
    // mutedVolume_ holds a value just while a space has the source muted, so calls at other times
    // change nothing.
    if (!mutedVolume_) return;
    // Not cachedAudio(): on a dying object that would add a new source.
    if (auto* source = GetComponent<engine::AudioSource>()) source->SetVolume(*mutedVolume_);
    mutedVolume_.reset();
}

engine::Routine CueEffectTypeText::TypeText(float delay) {
    // Split once at the start: a string that arrives while typing does not alter the remaining
    // characters, though the last step below does show it.
    const std::vector<std::string> chars = SplitCodePoints(text_);
    std::string shown;
    for (const std::string& c : chars) {
        // Shows the text before the current character, which therefore appears after its delay.
        // "Hi" is empty at first, "H" after one delay and complete after two.
        if (engine::Text* t = uiText_.get()) t->text = shown;
        engine::AudioSource* source = cachedAudio();
        const float volume = source->volume();
        if (c == " ") {
            // Spaces are typed in silence. The level is kept in the member as well as in the
            // local, because the local is out of reach if the routine is stopped during the wait.
            mutedVolume_ = volume;
            source->SetVolume(0);
        } else {
            source->SetVolume(volume);
        }
        co_await engine::Seconds(delay);
        // Also empties mutedVolume_, so a later cue or disable does not bring back an outdated
        // level.
        RestoreVolume();
        cachedAudio()->SetVolume(volume);
        shown += c;
    }
    // Completes the last character, which the loop adds to `shown` but does not display.
    if (engine::Text* t = uiText_.get()) t->text = text_;
    if (stopAduioWhenDone) cachedAudio()->Stop();
}

void CueEffectTypeText::Update() {
    if (engine::Input::GetKeyDown("Space")) Localization::DumpSheetKeys(sheet);
}

// ---- narration ----

void CueEffectAudioCueSequence::Register(engine::TypeBuilder<CueEffectAudioCueSequence>& t) {
    t.Base<AudioCueSequence>();
    t.Message("CueIn", &CueEffectAudioCueSequence::CueIn);
    t.Message("CueOut", &CueEffectAudioCueSequence::CueOut);
}

void CueEffectAudioCueSequence::FirstFrame() {
    InitializeSequence(0);
}

// Starts the inherited playback without initialising the sequence again; FirstFrame does that.
void CueEffectAudioCueSequence::CueIn() {
    Play();
}
