// Frame cost of a scene the size of a busy lesson screen, and the cost of one named message.
#include "engine/core/Component.h"
#include "engine/core/Messages.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/testing/Harness.h"

#include <benchmark/benchmark.h>

namespace {

// Most components do nothing per frame (layout data, settings holders).
class Idle : public engine::Component {
public:
    int value = 0;
    void Ping() { ++value; }
    static void Register(engine::TypeBuilder<Idle>& t) {
        t.Base<engine::Component>();
        t.Setting("value", &Idle::value);
        t.Message("Ping", &Idle::Ping);
    }
};

// A tenth work every frame: half in Update, half in a routine.
class Mover : public engine::Component {
public:
    float speed = 1;
    void Update() override { transform().localPosition.x += speed * engine::Time::deltaTime(); }
    static void Register(engine::TypeBuilder<Mover>& t) { t.Base<engine::Component>(); }
};

class Pulser : public engine::Component {
public:
    int beats = 0;
    void Start() override { StartRoutine(Beat(), "Beat"); }
    // The loop has no exit: each pass counts one beat, then hands control back at the co_await
    // until the next frame. Without that await the routine would never return to its caller and
    // the frame would hang.
    engine::Routine Beat() {
        for (;;) {
            ++beats;
            co_await engine::NextFrame();
        }
    }
    static void Register(engine::TypeBuilder<Pulser>& t) { t.Base<engine::Component>(); }
};

// Registers no "Ping", so a message of that name finds no handler here; Idle is the type that has
// one.
class Silent : public engine::Component {
public:
    static void Register(engine::TypeBuilder<Silent>& t) { t.Base<engine::Component>(); }
};

} // namespace

TOVRA_REGISTER_TYPE(Idle, "Bench.Idle");
TOVRA_REGISTER_TYPE(Mover, "Bench.Mover");
TOVRA_REGISTER_TYPE(Pulser, "Bench.Pulser");
TOVRA_REGISTER_TYPE(Silent, "Bench.Silent");

static void BM_FrameOf2000Objects5000Components(benchmark::State& state) {
    engine::Log::SetEcho(false);
    engine::testing::Harness h;
    // 200 roots of 9 children each: 2,000 objects; 2 or 3 components each: 5,000 components.
    int made = 0, objects = 0;
    for (int r = 0; r < 200; ++r) {
        auto* root = h.Create("Root" + std::to_string(r));
        std::vector<engine::SceneObject*> group{root};
        for (int c = 0; c < 9; ++c)
            group.push_back(h.Create("Child" + std::to_string(c), root));
        for (auto* o : group) {
            ++objects;
            // Objects are counted across all groups, so the odd ones get 2 components and the even
            // ones 3: 1,000 x 2 + 1,000 x 3 = 5,000.
            int count = objects % 2 == 0 ? 3 : 2;
            for (int k = 0; k < count; ++k, ++made) {
                // made runs on from object to object, which puts a Mover at 0, 20, 40 and so on
                // and a Pulser at 10, 30, 50 and so on: 250 of each, and 4,500 Idle.
                if (made % 20 == 0)
                    o->AddComponent<Mover>();
                else if (made % 20 == 10)
                    o->AddComponent<Pulser>();
                else
                    o->AddComponent<Idle>();
            }
        }
    }
    h.StepFrames(2); // past every Start
    // One iteration is one frame, so the reported time is per frame; building the scene stays
    // outside the timed loop.
    for (auto _ : state)
        h.StepFrames(1);
    state.counters["objects"] = objects;
    state.counters["components"] = made;
}
BENCHMARK(BM_FrameOf2000Objects5000Components)->Unit(benchmark::kMicrosecond);

static void BM_SendMessageTo10Components(benchmark::State& state) {
    engine::Log::SetEcho(false);
    engine::testing::Harness h;
    auto* o = h.Create("Target");
    // i = 0, 3, 6 and 9 become Idle and the other six Silent, so one send has four handlers to
    // call and six components to pass over.
    for (int i = 0; i < 10; ++i) {
        if (i % 3 == 0)
            o->AddComponent<Idle>();
        else
            o->AddComponent<Silent>();
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::SendMessage(o, "Ping"));
}
BENCHMARK(BM_SendMessageTo10Components);

BENCHMARK_MAIN();
