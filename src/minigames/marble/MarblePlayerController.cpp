/*
 * Turns key or tilt input into force on a 2D body, and makes a camera follow a target. FixedUpdate
 * stores the two axes in fields, and Update reads them to choose a facing, so both work from the
 * same input. Clearing the playing flag on reaching the goal stops both. The camera adds its own
 * starting position to the player's in LateUpdate, after the marble's Update has run.
 */
#include "minigames/marble/MarblePlayerController.h"

#include "audio/AudioCueSequence.h"
#include "engine/core/World.h"
#include "engine/device/Input.h"
#include "engine/physics/Rigidbody2D.h"

#include <cmath>

TOVRA_REGISTER_TYPE(MarblePlayerController, "MarblePlayerController");
TOVRA_REGISTER_TYPE(MarbleCameraController, "MarbleCameraController");

void MarblePlayerController::Register(engine::TypeBuilder<MarblePlayerController>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("speed", &MarblePlayerController::speed);
    t.Setting("hitSFX", &MarblePlayerController::hitSFX);
    t.Setting("moveHorizontal", &MarblePlayerController::moveHorizontal);
    t.Setting("moveVertical", &MarblePlayerController::moveVertical);
    t.Setting("playing", &MarblePlayerController::playing);
    t.Message("FixedUpdate", &MarblePlayerController::FixedUpdate);
    t.Message("OnCollisionEnter2D", &MarblePlayerController::OnCollisionEnter2D);
}

void MarblePlayerController::FixedUpdate() {
    if (!playing) return;
    auto* body = GetComponent<engine::Rigidbody2D>();
    const float step = engine::Physics2D::fixedDeltaTime();
    // With speed 800 and a step of 0.02 s, a full axis gives a force of 16, or 32 on the tilt
    // path.
    float factor = speed * step;
    if (engine::Input::deviceType() == engine::DeviceType::Desktop) {
        moveHorizontal = engine::Input::GetAxis("Horizontal");
        moveVertical = engine::Input::GetAxis("Vertical");
    } else {
        const engine::Vector3 a = engine::Input::acceleration();
        moveHorizontal = a.x;
        moveVertical = a.y;
        // The tilt of a held tablet is small next to a full key press.
        factor *= 2;
    }
    if (body) body->AddForce(engine::Vector2{moveHorizontal, moveVertical} * factor);
}

void MarblePlayerController::Update() {
    if (!playing) return;
    // The stronger axis picks one of four directions, with 0 facing up and angles growing
    // counterclockwise. Input (0.3, -0.8) is mostly vertical and negative, so the angle is 180.
    // Equal strengths, including no input at all, keep the last facing.
    const float h = std::abs(moveHorizontal), v = std::abs(moveVertical);
    float angle;
    if (h > v)
        angle = moveHorizontal > 0 ? 270 : 90;
    else if (v > h)
        angle = moveVertical > 0 ? 0 : 180;
    else
        return;
    transform().SetEulerAngles({0, 0, angle});
}

void MarblePlayerController::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (collision.gameObject && collision.gameObject->name == "Cheese") {
        // Reaching the goal moves the narration on, and the return below keeps the hit sound for
        // other collisions.
        playing = false;
        if (auto* w = engine::World::Current())
            if (auto* sequence = w->FindObjectOfType<AudioCueSequence>()) sequence->Advance();
        return;
    }
    PlayEnhancedAudioClip(hitSFX);
}

void MarbleCameraController::Register(engine::TypeBuilder<MarbleCameraController>& t) {
    t.Base<engine::Component>();
    t.Setting("player", &MarbleCameraController::player);
    t.Setting("offset", &MarbleCameraController::offset);
}

void MarbleCameraController::Start() {
    offset = transform().position();
}

void MarbleCameraController::LateUpdate() {
    if (auto* p = player.get()) transform().SetPosition(p->transform().position() + offset);
}
