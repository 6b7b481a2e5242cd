#pragma once

#include "engine/core/Component.h"

#include <string>

namespace engine {
class SpriteRenderer;
class Text;
} // namespace engine

namespace Quarn::Tovra::Minigames::PlazaTentacion {

class StoreObject;

// A shop of an option set: its product picture, name and price tag, grown in with a bounce and
// shrunk away when the round ends.
class Building : public engine::Component {
public:
    engine::Ref<engine::SpriteRenderer> productSpriteRenderer;
    engine::Ref<engine::Text> productDescriptionText;
    engine::Ref<engine::Text> productPriceText;
    // The price tag; its local x slides in.
    engine::Ref<engine::SceneObject> priceTransform;
    engine::Ref<StoreObject> storeObject;
    std::string productName;
    int productPrice = 0;
    bool necessityBuilding = false;

    engine::Vector3 productSpriteOriginalScale{1, 1, 1};
    float priceTransformOriginalPosX = 0;

    void AnimateIn();
    void AnimateOut();
    void AnimateProductImage(float delay);
    void AnimateProductPrice();
    void DestroyBuilding();

    static void Register(engine::TypeBuilder<Building>& t);

protected:
    void Awake() override;
    void Start() override;
};

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
