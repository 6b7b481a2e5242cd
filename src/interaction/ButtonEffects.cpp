/*
 * Turns pointer events on an element into colour fades, scaling, sounds, a card turn, a move to
 * another parent or a message to its hint. The colour and scale effects run tweens bound to the
 * component itself, so killing the component's tweens ends the running one before a press or
 * release starts the next, and OnDisable does the same. Each tween starts from the value it finds,
 * which lets a quick release turn back from a half-finished press.
 */
#include "interaction/ButtonEffects.h"

#include "audio/AudioClipSource.h"
#include "cues/AnimManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Messages.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Toggle.h"

TOVRA_REGISTER_TYPE(ButtonColor, "ButtonColor");
TOVRA_REGISTER_TYPE(ToggleColor, "ToggleColor");
TOVRA_REGISTER_TYPE(ButtonEffectScale, "ButtonEffectScale");
TOVRA_REGISTER_TYPE(ButtonSound, "ButtonSound");
TOVRA_REGISTER_TYPE(Tovra::Framework::ButtonEffectFlip, "Tovra.Framework.ButtonEffectFlip");
TOVRA_REGISTER_TYPE(Tovra::Framework::ButtonEffectDisableRaycastTarget,
                    "Tovra.Framework.ButtonEffectDisableRaycastTarget");
TOVRA_REGISTER_TYPE(Tovra::Framework::ButtonEffectSetParent, "Tovra.Framework.ButtonEffectSetParent");
TOVRA_REGISTER_TYPE(Tovra::Framework::ButtonEffectSound, "Tovra.Framework.ButtonEffectSound");

namespace {

// Whether the object has a selectable control and it can be used now.
bool IsPressable(const engine::SceneObject* obj) {
    auto* selectable = obj ? obj->GetComponent<engine::Selectable>() : nullptr;
    return selectable && selectable->IsInteractable();
}

// The colour fades of ButtonColor and ToggleColor: from the graphic's colour now to the target,
// linearly on scaled time, as a tween bound to the effect; no length sets it at once. An effect on
// an inactive object fades nothing.
void FadeGraphicColor(engine::Component& effect, engine::Graphic* graphic, engine::Color target,
                      float duration) {
    if (!effect.gameObject()->activeInHierarchy() || !graphic) return;
    // A zero or negative duration sets the colour now and creates no tween.
    if (duration <= 0) {
        graphic->color = target;
        return;
    }
    const engine::Color start = graphic->color;
    // The tween holds a Ref and tests it at each step, because the graphic may be another object's
    // and may be destroyed before the fade ends.
    engine::Ref<engine::Graphic> g(graphic);
    engine::Tween::Value(
        0, 1, duration,
        [g, start, target](float u) {
            if (g) g->color = engine::Color::Lerp(start, target, u);
        },
        &effect)
        .SetEase(engine::Ease::Linear)
        .OnComplete([g, target] {
            // Sets the exact target at the end, whatever value the last step gave.
            if (g) g->color = target;
        });
}

} // namespace

// ---- ButtonColor ----

void ButtonColor::Register(engine::TypeBuilder<ButtonColor>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("targetGraphic", &ButtonColor::targetGraphic);
    t.Setting("colorBlock", &ButtonColor::colorBlock);
}

// The old fade is killed first, or two tweens would write the same colour. The new one starts from
// the colour reached so far, so there is no jump.
void ButtonColor::OnPointerDown(engine::PointerEventData&) {
    if (!IsPressable(gameObject())) return;
    engine::Tween::Kill(this);
    FadeGraphicColor(*this, targetGraphic.get(), colorBlock.pressedColor, colorBlock.fadeDuration);
}

void ButtonColor::OnPointerUp(engine::PointerEventData&) {
    if (!IsPressable(gameObject())) return;
    engine::Tween::Kill(this);
    FadeGraphicColor(*this, targetGraphic.get(), colorBlock.normalColor, colorBlock.fadeDuration);
}

void ButtonColor::OnDisable() {
    engine::Tween::Kill(this);
}

// ---- ToggleColor ----

void ToggleColor::Register(engine::TypeBuilder<ToggleColor>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("targetGraphic", &ToggleColor::targetGraphic);
    t.Setting("colorBlock", &ToggleColor::colorBlock);
}

void ToggleColor::Awake() {
    auto* toggle = gameObject()->GetComponent<engine::Toggle>();
    if (!toggle) return;
    // WhileAlive ties the callback to this component, since the toggle keeps its list of listeners
    // for itself.
    toggle->onValueChanged.push_back(engine::WhileAlive(this, &ToggleColor::ValueChanged));
    // The listener hears changes only, so the toggle's present state is applied once here.
    ValueChanged(toggle->isOn());
}

void ToggleColor::ValueChanged(bool isOn) {
    // Beside a press's fade, not in place of it.
    FadeGraphicColor(*this, targetGraphic.get(), isOn ? colorBlock.pressedColor : colorBlock.normalColor,
                     colorBlock.fadeDuration);
}

// There is no matching release handler: the colour after the press comes from ValueChanged, when
// the toggle's value changes.
void ToggleColor::OnPointerDown(engine::PointerEventData&) {
    if (!IsPressable(gameObject())) return;
    engine::Tween::Kill(this);
    FadeGraphicColor(*this, targetGraphic.get(), colorBlock.pressedColor, colorBlock.fadeDuration);
}

void ToggleColor::OnDisable() {
    engine::Tween::Kill(this);
}

// ---- ButtonEffectScale ----

void ButtonEffectScale::Register(engine::TypeBuilder<ButtonEffectScale>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("targetTransform", &ButtonEffectScale::targetTransform);
    t.Setting("duration", &ButtonEffectScale::duration);
    t.Setting("from", &ButtonEffectScale::from);
    t.Setting("to", &ButtonEffectScale::to);
}

// Falls back to the component's own object, so ScaleTo finds a target when none was set.
void ButtonEffectScale::Awake() {
    if (!targetTransform) targetTransform = gameObject();
}

void ButtonEffectScale::OnPointerDown(engine::PointerEventData&) {
    if (!IsPressable(gameObject())) return;
    ScaleTo(to, duration);
}

// Goes back to the configured `from`, not to the scale the object had before the press.
void ButtonEffectScale::OnPointerUp(engine::PointerEventData&) {
    if (!IsPressable(gameObject())) return;
    ScaleTo(from, duration);
}

// From the present scale, replacing the scaling before; nothing on an inactive object.
void ButtonEffectScale::ScaleTo(engine::Vector3 target, float seconds) {
    // Comes before the checks, so an earlier scaling stops even when no new one can start.
    engine::Tween::Kill(this);
    engine::SceneObject* object = targetTransform.get();
    if (!gameObject()->activeInHierarchy() || !object) return;
    if (seconds <= 0) {
        object->transform().localScale = target;
        return;
    }
    // Read at the moment of the call: a release while the element is at 1.06 shrinks from 1.06,
    // not from `to`.
    const engine::Vector3 start = object->transform().localScale;
    engine::Ref<engine::SceneObject> o(object);
    engine::Tween::Value(
        0, 1, seconds,
        [o, start, target](float x) {
            // The tween itself runs linearly and this curve does the easing, slow at both ends.
            // With the default scales, x = 0.25 gives 0.0625 * 2.5 = 0.156, a scale of about 1.02;
            // x = 0.5 gives 0.5, a scale of 1.0625. Another ease on the tween would apply on top
            // of it.
            if (o) o->transform().localScale = engine::Vector3::Lerp(start, target, x * x * (3 - 2 * x));
        },
        this)
        .SetEase(engine::Ease::Linear)
        .OnComplete([o, target] {
            if (o) o->transform().localScale = target;
        });
}

void ButtonEffectScale::OnDisable() {
    engine::Tween::Kill(this);
}

// ---- ButtonSound ----

void ButtonSound::Register(engine::TypeBuilder<ButtonSound>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("audioClip", &ButtonSound::audioClip);
    t.Setting("volume", &ButtonSound::volume);
    t.Setting("pitch", &ButtonSound::pitch);
    t.Setting("delay", &ButtonSound::delay);
}

// Volume, pitch and clip are written to the source before it plays and are not put back
// afterwards, so they stay on it for its next user unless that one sets its own.
void ButtonSound::OnPointerDown(engine::PointerEventData&) {
    if (!IsPressable(gameObject())) return;
    auto* source = cachedAudio();
    if (!source) return;
    source->SetVolume(volume);
    source->SetPitch(pitch);
    source->SetClip(audioClip);
    source->Play(delay);
}

namespace Tovra::Framework {

// ---- ButtonEffectFlip ----

void ButtonEffectFlip::Register(engine::TypeBuilder<ButtonEffectFlip>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("duration", &ButtonEffectFlip::duration);
    t.Setting("interpolationType", &ButtonEffectFlip::interpolationType);
    // OnPointerDown passes this same name to Invoke, so the two strings have to be changed
    // together.
    t.Message("FlipImage", &ButtonEffectFlip::FlipImage);
}

// The first child must be the back face: it is hidden here until FlipImage shows it. An object
// without children just turns.
void ButtonEffectFlip::Start() {
    if (gameObject()->childCount() > 0) gameObject()->GetChild(0)->SetActive(false);
}

void ButtonEffectFlip::OnPointerDown(engine::PointerEventData&) {
    AnimManager::RotateTo(&cachedTransform(), {0, 180, 0}, duration, 0, interpolationType);
    // Half the duration, so the default of 1 gives 0.5 seconds. With linear interpolation a turn
    // from 0 to 180 degrees is then at 90, edge on, where the change of face is not seen.
    Invoke("FlipImage", duration * 0.5);
}

// Only ever shows the back face; nothing here hides it again, so running it twice changes nothing
// more.
void ButtonEffectFlip::FlipImage() {
    if (gameObject()->childCount() > 0) gameObject()->GetChild(0)->SetActive(true);
}

// ---- ButtonEffectDisableRaycastTarget ----

void ButtonEffectDisableRaycastTarget::Register(engine::TypeBuilder<ButtonEffectDisableRaycastTarget>& t) {
    t.Base<engine::Component>();
}

void ButtonEffectDisableRaycastTarget::OnPointerDown(engine::PointerEventData&) {
    // Delivered by name to the components of this object. RaycastTargetHintBase registers that
    // name, and its handler fades the hint out.
    engine::SendMessage(gameObject(), "DisableRaycastTarget", engine::Receiver::Required);
}

// ---- ButtonEffectSetParent ----

void ButtonEffectSetParent::Register(engine::TypeBuilder<ButtonEffectSetParent>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("newParent", &ButtonEffectSetParent::newParent);
    t.Setting("preserveWorldPosition", &ButtonEffectSetParent::preserveWorldPosition);
}

void ButtonEffectSetParent::OnPointerDown(engine::PointerEventData&) {
    SetParent(newParent.get());
}

void ButtonEffectSetParent::SetParent(engine::SceneObject* parent) {
    gameObject()->SetParent(parent, preserveWorldPosition);
    // Has to follow the move, because reparenting that preserves the world position may rewrite
    // the local scale.
    cachedTransform().localScale = {1, 1, 1};
}

// ---- ButtonEffectSound ----

void ButtonEffectSound::Register(engine::TypeBuilder<ButtonEffectSound>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("audioClipSource", &ButtonEffectSound::audioClipSource);
    t.Message("Play", &ButtonEffectSound::Play);
}

// Shared by the pointer press and the named message "Play". Without a clip source it stays silent.
void ButtonEffectSound::Play() {
    if (audioClipSource) audioClipSource->Play(cachedAudio());
}

void ButtonEffectSound::OnPointerDown(engine::PointerEventData&) {
    Play();
}

} // namespace Tovra::Framework
