/*
 * Small reactions to a drop: a colour fade, a change of parent and a sound. Each effect can be
 * reached by the pointer's drop or by the named message, and both ways end in the same code, which
 * ignores the event. The effects keep no record of earlier drops, so each further drop runs them
 * again.
 */
#include "interaction/DropEffects.h"

#include "audio/AudioClipSource.h"
#include "cues/AnimManager.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"

TOVRA_REGISTER_TYPE(DropEffectFade, "DropEffectFade");
TOVRA_REGISTER_TYPE(DropEffectSetParent, "DropEffectSetParent");
TOVRA_REGISTER_TYPE(DropEffectSound, "DropEffectSound");

namespace {
// The named message may come without a pointer event: the effects do not read it.
template <class T>
void RegisterDropMessage(engine::TypeBuilder<T>& t) {
    // OnDrop is overloaded, so the cast is needed to pick the version taking a pointer, which can
    // be null; the reference version could not stand for a missing event.
    t.Message("OnDrop", static_cast<void (T::*)(engine::PointerEventData*)>(&T::OnDrop));
}
} // namespace

// ---- DropEffectFade ----

void DropEffectFade::Register(engine::TypeBuilder<DropEffectFade>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("startColor", &DropEffectFade::startColor);
    t.Setting("endColor", &DropEffectFade::endColor);
    t.Setting("duration", &DropEffectFade::duration);
    t.Setting("delay", &DropEffectFade::delay);
    t.Setting("targetGraphic", &DropEffectFade::targetGraphic);
    RegisterDropMessage(t);
}

void DropEffectFade::OnDrop(engine::PointerEventData&) {
    OnDrop(static_cast<engine::PointerEventData*>(nullptr));
}

void DropEffectFade::OnDrop(engine::PointerEventData*) {
    auto* graphic = targetGraphic.get();
    if (!graphic) return;
    // The start colour is set again on each drop, so a repeated drop does not begin from the end
    // colour the last fade left. With the defaults the graphic jumps to opaque white and fades to
    // clear in half a second.
    graphic->color = startColor;
    AnimManager::FadeColorTo(graphic, endColor, duration, delay);
}

// ---- DropEffectSetParent ----

void DropEffectSetParent::Register(engine::TypeBuilder<DropEffectSetParent>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("targetTransform", &DropEffectSetParent::targetTransform);
    t.Setting("newParent", &DropEffectSetParent::newParent);
    RegisterDropMessage(t);
}

void DropEffectSetParent::Awake() {
    // The default is filled in once here. If the object is gone by the time of a drop, the drop
    // does nothing rather than falling back to this one.
    if (!targetTransform) targetTransform = gameObject();
}

void DropEffectSetParent::OnDrop(engine::PointerEventData&) {
    OnDrop(static_cast<engine::PointerEventData*>(nullptr));
}

void DropEffectSetParent::OnDrop(engine::PointerEventData*) {
    if (auto* target = targetTransform.get()) target->SetParent(newParent.get(), true);
}

// ---- DropEffectSound ----

void DropEffectSound::Register(engine::TypeBuilder<DropEffectSound>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("audioClipSource", &DropEffectSound::audioClipSource);
    t.Message("Play", &DropEffectSound::Play);
    RegisterDropMessage(t);
}

void DropEffectSound::Play() {
    // Without a clip source the effect stays silent.
    if (audioClipSource) audioClipSource->Play(cachedAudio());
}

void DropEffectSound::OnDrop(engine::PointerEventData&) {
    Play();
}

void DropEffectSound::OnDrop(engine::PointerEventData*) {
    Play();
}
