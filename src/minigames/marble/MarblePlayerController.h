#pragma once

#include "audio/EnhancedAudioClip.h"
#include "audio/OptimizedGameObject.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics2D.h"

// The marble of the tilt maze: pushed by the tablet's tilt (or the arrow keys on a desktop),
// facing where it is pushed, until it reaches the object named "Cheese".
class MarblePlayerController : public OptimizedGameObject {
public:
    float speed = 800;
    EnhancedAudioClip hitSFX;
    float moveHorizontal = 0;
    float moveVertical = 0;
    bool playing = true;

    void FixedUpdate();
    void Update() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision);

    static void Register(engine::TypeBuilder<MarblePlayerController>& t);
};

// Follows the marble at the distance the camera starts at.
class MarbleCameraController : public engine::Component {
public:
    engine::Ref<engine::SceneObject> player;
    engine::Vector3 offset;

    void Start() override;
    void LateUpdate() override;

    static void Register(engine::TypeBuilder<MarbleCameraController>& t);
};
