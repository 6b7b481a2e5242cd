#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/WorldDrawable.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// A small particle emitter: particles leave the object's position along its up direction, spread
// over a cone, with the start speed, size, colour and lifetime; they fall by the gravity modifier
// (times 9.81 units/s^2) and are drawn as the sprite, or as plain squares, among the world's
// sprites. The simulation runs in world space on scaled time (time scale 0 freezes it) unless
// `useUnscaledTime`. With `useAutoRandomSeed` off, `randomSeed` makes every run the same.
class ParticleSystem : public Component, public IWorldDrawable {
public:
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age = 0;
        float lifetime = 1;
        float size = 0.1f;
        Color color;
    };

    bool playOnAwake = true;
    bool looping = true;
    float duration = 5; // seconds of emission of one cycle
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 0.1f; // world units
    Color startColor = Color::White();
    bool fadeOut = false; // alpha falls to 0 over each particle's life
    float gravityModifier = 0;
    float emissionRate = 10; // particles per second
    int burstCount = 0;      // emitted at once when it starts playing
    int maxParticles = 1000;
    float shapeAngle = 25; // half the cone's opening, degrees
    float shapeRadius = 0; // particles start anywhere within this distance of the centre
    std::shared_ptr<Asset> sprite;
    int sortingOrder = 0;
    bool useAutoRandomSeed = true;
    std::uint32_t randomSeed = 0;
    bool useUnscaledTime = false;

    // Starts (or restarts) a cycle of emission.
    void Play();
    // Stops emitting; the particles alive live out their lives unless cleared.
    void Stop(bool clear = false);
    void Clear();
    // Emits this many at once, playing or not.
    void Emit(int count);
    // Advances the simulation by this many seconds now.
    void Simulate(float seconds);

    // Emitting, or a cycle over with particles still alive.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    bool ShouldDraw() const override;
    int DrawSortingOrder() const override { return sortingOrder; }
    Vector3 DrawPosition() const override;
    void DrawWorld(Renderer& renderer, const Camera& camera) const override;

    static void Register(TypeBuilder<ParticleSystem>& t);

private:
    float Random01();
    void Seed();

    std::vector<Particle> particles_;
    std::uint64_t rng_ = 0;
    bool seeded_ = false;
    bool seededAuto_ = false;
    std::uint32_t seededWith_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    float cycleTime_ = 0;
    double emitDebt_ = 0; // fractional particles owed by the rate
};

} // namespace engine
