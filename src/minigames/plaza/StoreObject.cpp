/*
 * Makes a shop's sign react to the character being dragged and to a purchase. While the manager's
 * `draggingPlayer` is set, Update compares the pointer with the sign's own collider and calls
 * Select or Unselect when that changes. JumpAnimation plays the sound, runs the jump and finally
 * reports the sign's parent to the manager.
 */
#include "minigames/plaza/StoreObject.h"

#include "minigames/plaza/MinigameManager.h"
#include "minigames/plaza/PlazaPointer.h"

#include "engine/core/SceneObject.h"
#include "engine/device/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/tween/Tween.h"

#include <algorithm>

namespace Quarn::Tovra::Minigames::PlazaTentacion {

TOVRA_REGISTER_TYPE(StoreObject, "Quarn.Tovra.Minigames.PlazaTentacion.StoreObject");

void StoreObject::Register(engine::TypeBuilder<StoreObject>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("price", &StoreObject::price);
    t.Setting("duration", &StoreObject::duration);
    t.Setting("jumpHeight", &StoreObject::jumpHeight);
    t.Setting("AudioQue", &StoreObject::AudioQue);
}

void StoreObject::Awake() {
    // The jump's targets are absolute heights built on this value, so repeated jumps land at the
    // same place.
    originalYPos = transform().localPosition.y;
}

void StoreObject::Update() {
    auto* m = MinigameManager::HasInstance() ? MinigameManager::Instance() : nullptr;
    // Once the drag ends this returns early and no longer shrinks a selected sign, which is why
    // Player::OnPointerUp calls Unselect itself.
    if (!m || !m->draggingPlayer) return;
    const bool over = IsMouseOver();
    // Comparing with `selected` starts a tween only on entering or leaving, not on each frame.
    if (over && !selected)
        Select();
    else if (!over && selected)
        Unselect();
}

bool StoreObject::IsMouseOver() const {
    auto* own = GetComponent<engine::Collider2D>();
    if (!own) return false;
    auto hits = CollidersAtPointer(engine::Input::mousePosition());
    return std::find(hits.begin(), hits.end(), own) != hits.end();
}

void StoreObject::Select() {
    engine::Tween::Scale(transform(), {1.2f, 1.2f, 1.2f}, 0.2f).SetEase(engine::Ease::InOutBack);
    selected = true;
}

void StoreObject::Unselect() {
    engine::Tween::Scale(transform(), {1, 1, 1}, 0.5f).SetEase(engine::Ease::InOutBack);
    selected = false;
}

// With `duration` 1.5 the rise takes 0.375 s. The landing tween starts at 0.625 * 1.5 * 0.5 =
// 0.469 s and lasts 0.5625 s, so StoreChosen is called about 1.03 s after the start.
void StoreObject::JumpAnimation() {
    StartRoutine(AudioQue.CueIn(cachedAudio()));
    auto& t = transform();
    engine::Tween::LocalMoveY(t, originalYPos + jumpHeight, 0.25f * duration).SetEase(engine::Ease::OutQuad);
    engine::Tween::LocalMoveY(t, originalYPos + 0.75f * jumpHeight, 0.125f * duration)
        .SetDelay(0.25f * duration)
        .SetEase(engine::Ease::InQuad);
    engine::Tween::LocalMoveY(t, originalYPos, 0.375f * duration)
        .SetDelay(0.625f * duration * 0.5f)
        .SetEase(engine::Ease::OutBounce)
        .OnComplete(engine::WhileAlive(this, [](StoreObject& s) {
            if (auto* m = MinigameManager::Instance()) m->StoreChosen(s.gameObject()->parent());
        }));
}

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
