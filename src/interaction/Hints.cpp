/*
 * Makes an element pulse while it can be used, by colour or by scale, to draw the user to it.
 * Update redraws the pulse from the clock while the element's flag is on, and `_amplitude` sets
 * how strong it is. The Enable and Disable messages fade that amplitude and switch the flag: on as
 * a fade-in begins, off only when a fade-out completes, so that Update keeps drawing throughout.
 * One family follows a graphic's `raycastTarget`, the other a selectable's `interactable`.
 */
#include "interaction/Hints.h"

#include "audio/AudioClipSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

#include <cmath>

TOVRA_REGISTER_TYPE(TovraEngine::RaycastTargetHintBase, "TovraEngine.RaycastTargetHintBase");
TOVRA_REGISTER_TYPE(TovraEngine::RaycastTargetColorHint, "TovraEngine.RaycastTargetColorHint");
TOVRA_REGISTER_TYPE(TovraEngine::RaycastTargetScaleHint, "TovraEngine.RaycastTargetScaleHint");
TOVRA_REGISTER_TYPE(InteractableScaleHint, "InteractableScaleHint");

namespace {
constexpr float kFadeSeconds = 0.5f;

// Takes a hint's amplitude from start to end, linearly, then calls finish on the hint; at once when
// there is no duration. The tween belongs to the hint, so its next fade or OnDisable ends it.
template <class Hint, class Finish>
void FadeAmplitude(Hint& hint, float& amplitude, float start, float end, float duration, Finish finish) {
    // Here `amplitude` is not written, so `finish` has to store the end value itself, as both
    // callers' versions do.
    if (duration <= 0) {
        finish(hint);
        return;
    }
    amplitude = start;
    // The step writes through a reference, so `amplitude` must be a member of the hint the tween
    // is bound to; a local variable would be gone by the first step.
    engine::Tween::Value(
        start, end, duration, [&amplitude](float a) { amplitude = a; }, &hint)
        .SetEase(engine::Ease::Linear)
        .OnComplete(engine::WhileAlive(&hint, finish));
}
} // namespace

namespace TovraEngine {

// ---- RaycastTargetHintBase ----

void RaycastTargetHintBase::Register(engine::TypeBuilder<RaycastTargetHintBase>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("graphic", &RaycastTargetHintBase::graphic);
    t.Setting("enabledSFX", &RaycastTargetHintBase::enabledSFX);
    t.Setting("disabledSFX", &RaycastTargetHintBase::disabledSFX);
    t.Setting("allowRaycastTargetStateChange", &RaycastTargetHintBase::allowRaycastTargetStateChange);
    t.Setting("speed", &RaycastTargetHintBase::speed);
    t.Message("EnableRaycastTarget", &RaycastTargetHintBase::EnableRaycastTarget);
    t.Message("DisableRaycastTarget", &RaycastTargetHintBase::DisableRaycastTarget);
}

// Overrides call this first, since they may read `graphic` straight afterwards.
void RaycastTargetHintBase::Awake() {
    if (!graphic) graphic = gameObject()->GetComponent<engine::Graphic>();
}

// An element that already takes hits pulses at full strength from the start, without a fade; one
// that does not waits at 0 for EnableRaycastTarget.
void RaycastTargetHintBase::Start() {
    _amplitude = graphic && graphic->raycastTarget ? 1.0f : 0.0f;
}

void RaycastTargetHintBase::Update() {
    if (graphic && graphic->raycastTarget) EffectUpdate(static_cast<float>(engine::Time::time()));
}

// Moves the sine from -1..1 to 0..1, so the effect goes from rest to the hint and back, never past
// rest. At t = 0 it is 0.5, halfway.
float RaycastTargetHintBase::Pulse(float t) const {
    return (std::sin(speed * t) + 1) * 0.5f;
}

// The fade starts from 0 even if the hint was already pulsing. On an inactive object the fade is
// skipped, but the sound is still requested.
void RaycastTargetHintBase::EnableRaycastTarget() {
    InterpolateAmplitude(0, 1, kFadeSeconds);
    if (enabledSFX) enabledSFX->Play(cachedAudio());
}

void RaycastTargetHintBase::DisableRaycastTarget() {
    InterpolateAmplitude(1, 0, kFadeSeconds);
    if (disabledSFX) disabledSFX->Play(cachedAudio());
}

void RaycastTargetHintBase::InterpolateAmplitude(float start, float end, float duration) {
    engine::Tween::Kill(this);
    if (!gameObject()->activeInHierarchy()) return;
    // Without this the fade-in would not show, since Update draws only while the flag is on. Where
    // state changes are not allowed, the flag is left as it is.
    if (end == 1 && allowRaycastTargetStateChange && graphic) graphic->raycastTarget = true;
    auto finish = [end](RaycastTargetHintBase& h) {
        h._amplitude = end;
        // The last step puts a faded-out element exactly at rest. A fade-in on an element that takes
        // no hits (the flag left to someone else) draws nothing: no pulse runs there, so none is
        // frozen in.
        if (end == 0 || (h.graphic && h.graphic->raycastTarget))
            h.EffectUpdate(static_cast<float>(engine::Time::time()));
        // Cleared after the last draw: from here on Update no longer touches the element.
        if (end == 0 && h.allowRaycastTargetStateChange && h.graphic) h.graphic->raycastTarget = false;
    };
    FadeAmplitude(*this, _amplitude, start, end, duration, finish);
}

void RaycastTargetHintBase::OnDisable() {
    engine::Tween::Kill(this);
}

// ---- RaycastTargetColorHint ----

void RaycastTargetColorHint::Register(engine::TypeBuilder<RaycastTargetColorHint>& t) {
    t.Base<RaycastTargetHintBase>();
    t.Setting("hintColor", &RaycastTargetColorHint::hintColor);
}

// The colour at this moment is the rest colour that later pulses start from and a fade-out returns
// to, so it must be read before any pulse has changed it.
void RaycastTargetColorHint::Awake() {
    RaycastTargetHintBase::Awake();
    if (graphic) startColor = graphic->color;
}

void RaycastTargetColorHint::EffectUpdate(float time) {
    if (!graphic) return;
    // The share of the way from the rest colour to the hint colour. Amplitude 0.5 and pulse 0.5
    // give 0.25, so a channel going from 1 to 0 shows 0.75. Amplitude 0 gives the rest colour
    // exactly.
    const float k = amplitude() * Pulse(time);
    graphic->color = engine::Color(
        startColor.r + (hintColor.r - startColor.r) * k, startColor.g + (hintColor.g - startColor.g) * k,
        startColor.b + (hintColor.b - startColor.b) * k, startColor.a + (hintColor.a - startColor.a) * k);
}

// ---- RaycastTargetScaleHint ----

void RaycastTargetScaleHint::Register(engine::TypeBuilder<RaycastTargetScaleHint>& t) {
    t.Base<RaycastTargetHintBase>();
    t.Setting("targetTransform", &RaycastTargetScaleHint::targetTransform);
    t.Setting("hintScale", &RaycastTargetScaleHint::hintScale);
}

void RaycastTargetScaleHint::Awake() {
    RaycastTargetHintBase::Awake();
    if (!targetTransform) targetTransform = gameObject();
    startScale = targetTransform->transform().localScale;
}

// Adds the same amount to each axis rather than multiplying: with `hintScale` 0.2, full amplitude
// and a pulse of 0.5, a start scale of 1 becomes 1.1.
void RaycastTargetScaleHint::EffectUpdate(float time) {
    auto* target = targetTransform.get();
    if (!target) return;
    target->transform().localScale =
        startScale + engine::Vector3::One() * (amplitude() * hintScale * Pulse(time));
}

} // namespace TovraEngine

// ---- InteractableScaleHint ----

void InteractableScaleHint::Register(engine::TypeBuilder<InteractableScaleHint>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("speed", &InteractableScaleHint::speed);
    t.Setting("amplitude", &InteractableScaleHint::amplitude);
    t.Setting("selectable", &InteractableScaleHint::selectable);
    t.Setting("targetTransform", &InteractableScaleHint::targetTransform);
    t.Setting("enabledSFX", &InteractableScaleHint::enabledSFX);
    t.Setting("disabledSFX", &InteractableScaleHint::disabledSFX);
    t.Message("EnableInteractable", &InteractableScaleHint::EnableInteractable);
    t.Message("DisableInteractable", &InteractableScaleHint::DisableInteractable);
}

// The scale is stored once, and EffectUpdate multiplies that stored value, so the pulses do not
// build up from frame to frame.
void InteractableScaleHint::Awake() {
    if (!selectable) selectable = gameObject()->GetComponent<engine::Selectable>();
    if (!targetTransform) targetTransform = gameObject();
    startScale = targetTransform->transform().localScale;
}

// Takes the full strength whatever the selectable's state, because Update draws nothing while it
// is not interactable.
void InteractableScaleHint::Start() {
    _amplitude = amplitude;
}

void InteractableScaleHint::Update() {
    if (selectable && selectable->interactable) EffectUpdate(static_cast<float>(engine::Time::time()));
}

void InteractableScaleHint::EffectUpdate(float time) {
    if (auto* target = targetTransform.get())
        target->transform().localScale = startScale * (1 + _amplitude * std::sin(speed * time));
}

void InteractableScaleHint::EnableInteractable() {
    InterpolateAmplitude(0, amplitude, kFadeSeconds);
    if (enabledSFX) enabledSFX->Play(cachedAudio());
}

void InteractableScaleHint::DisableInteractable() {
    InterpolateAmplitude(amplitude, 0, kFadeSeconds);
    if (disabledSFX) disabledSFX->Play(cachedAudio());
}

// The end value tells the direction: the configured `amplitude` means enabling, 0 means disabling.
// The exact float comparison works because the callers pass these very values. An inactive object
// changes neither its flag nor its amplitude.
void InteractableScaleHint::InterpolateAmplitude(float start, float end, float duration) {
    engine::Tween::Kill(this);
    if (!gameObject()->activeInHierarchy()) return;
    if (end == amplitude && selectable) selectable->interactable = true;
    // The selectable stays interactable until the fade-out completes, so it can still be pressed
    // during that half second.
    auto finish = [end](InteractableScaleHint& h) {
        h._amplitude = end;
        if (end == 0 && h.selectable) h.selectable->interactable = false;
    };
    FadeAmplitude(*this, _amplitude, start, end, duration, finish);
}

void InteractableScaleHint::OnDisable() {
    engine::Tween::Kill(this);
}
