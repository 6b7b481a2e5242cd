#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <random>

// A UI element that drifts around its canvas, bouncing off the edges, changing speed now and then
// and jumping to a random spot every few seconds. Positions are anchored positions, as for an
// element anchored at the canvas's top-left corner: x in [0, width], y in [-height, 0].
class RandomMovement : public engine::Component {
public:
    float teleportTimer = 0;
    float speedChangeTimer = 0;
    engine::Vector2 speed;

    void Start() override;
    void Update() override;

    // The canvas size the element moves within.
    engine::Vector2 CanvasSize() const;
    void Seed(unsigned seed) { rng.seed(seed); }

    static void Register(engine::TypeBuilder<RandomMovement>& t);

private:
    void PickSpeed();
    float Uniform(float lo, float hi);

    engine::SceneObject* canvasObject = nullptr;
    std::mt19937 rng{std::random_device{}()};
};
