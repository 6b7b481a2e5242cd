#pragma once

#include "engine/core/Component.h"
#include "engine/ui/EventSystem.h"

#include <memory>

namespace engine {
class Sprite;
}

// A hit filter for a UI image: the pointer hits the picture only where it is not fully transparent,
// so a press on the clear corners of a round coin falls through to what lies beneath.
class RaycastMask : public engine::Component, public engine::ICanvasRaycastFilter {
public:
    bool IsRaycastLocationValid(engine::Vector2 canvasPoint, const engine::Camera* eventCamera) override;

    void Awake() override;
    static void Register(engine::TypeBuilder<RaycastMask>& t);

    static constexpr const char* kUnreadableError =
        "Mask texture not readable, set your sprite to Texture Type 'Advanced' and check 'Read/Write "
        "Enabled'";

private:
    std::shared_ptr<engine::Sprite> cachedSprite;
    bool dropped_ = false;
};
