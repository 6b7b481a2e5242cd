/*
 * Lets eggs be dragged into baskets, the two sides working together through the egg's parent and
 * its canvas group. The start of a drag records position and parent and stops the egg from
 * blocking raycasts, so the basket underneath can receive the drop. A basket that accepts the egg
 * becomes its parent, places it and lets it block raycasts again. An egg whose parent is unchanged
 * at the end of the drag goes back to where it started.
 */
#include "exercises/EggBasket.h"

#include "cues/AnimManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <algorithm>

TOVRA_REGISTER_TYPE(Egg, "Egg");
TOVRA_REGISTER_TYPE(Basket, "Basket");

// ---- Egg ----

void Egg::Register(engine::TypeBuilder<Egg>& t) {
    t.Base<engine::Component>();
}

// Called for its side effect: a missing canvas group is added now and not in the middle of a drag.
void Egg::Awake() {
    canvasGroup();
}

engine::CanvasGroup* Egg::canvasGroup() {
    auto* group = gameObject()->GetComponent<engine::CanvasGroup>();
    if (!group) {
        engine::Log::Warning("Egg \"" + gameObject()->Path() + "\" has no canvas group; one is added");
        group = gameObject()->AddComponent<engine::CanvasGroup>();
    }
    return group;
}

void Egg::OnBeginDrag(engine::PointerEventData&) {
    startPosition = transform().position();
    startParent = engine::Ref<engine::SceneObject>(gameObject()->parent());
    canvasGroup()->blocksRaycasts = false;
}

void Egg::OnDrag(engine::PointerEventData& e) {
    transform().SetPosition(engine::Vector3(e.position));
}

void Egg::OnEndDrag(engine::PointerEventData&) {
    // A new parent means a basket has already placed the egg, and restoring the old position would
    // pull it out of its slot.
    if (gameObject()->parent() != startParent.get()) return;
    canvasGroup()->blocksRaycasts = true;
    transform().SetPosition(startPosition);
}

// ---- Basket ----

void Basket::Register(engine::TypeBuilder<Basket>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("basketHiglight", &Basket::basketHiglight);
    t.Setting("eggLocators", &Basket::eggLocators);
}

void Basket::Awake() {
    eggs.clear();
    if (auto* highlight = basketHiglight.get()) highlight->color = {0, 0, 0, 0};
}

void Basket::OnDrop(engine::PointerEventData& e) {
    engine::SceneObject* dropped = e.pointerDrag.get();
    // Only eggs go in: a slider's handle let go over the basket is no egg.
    auto* egg = dropped ? dropped->GetComponent<Egg>() : nullptr;
    if (!egg) return;
    // References to eggs that no longer exist would otherwise count towards a full basket.
    std::erase_if(eggs, [](const engine::Ref<engine::SceneObject>& r) { return !r.get(); });
    // An egg already in is only being moved about; it goes back to its slot.
    if (std::any_of(eggs.begin(), eggs.end(), [&](auto& r) { return r.get() == dropped; })) return;
    // Returning with the parent untouched is what makes OnEndDrag take the egg back.
    if (eggs.size() >= eggLocators.size()) {
        engine::Log::Info("Basket \"" + gameObject()->Path() + "\" is full; the egg goes back");
        return;
    }
    dropped->SetParent(gameObject(), false);
    dropped->SetAsFirstSibling();
    // The count before adding is the index of the slot: with two eggs in, the new one gets
    // eggLocators[2]. The egg must therefore join the list after this.
    dropped->transform().localPosition = eggLocators[eggs.size()];
    // OnEndDrag returns early for an egg with a new parent, so without this the egg could not be
    // picked up again.
    egg->canvasGroup()->blocksRaycasts = true;
    eggs.emplace_back(dropped);
    if (auto* highlight = basketHiglight.get()) {
        highlight->color = {1, 1, 1, 1};
        AnimManager::FadeColorTo(highlight, {1, 1, 1, 0}, kHighlightSeconds, 0);
    }
    cachedAudio()->Play();
}
