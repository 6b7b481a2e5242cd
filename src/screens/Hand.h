#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Template.h"

#include <memory>

namespace engine {
class Image;
class Sprite;
} // namespace engine

// The pictured hand of a guided help: changes the finger picture, spawns tap rings and carries the
// dragged picture. Everything runs on real time, as help is shown over a frozen game.
class Hand : public engine::Component {
public:
    engine::Ref<engine::Image> handImage;
    engine::Ref<engine::Image> draggedImage;
    std::shared_ptr<engine::Sprite> fingerUpSprite;
    std::shared_ptr<engine::Sprite> fingerDownSprite;
    float clickEffectTime = 0.5f;
    float multiClickDelay = 0.2f;
    engine::TemplateRef ClickEffectObj;

    // Dragged picture off, finger up, back at its parent's origin.
    void Restart();
    // Taps multiClickDelay apart, each a ring and a short press of the finger.
    void Click(int clicks);
    void FingerDown();
    void FingerUp();
    void ActivateDraggedImage(std::shared_ptr<engine::Sprite> sprite, bool useCustomDimensions,
                              engine::Vector2 customDimensions, bool useFixedSpritePosition,
                              engine::Vector2 customRelativePosition);
    void DeactivateDraggedImage();

    void Start() override;
    static void Register(engine::TypeBuilder<Hand>& t);

private:
    // A ring at the hand, under the hand's parent, growing and fading after the delay; the finger is
    // pressed as its fade starts when press is set.
    void MakeRing(float delay, bool press);
    void SetFinger(const std::shared_ptr<engine::Sprite>& sprite);
    engine::Routine FingerPress();
};
