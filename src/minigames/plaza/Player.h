#pragma once

#include "engine/core/Component.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class Animator;
class Collider2D;
class SpriteRenderer;
} // namespace engine

namespace Quarn::Tovra::Minigames::PlazaTentacion {

class MinigameManager;
class StoreObject;

// The user's character: dragged onto a shop to buy in the dragging phase, moved by the tilt of the
// tablet and hit or fed by falling objects in the falling phase.
class Player : public engine::Component,
               public engine::IPointerDownHandler,
               public engine::IPointerUpHandler {
public:
    float speed = 800;
    engine::Vector3 originalScale{1, 1, 1};
    float moveHorizontal = 0;
    engine::TweenHandle colorTween;

    static constexpr engine::Color kHitColor{1, 0, 0, 1};
    static constexpr engine::Color kCatchColor{1, 0.922f, 0.016f, 1};

    bool draggingPhase() const { return _draggingPhase; }
    // Also switches the dragging of the character's body.
    void SetDraggingPhase(bool value);

    // Shrinks the character to nothing at (0, -2, 0) and grows it back; the growing tween.
    engine::TweenHandle Respawn();
    void AnimateTowards(StoreObject* store, float duration);
    void BuyProduct(StoreObject* store);

    void FixedUpdate();
    void OnTriggerEnter2D(engine::Collider2D* other);
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;

    static void Register(engine::TypeBuilder<Player>& t);

protected:
    void Awake() override;

private:
    void ClearHit();
    void SetColor(engine::Color c);
    engine::Color GetColor() const;
    // The purchase's sound, then its narration, on the manager so the narration outlives the
    // character's own routines.
    static engine::Routine PurchaseSequence(engine::Ref<MinigameManager> manager, bool necessity);

    bool _draggingPhase = true;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    engine::Ref<engine::Animator> animator;
};

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
