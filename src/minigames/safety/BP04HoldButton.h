#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/PointerEvents.h"
#include "minigames/safety/BP04Manager.h"

// What the traffic-light game's scene holds the character back with: while the pointer is down on
// its object, the manager's MoveGirlBack runs once a frame.
class BP04HoldButton : public engine::Component,
                       public engine::IPointerDownHandler,
                       public engine::IPointerUpHandler {
public:
    engine::Ref<BP04Manager> manager;
    bool held = false;

    void OnPointerDown(engine::PointerEventData&) override { held = true; }
    void OnPointerUp(engine::PointerEventData&) override { held = false; }
    void OnDisable() override { held = false; }
    void Update() override;

    static void Register(engine::TypeBuilder<BP04HoldButton>& t);
};
