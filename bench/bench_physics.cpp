// Cost of one physics step with 500 dynamic bodies falling onto a floor: through the engine's
// components (transform sync, "FixedUpdate" messages, contact delivery) and, as the yardstick, the
// same scene in Box2D alone.
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <memory>

namespace {

constexpr int kColumns = 25, kRows = 20; // 500 bodies
constexpr float kStep = 0.02f;
constexpr int kStepsPerScene = 100; // two seconds: falling, landing, piling up

// Grid slot of body i, filled row by row from the bottom: i % kColumns is the column, the integer
// division i / kColumns the row. Body 0 sits at (-8.75, 2) and body 499, column 24 of row 19, at
// (8.05, 15.3). The 0.7 spacing leaves 0.2 between shapes 0.5 across, so no two overlap at the
// start. The engine and Box2D scenes both place their bodies with it.
engine::Vector2 Place(int i) {
    return {(i % kColumns) * 0.7f - kColumns * 0.35f, 2 + (i / kColumns) * 0.7f};
}

std::unique_ptr<engine::World> BuildScene() {
    auto world = std::make_unique<engine::World>();
    engine::Physics2D::SetAutoSimulation(false);
    auto* floor = world->CreateObject("Floor");
    floor->transform().localPosition = {0, -0.5f, 0};
    floor->AddComponent<engine::BoxCollider2D>()->size = {40, 1};
    for (int i = 0; i < kColumns * kRows; ++i) {
        auto* o = world->CreateObject("Body");
        engine::Vector2 p = Place(i);
        o->transform().localPosition = {p.x, p.y, 0};
        o->AddComponent<engine::Rigidbody2D>();
        // Even bodies are boxes, odd ones circles; as 25 columns is an odd number, the shapes
        // alternate up each column as well as along each row.
        if (i % 2)
            o->AddComponent<engine::CircleCollider2D>()->radius = 0.25f;
        else
            o->AddComponent<engine::BoxCollider2D>()->size = {0.5f, 0.5f};
    }
    return world;
}

void BM_EngineBodiesFalling(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto world = BuildScene();
        engine::Physics2D::Simulate(kStep); // the bodies are made on the first step
        state.ResumeTiming();
        for (int s = 0; s < kStepsPerScene; ++s)
            engine::Physics2D::Simulate(kStep);
        state.PauseTiming();
        // Torn down while the clock is stopped; left to the end of the scope, the destruction
        // would fall into the timed part.
        world.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStepsPerScene);
    state.counters["bodies"] = kColumns * kRows;
}
BENCHMARK(BM_EngineBodiesFalling)->Unit(benchmark::kMillisecond);

void BM_Box2dBodiesFalling(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto owned = std::make_unique<b2World>(b2Vec2(0, -9.81f));
        b2World& world = *owned;
        b2BodyDef floorDef;
        floorDef.position = {0, -0.5f};
        b2PolygonShape floorShape;
        // SetAsBox takes half extents: 20 and 0.5 make the same 40 x 1 floor as in BuildScene, its
        // top at y = 0.
        floorShape.SetAsBox(20, 0.5f);
        world.CreateBody(&floorDef)->CreateFixture(&floorShape, 0);
        for (int i = 0; i < kColumns * kRows; ++i) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            engine::Vector2 p = Place(i);
            def.position = {p.x, p.y};
            b2Body* b = world.CreateBody(&def);
            b2PolygonShape box;
            box.SetAsBox(0.25f, 0.25f);
            b2CircleShape circle;
            circle.m_radius = 0.25f;
            b2FixtureDef fd;
            // The two pointer types have no common type for ?:, hence the casts to the base.
            // CreateFixture clones the shape, so both may be locals of this pass.
            fd.shape = i % 2 ? static_cast<b2Shape*>(&circle) : static_cast<b2Shape*>(&box);
            fd.density = 1;
            fd.friction = 0.4f;
            b->CreateFixture(&fd);
        }
        // Left untimed to match the first Simulate of the engine run, so both benchmarks time
        // steps 2 to 101.
        world.Step(kStep, 8, 3);
        state.ResumeTiming();
        for (int s = 0; s < kStepsPerScene; ++s)
            world.Step(kStep, 8, 3);
        state.PauseTiming();
        owned.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStepsPerScene);
}
BENCHMARK(BM_Box2dBodiesFalling)->Unit(benchmark::kMillisecond);

// The pile at rest, most bodies asleep: what a settled minigame scene costs per step.
void BM_EngineBodiesResting(benchmark::State& state) {
    auto world = BuildScene();
    // 600 steps of 0.02 s give the pile 12 s of simulated time to settle, and take in the body
    // creation of the first step.
    for (int s = 0; s < 600; ++s)
        engine::Physics2D::Simulate(kStep);
    for (auto _ : state)
        engine::Physics2D::Simulate(kStep);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EngineBodiesResting)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
