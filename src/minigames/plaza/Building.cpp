/*
 * Presents a shop building and its product through a chain of tweens: the building springs up, the
 * product pops out, then the price tag slides in. Awake records the resting scale and position
 * that those tweens return to, so it must run before AnimateIn. AnimateOut shrinks the building
 * and destroys it at the end.
 */
#include "minigames/plaza/Building.h"

#include "minigames/plaza/PlazaMoney.h"
#include "minigames/plaza/StoreObject.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"

namespace Quarn::Tovra::Minigames::PlazaTentacion {

TOVRA_REGISTER_TYPE(Building, "Quarn.Tovra.Minigames.PlazaTentacion.Building");

void Building::Register(engine::TypeBuilder<Building>& t) {
    t.Base<engine::Component>();
    t.Setting("productSpriteRenderer", &Building::productSpriteRenderer);
    t.Setting("productDescriptionText", &Building::productDescriptionText);
    t.Setting("productPriceText", &Building::productPriceText);
    t.Setting("priceTransform", &Building::priceTransform);
    t.Setting("storeObject", &Building::storeObject);
    t.Setting("productName", &Building::productName);
    t.Setting("productPrice", &Building::productPrice);
    t.Setting("necessityBuilding", &Building::necessityBuilding);
    t.Message("DestroyBuilding", &Building::DestroyBuilding);
}

void Building::Awake() {
    if (auto* sr = productSpriteRenderer.get()) productSpriteOriginalScale = sr->transform().localScale;
    if (auto* tag = priceTransform.get()) priceTransformOriginalPosX = tag->transform().localPosition.x;
    // Hands the price over in Awake, so the store object has it before this building's Start.
    if (auto* store = storeObject.get()) store->price = productPrice;
}

void Building::Start() {
    if (auto* label = productDescriptionText.get()) label->text = productName;
    if (auto* label = productPriceText.get()) label->text = PlazaMoneyText(productPrice);
}

// Sets the starting pose, then launches the chain. The product starts after 0.8 seconds, while the
// building is still growing, and the price follows at about 1.3.
void Building::AnimateIn() {
    transform().localScale = {0.1f, 0.1f, 1};
    if (auto* sr = productSpriteRenderer.get()) sr->SetEnabled(false);
    // Two units left of its resting place, from where AnimateProductPrice brings it back.
    if (auto* tag = priceTransform.get()) tag->transform().localPosition.x = priceTransformOriginalPosX - 2;
    engine::Tween::Scale(transform(), {1, 1, 1}, 1.5f).SetEase(engine::Ease::OutElastic);
    AnimateProductImage(0.8f);
}

void Building::AnimateProductImage(float delay) {
    auto* sr = productSpriteRenderer.get();
    // Without a product picture no tween would complete to start the price, so it is started
    // directly.
    if (!sr) {
        AnimateProductPrice();
        return;
    }
    // Shrunk before being enabled, so the picture does not flash at full size during the delay.
    sr->transform().localScale = {0.001f, 0.001f, 1};
    sr->SetEnabled(true);
    engine::Tween::Scale(sr->transform(), productSpriteOriginalScale, 0.5f)
        .SetDelay(delay)
        .SetEase(engine::Ease::OutBack)
        .OnComplete(engine::WhileAlive(this, &Building::AnimateProductPrice));
}

void Building::AnimateProductPrice() {
    if (auto* tag = priceTransform.get())
        engine::Tween::LocalMoveX(tag->transform(), priceTransformOriginalPosX, 1.5f)
            .SetEase(engine::Ease::OutCubic);
}

// Destruction waits for the shrink to complete, so the object stays in the scene for another
// second.
void Building::AnimateOut() {
    engine::Tween::Scale(transform(), {0, 0, 0}, 1)
        .SetEase(engine::Ease::InBack)
        .OnComplete(engine::WhileAlive(this, &Building::DestroyBuilding));
}

void Building::DestroyBuilding() {
    engine::Destroy(gameObject());
}

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
