/*
 * Runs the character through two phases split by `_draggingPhase`, which starts true. While
 * dragging, a press flags the manager, and a release over a store starts AnimateTowards, which
 * ends the phase, flies and shrinks the character, and calls BuyProduct on arrival. Outside that
 * phase FixedUpdate pushes the body sideways from the keyboard axis or the device's tilt. Touching
 * a droppable tints the sprite and passes its time to the manager. Respawn undoes the shrinking,
 * using the scale stored in Awake.
 */
#include "minigames/plaza/Player.h"

#include "minigames/plaza/Building.h"
#include "minigames/plaza/DraggableRigidbody.h"
#include "minigames/plaza/DroppableObject.h"
#include "minigames/plaza/MinigameManager.h"
#include "minigames/plaza/PlazaPointer.h"
#include "minigames/plaza/StoreObject.h"

#include "engine/core/SceneObject.h"
#include "engine/device/Input.h"
#include "engine/fx/Animator.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"

namespace Quarn::Tovra::Minigames::PlazaTentacion {

TOVRA_REGISTER_TYPE(Player, "Quarn.Tovra.Minigames.PlazaTentacion.Player");

void Player::Register(engine::TypeBuilder<Player>& t) {
    t.Base<engine::Component>();
    t.Setting("speed", &Player::speed);
    t.Message("FixedUpdate", &Player::FixedUpdate);
    t.Message("OnTriggerEnter2D", &Player::OnTriggerEnter2D);
    t.Message("ClearHit", &Player::ClearHit);
}

void Player::Awake() {
    // Must be read before AnimateTowards can shrink the character, because Respawn grows it back
    // to this value.
    originalScale = transform().localScale;
    spriteRenderer = engine::Ref<engine::SpriteRenderer>(GetComponent<engine::SpriteRenderer>());
    animator = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
}

void Player::SetDraggingPhase(bool value) {
    _draggingPhase = value;
    if (auto* drag = GetComponent<DraggableRigidbody>()) drag->draggingEnabled = value;
}

// The force scales with the physics step: h = 0.5, speed 800 and a step of 0.02 give 0.5 * 800 * 2
// * 0.02 = 16. Nothing is pushed in the dragging phase, where the pointer moves the character.
void Player::FixedUpdate() {
    if (_draggingPhase) return;
    const float h = engine::Input::deviceType() == engine::DeviceType::Desktop
                        ? engine::Input::GetAxis("Horizontal")
                        : engine::Input::acceleration().x;
    moveHorizontal = h;
    if (auto* body = GetComponent<engine::Rigidbody2D>())
        body->AddForce({h * speed * 2 * engine::Physics2D::fixedDeltaTime(), 0});
}

void Player::SetColor(engine::Color c) {
    if (auto* sr = spriteRenderer.get()) sr->color = c;
}

engine::Color Player::GetColor() const {
    auto* sr = spriteRenderer.get();
    return sr ? sr->color : engine::Color::White();
}

void Player::ClearHit() {
    if (auto* a = animator.get()) a->SetBool("Hit", false);
}

// The sign of `timeAwarded` decides the case: below zero is a hit, while zero or more is a catch.
// Either way the value goes to the manager's timer and the tint fades back to white over half a
// second.
void Player::OnTriggerEnter2D(engine::Collider2D* other) {
    if (!other || other->gameObject()->tag != "Minigame_Droppable") return;
    auto* dropped = other->gameObject()->GetComponent<DroppableObject>();
    if (!dropped) return;
    // A fade still running from an earlier contact would overwrite the new tint, so it is stopped
    // first.
    colorTween.Kill(false);
    if (dropped->timeAwarded < 0) {
        dropped->BounceOff(transform().position());
        SetColor(kHitColor);
        if (auto* a = animator.get()) a->SetBool("Hit", true);
        Invoke("ClearHit", 0.1);
    } else {
        dropped->Collect();
        SetColor(kCatchColor);
    }
    // `dropped` is read again here, so BounceOff and Collect must leave the component alive until
    // this call is done.
    if (auto* m = MinigameManager::Instance()) m->AddDroppingTimer(dropped->timeAwarded);
    // The fade may still be running when the character is gone, so the getter checks a Ref instead
    // of using a bare `this`.
    engine::Ref<Player> self(this);
    colorTween = engine::Tween::Colour(
                     this, [self] { return self ? self->GetColor() : engine::Color::White(); },
                     engine::WhileAlive(this, &Player::SetColor), engine::Color::White(), 0.5f)
                     .SetEase(engine::Ease::Linear);
}

void Player::OnPointerDown(engine::PointerEventData&) {
    if (!_draggingPhase) return;
    if (auto* m = MinigameManager::Instance()) m->draggingPlayer = true;
}

void Player::OnPointerUp(engine::PointerEventData& e) {
    if (_draggingPhase) {
        // The first collider with the store tag ends the search, so overlapping shops cannot both
        // sell on one release.
        for (engine::Collider2D* c : CollidersAtPointer(e.position)) {
            if (c->gameObject()->tag != "Minigame_Store") continue;
            if (auto* store = c->gameObject()->GetComponent<StoreObject>()) {
                store->Unselect();
                AnimateTowards(store, 0.5f);
            }
            break;
        }
    }
    // Cleared in either phase, because stores react to the pointer for as long as this flag is
    // set.
    if (auto* m = MinigameManager::Instance()) m->draggingPlayer = false;
}

void Player::AnimateTowards(StoreObject* store, float duration) {
    if (!store) return;
    // The character cannot be dragged off while it flies into the shop, nor bought twice.
    SetDraggingPhase(false);
    // Held as a Ref, since the store may be destroyed during the flight; the arrival then buys
    // nothing.
    engine::Ref<StoreObject> target(store);
    engine::Tween::Move(transform(), store->transform().position(), duration)
        .SetEase(engine::Ease::InBack)
        .OnComplete(engine::WhileAlive(this, [target](Player& p) {
            if (auto* s = target.get()) p.BuyProduct(s);
        }));
    engine::Tween::Scale(transform(), {0, 0, 0}, duration).SetEase(engine::Ease::InBack);
}

// The jump and the charge happen for each purchase that gets past the null check. A bonus round
// stops there. Otherwise `ready` is cleared, and a sick player hears clip 6 in place of the
// purchase sequence.
void Player::BuyProduct(StoreObject* store) {
    auto* m = MinigameManager::Instance();
    if (!store || !m) return;
    store->JumpAnimation();
    m->totalMoney -= store->price;
    if (m->bonusRound) return;
    m->ready = false;
    if (m->playerSick) {
        m->PlayGameAudio(6);
        return;
    }
    // The Building is looked for on the sign's parent; without one the purchase counts as not a
    // necessity.
    auto* parent = store->gameObject()->parent();
    auto* building = parent ? parent->GetComponent<Building>() : nullptr;
    m->StartRoutine(
        PurchaseSequence(engine::Ref<MinigameManager>(m), building && building->necessityBuilding));
}

engine::Routine Player::PurchaseSequence(engine::Ref<MinigameManager> manager, bool necessity) {
    auto* m = manager.get();
    if (!m) co_return;
    co_await (necessity ? m->correctEffect : m->incorrectEffect).CueIn(m->cachedAudio());
    // The manager may have been destroyed during the wait, so the Ref is read again instead of
    // reusing `m`.
    if (auto* again = manager.get()) again->PlayGameAudio(necessity ? 1 : 2);
}

// Both the transform and the body are placed, and the velocity is cleared so that motion from the
// last round does not carry on. The dragging phase stays as it was: after AnimateTowards it is
// off, and the caller has to turn it on again.
engine::TweenHandle Player::Respawn() {
    transform().localScale = {0, 0, 0};
    transform().SetPosition({0, -2, 0});
    if (auto* body = GetComponent<engine::Rigidbody2D>()) {
        body->MovePosition({0, -2});
        body->SetVelocity({0, 0});
    }
    return engine::Tween::Scale(transform(), originalScale, 1).SetEase(engine::Ease::OutBack);
}

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
