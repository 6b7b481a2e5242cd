/*
 * Moves a falling object frame by frame and ends it in one of two ways. Collect plays the sound
 * and hides the object at once, while BounceOff freezes the game briefly, throws the object away
 * from the character and fades it. Both paths meet in DestroyObject, which hides the sprite and
 * schedules the removal. Update reads the speeds and the flag that BounceOff sets, so the throw
 * and the blinking run there.
 */
#include "minigames/plaza/DroppableObject.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"

#include <algorithm>

namespace Quarn::Tovra::Minigames::PlazaTentacion {

TOVRA_REGISTER_TYPE(DroppableObject, "Quarn.Tovra.Minigames.PlazaTentacion.DroppableObject");

void DroppableObject::Register(engine::TypeBuilder<DroppableObject>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("speed", &DroppableObject::speed);
    t.Setting("timeAwarded", &DroppableObject::timeAwarded);
    t.Setting("bounceSpeedYDrag", &DroppableObject::bounceSpeedYDrag);
    t.Setting("audioEffect", &DroppableObject::audioEffect);
    t.Setting("blinkTime", &DroppableObject::blinkTime);
    t.Message("DestroyObject", &DroppableObject::DestroyObject);
}

// Runs from Start. An override that does not call this one has to find the sprite renderer and set
// the time limit itself.
void DroppableObject::FirstRun() {
    spriteRenderer = engine::Ref<engine::SpriteRenderer>(GetComponent<engine::SpriteRenderer>());
    engine::Destroy(gameObject(), kLifetime);
}

void DroppableObject::Update() {
    const float dt = engine::Time::deltaTime();
    // The bounce is added to the fall, not put in its place: with the defaults a hit gives 10 - 3
    // = 7 upwards.
    tempForce = engine::Vector3(0, -speed, 0) + engine::Vector3(bounceSpeedX, bounceSpeedY, 0);
    auto& t = transform();
    t.localPosition = t.localPosition + t.localRotation * (tempForce * dt);
    // The drag is taken off once per update and stops at zero, so the object ends up falling at
    // its plain speed again; the sideways speed is kept.
    if (bounceSpeedY > 0) bounceSpeedY = std::max(0.0f, bounceSpeedY - bounceSpeedYDrag);
    if (!bouncing) return;
    blinkTimer -= dt;
    if (blinkTimer <= 0) {
        if (auto* sr = spriteRenderer.get()) sr->SetEnabled(!sr->enabled());
        blinkTimer = blinkTime;
    }
}

void DroppableObject::PlayEffect() {
    if (auto* a = audioEffect.get()) a->Play();
}

void DroppableObject::StartHitPause(float pauseTime) {
    StartRoutine(HitPause(pauseTime));
}

engine::Routine DroppableObject::HitPause(float pauseTime) {
    holdsPause = true;
    engine::Time::SetTimeScale(0);
    // Real seconds, because game time stands still while the time scale is 0.
    co_await engine::RealSeconds(pauseTime);
    engine::Time::SetTimeScale(1);
    holdsPause = false;
}

void DroppableObject::OnDisable() {
    // The routine stops with the object; left alone, the game would stay frozen for good.
    if (holdsPause) {
        engine::Time::SetTimeScale(1);
        holdsPause = false;
    }
}

void DroppableObject::BounceOff(engine::Vector3 playerPosition) {
    bouncing = true;
    StartHitPause(0.05f);
    if (auto* box = GetComponent<engine::BoxCollider2D>()) box->SetEnabled(false);
    // Thrown away from the character: an object at x 2 hitting a character at x 1.5 goes right,
    // and equal positions go left.
    bounceSpeedX = transform().position().x - playerPosition.x > 0 ? kBounceSpeed : -kBounceSpeed;
    bounceSpeedY = kBounceSpeed;
    PlayEffect();
    if (auto* sr = spriteRenderer.get()) {
        engine::Ref<engine::SpriteRenderer> r(sr);
        engine::Tween::Colour(
            sr, [r] { return r ? r->color : engine::Color(); },
            [r](engine::Color c) {
                if (auto* s = r.get()) s->color = c;
            },
            engine::Color(1, 1, 1, 0), 1)
            .SetEase(engine::Ease::Linear)
            .OnComplete(engine::WhileAlive(this, &DroppableObject::DestroyObject));
    } else {
        // With no sprite to fade there is no tween to wait for, so the removal starts at once.
        DestroyObject();
    }
}

void DroppableObject::Collect() {
    PlayEffect();
    DestroyObject();
}

void DroppableObject::DestroyObject() {
    if (auto* sr = spriteRenderer.get()) sr->SetEnabled(false);
    // Hidden stays hidden (no more blinking), and a hidden object is never caught a second time.
    bouncing = false;
    if (auto* box = GetComponent<engine::BoxCollider2D>()) box->SetEnabled(false);
    engine::Destroy(gameObject(), 1);
}

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
