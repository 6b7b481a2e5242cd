/*
 * Moves a UI element inside the nearest canvas above it by rewriting its anchored position. Start
 * finds the canvas and draws a first speed and two timers; Update counts both down, jumps or picks
 * a new speed when one runs out, then takes a step. Without a canvas Update does nothing.
 */
#include "minigames/common/RandomMovement.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"

TOVRA_REGISTER_TYPE(RandomMovement, "RandomMovement");

void RandomMovement::Register(engine::TypeBuilder<RandomMovement>& t) {
    t.Base<engine::Component>();
    t.Setting("teleportTimer", &RandomMovement::teleportTimer);
    t.Setting("speedChangeTimer", &RandomMovement::speedChangeTimer);
    t.Setting("speed", &RandomMovement::speed);
}

float RandomMovement::Uniform(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

// Draws each axis separately, 200 to 399 with a random sign, so neither axis gets a speed near
// zero.
void RandomMovement::PickSpeed() {
    std::uniform_int_distribution<int> magnitude(200, 399);
    std::bernoulli_distribution negative(0.5);
    for (float* axis : {&speed.x, &speed.y}) {
        float v = static_cast<float>(magnitude(rng));
        *axis = negative(rng) ? -v : v;
    }
}

engine::Vector2 RandomMovement::CanvasSize() const {
    if (!canvasObject) return {};
    auto* canvas = canvasObject->GetComponent<engine::Canvas>();
    return canvas ? canvas->size() : engine::Vector2{};
}

void RandomMovement::Start() {
    gameObject()->EnsureRectTransform();
    for (auto* o = gameObject()->parent(); o; o = o->parent())
        if (o->GetComponent<engine::Canvas>()) {
            canvasObject = o;
            break;
        }
    if (!canvasObject) engine::Log::Warning("RandomMovement on " + name() + " has no canvas above it");
    PickSpeed();
    teleportTimer = Uniform(2, 4);
    speedChangeTimer = Uniform(0.5f, 2);
}

void RandomMovement::Update() {
    auto* rt = gameObject()->rectTransform();
    if (!rt || !canvasObject) return;
    const float dt = engine::Time::deltaTime();
    const engine::Vector2 size = CanvasSize();
    teleportTimer -= dt;
    if (teleportTimer <= 0) {
        // Adding keeps the overshoot: at -0.01 a draw of 3 gives 2.99.
        teleportTimer += Uniform(2, 4);
        rt->anchoredPosition = {Uniform(0, size.x), Uniform(-size.y, 0)};
    }
    speedChangeTimer -= dt;
    if (speedChangeTimer <= 0) {
        speedChangeTimer += Uniform(0.5f, 2);
        PickSpeed();
    }
    engine::Vector2 p = rt->anchoredPosition;
    const float x = p.x + speed.x * dt;
    // A step past an edge is dropped and only the speed flips. With width 800, x 798, speed 300
    // and a 0.02 s frame, 804 is refused and x stays 798.
    if (x < 0 || x > size.x)
        speed.x = -speed.x;
    else
        p.x = x;
    const float y = p.y + speed.y * dt;
    if (y < -size.y || y > 0)
        speed.y = -speed.y;
    else
        p.y = y;
    rt->anchoredPosition = p;
}
