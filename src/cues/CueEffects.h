#pragma once

#include "audio/AudioCueSequence.h"
#include "audio/EnhancedAudioClip.h"
#include "audio/OptimizedGameObject.h"
#include "audio/UniqueRandomSequence.h"
#include "cues/EInterpolationType.h"
#include "messages/Message.h"

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class CanvasGroup;
class Text;
} // namespace engine

// The cue effects: small components on lesson content that play an entrance on the named message
// "CueIn" and an exit on "CueOut", sent by narrations and cue objects in step with the voice.

// The message lists every effect with start and end messages shares: the start list goes out from
// the frame of the cue, the end list after a wait (0: the next frame); each message is followed by
// its list's delay when that is above 0.
struct CueMessageLists {
    static engine::Routine StartMessages(std::vector<Message> messages, float delay);
    static engine::Routine EndMessages(float wait, std::vector<Message> messages, float delay);
};

// Fades a canvas group from a start alpha to an end alpha, linearly on scaled time.
class CueEffectFade : public OptimizedGameObject, public ICueEffect {
public:
    // Its own object's canvas group when not set.
    engine::Ref<engine::CanvasGroup> targetCanvasGroup;
    float cueInDuraion = 0.5f;
    float cueInStartValue = 0;
    float cueInEndValue = 1;
    float cueOutDuration = 0.5f;
    float cueOutStartValue = 1;
    float cueOutEndValue = 0;
    std::vector<Message> playbackStartMessages;
    float playbackStartMessagesDelay = 0;
    std::vector<Message> playbackEndMessages;
    float playbackEndMessagesDelay = 0;

    void CueIn() override;
    void CueOut() override;

    void Awake() override;
    static void Register(engine::TypeBuilder<CueEffectFade>& t);

private:
    void Fade(float from, float to, float duration);
};

// The base of the effects that move, turn or scale a rectangle transform through the animation
// manager. Its cues do nothing.
class CueEffectTransformBase : public OptimizedGameObject, public ICueEffect {
public:
    // Its own object when not set.
    engine::Ref<engine::SceneObject> targetRectTransform;
    float cueInDuraion = 0.5f;
    float cueOutDuration = 0.5f;
    // Handed to the animation manager, which does not apply it.
    float delay = 0;
    EInterpolationType inInterpolationType = EInterpolationType::EaseInOut;
    EInterpolationType outInterpolationType = EInterpolationType::EaseInOut;

    void CueIn() override {}
    void CueOut() override {}

    void Awake() override;
    static void Register(engine::TypeBuilder<CueEffectTransformBase>& t);

protected:
    // The target, or null (logged once a cue) when it has gone.
    engine::SceneObject* Target(const char* what);
};

// Moves, turns and scales from a start pose to an end pose (in), or back (out).
class CueEffectTransform : public CueEffectTransformBase {
public:
    engine::Vector3 startPosition; // anchored position, z included
    engine::Vector3 endPosition;
    engine::Vector3 startRotation; // local Euler angles, degrees
    engine::Vector3 endRotation;
    engine::Vector3 startScale{1, 1, 1};
    engine::Vector3 endScale{1, 1, 1};
    std::vector<Message> playbackStartMessages;
    float playbackStartMessagesDelay = 0;
    std::vector<Message> playbackEndMessages;
    float playbackEndMessagesDelay = 0;

    void CueIn() override;
    void CueOut() override;

    static void Register(engine::TypeBuilder<CueEffectTransform>& t);

private:
    void Animate(engine::Vector3 fromPosition, engine::Vector3 fromRotation, engine::Vector3 fromScale,
                 engine::Vector3 toPosition, engine::Vector3 toRotation, engine::Vector3 toScale,
                 float duration, EInterpolationType interpolation);
};

// Scales up from startScale (in), or down to it and then deactivates its own object (out).
class CueEffectScale : public CueEffectTransformBase {
public:
    engine::Vector3 startScale{0, 0, 0};
    engine::Vector3 endScale{1, 1, 1};

    void CueIn() override;
    void CueOut() override;
    void DeactivateSceneObject();

    static void Register(engine::TypeBuilder<CueEffectScale>& t);
};

// Brings its target to the middle of its parent at finalScale when told "Center"; its cues do
// nothing.
class CueEffectCenter : public CueEffectTransformBase {
public:
    float finalScale = 0;

    void Center();

    static void Register(engine::TypeBuilder<CueEffectCenter>& t);
};

// Cues in one clip on the entrance and another on the exit, through its own audio source.
class CueEffectSound : public OptimizedGameObject, public ICueEffect {
public:
    EnhancedAudioClip cueInAudioClip;
    EnhancedAudioClip cueOutAudioClip;

    void CueIn() override;
    void CueOut() override;

    static void Register(engine::TypeBuilder<CueEffectSound>& t);
};

// Picks one of its objects at random (or the debug index) when created and passes every cue on to
// it, activating it on the entrance.
class CueEffectRandomSelector : public engine::Component, public ICueEffect {
public:
    std::vector<engine::Ref<engine::SceneObject>> gameObjects;
    int debugIndex = -1;

    void CueIn() override;
    void CueOut() override;
    void SelectNext();
    engine::SceneObject* selected() const { return selected_.get(); }

    void Awake() override;
    static void Register(engine::TypeBuilder<CueEffectRandomSelector>& t);

private:
    std::unique_ptr<Quarn::Framework::Utils::UniqueRandomSequence> sequence_;
    engine::Ref<engine::SceneObject> selected_;
};

// Types a localized text into the text element on its object, a code point at a time, silencing
// its object's (typing) sound on spaces and stopping it at the end.
class CueEffectTypeText : public OptimizedGameObject, public ICueEffect {
public:
    float charDelay = 0.05f;
    bool stopAduioWhenDone = true;
    std::string key;
    std::string sheet;

    void CueIn() override;
    void CueOut() override {}
    // The text element's current text becomes the text to type, and the element is cleared.
    void OnLocalized();

    const std::string& textToType() const { return text_; }

    void Start() override;
    void Update() override;
    void OnDisable() override;
    static void Register(engine::TypeBuilder<CueEffectTypeText>& t);

    // The text split into its code points (an invalid byte stands for itself).
    static std::vector<std::string> SplitCodePoints(const std::string& text);

private:
    void Prepare();
    void RestoreVolume();
    engine::Routine TypeText(float delay);

    std::string text_;
    engine::Ref<engine::Text> uiText_;
    bool prepared_ = false;
    // The volume to give back while a space holds the sound at 0, so that a cue or a deactivation
    // in the middle of that wait cannot leave the sound muted.
    std::optional<float> mutedVolume_;
};

// A narration played when cued in; on its first frame it only readies its clips.
class CueEffectAudioCueSequence : public AudioCueSequence, public ICueEffect {
public:
    void CueIn() override;
    void CueOut() override {}

    static void Register(engine::TypeBuilder<CueEffectAudioCueSequence>& t);

protected:
    void FirstFrame() override;
};
