#pragma once

#include "audio/OptimizedGameObject.h"

#include "engine/core/Math.h"

namespace engine {
class AudioSource;
class SpriteRenderer;
} // namespace engine

namespace Quarn::Tovra::Minigames::PlazaTentacion {

// A falling object of the falling phase: caught it adds timeAwarded to the countdown; a bad one
// (timeAwarded < 0) bounces off the character, blinking and fading away.
class DroppableObject : public OptimizedGameObject {
public:
    float speed = 3;
    float timeAwarded = 1;
    float bounceSpeedYDrag = 0.1f;
    engine::Ref<engine::AudioSource> audioEffect;
    engine::Vector3 tempForce;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;
    bool bouncing = false;
    float bounceSpeedX = 0;
    float bounceSpeedY = 0;
    float blinkTime = 0.025f;
    float blinkTimer = 0;

    // Seconds a falling object lives at most.
    static constexpr double kLifetime = 10;
    static constexpr float kBounceSpeed = 10;

    virtual void BounceOff(engine::Vector3 playerPosition);
    void Collect();
    void DestroyObject();
    engine::Routine HitPause(float pauseTime);
    void SetBounceSpeed(float x, float y) {
        bounceSpeedX = x;
        bounceSpeedY = y;
    }
    void SetBouncing(bool newBool) { bouncing = newBool; }

    static void Register(engine::TypeBuilder<DroppableObject>& t);

protected:
    virtual void FirstRun();
    void Start() override { FirstRun(); }
    void Update() override;
    void OnDisable() override;
    void PlayEffect();
    void StartHitPause(float pauseTime);

private:
    // Set while this object holds the game frozen, so going away mid-pause still thaws it.
    bool holdsPause = false;
};

} // namespace Quarn::Tovra::Minigames::PlazaTentacion
