/*
 * Animates a pictured hand by swapping its finger sprite, spawning short-lived rings beside it and
 * switching a dragged picture on and off. FingerDown and ActivateDraggedImage open a drag;
 * FingerUp and DeactivateDraggedImage close it, and Restart brings back the resting state when a
 * drag was cut short. Rings and fixed dragged pictures go under the hand's parent, so they stay
 * put while the hand moves on.
 */
#include "screens/Hand.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTweens.h"

TOVRA_REGISTER_TYPE(Hand, "Hand");

void Hand::Register(engine::TypeBuilder<Hand>& t) {
    t.Base<engine::Component>();
    t.Setting("handImage", &Hand::handImage);
    t.Setting("draggedImage", &Hand::draggedImage);
    t.Setting("fingerUpSprite", &Hand::fingerUpSprite);
    t.Setting("fingerDownSprite", &Hand::fingerDownSprite);
    t.Setting("clickEffectTime", &Hand::clickEffectTime);
    t.Setting("multiClickDelay", &Hand::multiClickDelay);
    t.Setting("ClickEffectObj", &Hand::ClickEffectObj);
    t.Message("Restart", &Hand::Restart);
    t.Message("FingerDown", &Hand::FingerDown);
    t.Message("FingerUp", &Hand::FingerUp);
    t.Message("DeactivateDraggedImage", &Hand::DeactivateDraggedImage);
}

void Hand::Start() {
    if (engine::Image* d = draggedImage.get()) d->SetEnabled(false);
}

void Hand::Restart() {
    if (engine::Image* d = draggedImage.get()) {
        d->SetEnabled(false);
        // A help closed in the middle of a drag with a fixed picture left it behind under the
        // hand's parent; the next drag must find it on the hand again.
        if (d->gameObject()->parent() != gameObject()) {
            d->gameObject()->SetParent(gameObject(), false);
            d->gameObject()->transform().localPosition = {0, 0, 0};
        }
    }
    SetFinger(fingerUpSprite);
    transform().localPosition = {0, 0, 0};
}

void Hand::SetFinger(const std::shared_ptr<engine::Sprite>& sprite) {
    if (engine::Image* img = handImage.get()) img->sprite = sprite;
}

void Hand::FingerUp() {
    SetFinger(fingerUpSprite);
}

void Hand::FingerDown() {
    SetFinger(fingerDownSprite);
    // No timed press here: FingerPress would lift the finger after a tenth of a second, but a drag
    // holds it down until FingerUp.
    MakeRing(0, false);
}

void Hand::Click(int clicks) {
    for (int i = 0; i < clicks; ++i)
        MakeRing(multiClickDelay * static_cast<float>(i), true);
}

void Hand::MakeRing(float delay, bool press) {
    if (!ClickEffectObj) {
        engine::Log::Warning("Hand on '" + gameObject()->Path() + "' has no tap ring to show");
        return;
    }
    engine::SceneObject* parent = gameObject()->parent();
    engine::SceneObject* ring = engine::Instantiate(ClickEffectObj, parent);
    if (!ring) return;
    ring->transform().SetPosition(transform().position());
    ring->transform().SetRotation({});
    // Zero scale keeps a delayed ring out of sight until its growth begins.
    ring->transform().localScale = {0, 0, 0};
    engine::Tween::Scale(ring->transform(), {1, 1, 1}, clickEffectTime)
        .SetEase(engine::Ease::OutSine)
        .SetDelay(delay)
        .SetRealTime();
    auto* image = ring->GetComponent<engine::Graphic>();
    if (!image) {
        // Nothing to fade: the ring goes when its growth would have ended.
        engine::Destroy(ring, delay + clickEffectTime);
        return;
    }
    // The ring can be destroyed before its fade ends, so the callback holds a checked reference
    // instead of the raw pointer.
    engine::Ref<engine::SceneObject> ringRef(ring);
    auto fade = engine::UiTweens::Fade(*image, 0, clickEffectTime).SetDelay(delay).SetRealTime();
    if (press)
        fade.OnStart(engine::WhileAlive(this, [](Hand& h) {
            // The hand may have been switched off during the delay; then no press is started.
            if (h.gameObject()->activeInHierarchy()) h.StartRoutine(h.FingerPress(), "FingerPress");
        }));
    fade.OnComplete([ringRef] {
        if (engine::SceneObject* r = ringRef.get()) engine::Destroy(r);
    });
}

engine::Routine Hand::FingerPress() {
    SetFinger(fingerDownSprite);
    // Shorter than the default 0.2 s between taps: a finger pressed at 0.2 s is up again at 0.3 s,
    // before the next press at 0.4 s.
    co_await engine::RealSeconds(0.1);
    SetFinger(fingerUpSprite);
}

void Hand::ActivateDraggedImage(std::shared_ptr<engine::Sprite> sprite, bool useCustomDimensions,
                                engine::Vector2 customDimensions, bool useFixedSpritePosition,
                                engine::Vector2 customRelativePosition) {
    engine::Image* d = draggedImage.get();
    if (!sprite || !d) return;
    engine::SceneObject* obj = d->gameObject();
    obj->EnsureRectTransform().sizeDelta = useCustomDimensions ? customDimensions : engine::Vector2{100, 100};
    d->sprite = std::move(sprite);
    d->SetEnabled(true);
    if (useFixedSpritePosition) {
        // Set while the picture is still a child of the hand, so the offset counts from the hand;
        // reparenting first would measure it from the hand's parent.
        obj->transform().localPosition = {customRelativePosition.x, customRelativePosition.y, 0};
        // Left at the drag's start while the hand travels on, drawn behind the rest.
        obj->SetParent(gameObject()->parent(), true);
        obj->SetAsFirstSibling();
        d->color = {0.9f, 0.9f, 0.9f, 1};
    }
}

void Hand::DeactivateDraggedImage() {
    engine::Image* d = draggedImage.get();
    if (!d) return;
    d->SetEnabled(false);
    d->gameObject()->SetParent(gameObject(), true);
    // Replaces the opaque grey tint of a fixed picture, so that a later picture carried by the
    // hand is drawn translucent.
    d->color = {1, 1, 1, 0.588f};
}
