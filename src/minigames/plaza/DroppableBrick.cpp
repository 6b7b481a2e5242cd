/*
 * Swaps a whole brick for its two broken halves when it is hit. FirstRun shows the whole picture
 * and hides the halves; BounceOff reverses that, plays the effect and sends the halves off. Each
 * half can carry its own DroppableObject, which takes over the brick's speed and gets an opposite
 * sideways speed.
 */
#include "minigames/plaza/DroppableBrick.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"

namespace Quarn::Tovra::Minigames::PlazaTentacion {

TOVRA_REGISTER_TYPE(DroppableBrick, "Quarn.Tovra.Minigames.PlazaTentacion.DroppableBrick");

namespace {
// Gives null both for an unset piece and for one without a renderer, so callers need a single
// check.
engine::SpriteRenderer* SpriteOf(const engine::Ref<engine::SceneObject>& obj) {
    auto* o = obj.get();
    return o ? o->GetComponent<engine::SpriteRenderer>() : nullptr;
}
} // namespace

void DroppableBrick::Register(engine::TypeBuilder<DroppableBrick>& t) {
    t.Base<DroppableObject>();
    t.Setting("brokenBrick1", &DroppableBrick::brokenBrick1);
    t.Setting("brokenBrick2", &DroppableBrick::brokenBrick2);
}

void DroppableBrick::FirstRun() {
    DroppableObject::FirstRun();
    for (auto* piece : {&brokenBrick1, &brokenBrick2})
        if (auto* sr = SpriteOf(*piece)) sr->SetEnabled(false);
    if (auto* sr = spriteRenderer.get()) sr->SetEnabled(true);
}

void DroppableBrick::BounceOff(engine::Vector3) {
    StartHitPause(0.05f);
    if (auto* sr = spriteRenderer.get()) sr->SetEnabled(false);
    // The object stays for another second after the hit, so its collider is switched off to keep
    // it from being struck again.
    if (auto* box = GetComponent<engine::BoxCollider2D>()) box->SetEnabled(false);
    PlayEffect();
    BreakApart();
}

void DroppableBrick::BreakApart() {
    const float sides[] = {-kBounceSpeed, kBounceSpeed};
    int i = 0;
    for (auto* piece : {&brokenBrick1, &brokenBrick2}) {
        // The index advances before the null check, so the second piece keeps its positive side
        // even when the first is unset.
        const float side = sides[i++];
        auto* obj = piece->get();
        if (!obj) continue;
        if (auto* sr = obj->GetComponent<engine::SpriteRenderer>()) {
            sr->SetEnabled(true);
            // The tween's getter and setter run on later frames, when the renderer may already be
            // gone.
            engine::Ref<engine::SpriteRenderer> r(sr);
            engine::Tween::Colour(
                sr, [r] { return r ? r->color : engine::Color(); },
                [r](engine::Color c) {
                    if (auto* s = r.get()) s->color = c;
                },
                engine::Color(1, 1, 1, 0), 1)
                .SetEase(engine::Ease::Linear);
        }
        if (auto* d = obj->GetComponent<DroppableObject>()) {
            d->speed = speed;
            d->SetBouncing(true);
            d->SetBounceSpeed(side, kBounceSpeed);
        }
    }
    // The delay equals the one second fade, so the brick's object is not removed while the halves
    // are still fading.
    engine::Destroy(gameObject(), 1);
}

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
