// Cost of one frame of the tween manager with 10,000 running tweens.
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kTweens = 10000;

void BM_FloatTweens(benchmark::State& state) {
    engine::World world;
    std::vector<float> values(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        // The lambdas hold this raw pointer into values, which stays valid because the vector is
        // sized once and never grows. Durations run from 1 to 7 s with i % 7, so the tweens do not
        // all turn round in the same frame.
        float* v = &values[static_cast<std::size_t>(i)];
        engine::Tween::To([v] { return *v; }, [v](float x) { *v = x; }, 100.0f, 1.0f + i % 7)
            .SetEase(state.range(0) ? static_cast<engine::Ease>(i % 13) : engine::Ease::Linear)
            .SetLoops(-1, engine::LoopType::Yoyo);
    }
    auto& m = engine::TweenManager::Current();
    for (auto _ : state) {
        m.Update(1.0f / 60, 1.0f / 60);
        benchmark::DoNotOptimize(values.data());
    }
    // Read after the loop: the endless loops keep tweens from finishing, so the count stays at
    // kTweens however many iterations ran.
    state.counters["tweens"] = static_cast<double>(m.ActiveCount());
    state.SetItemsProcessed(state.iterations() * kTweens);
}
// Argument 0: all linear (the manager's own cost); 1: the thirteen easings in turn.
BENCHMARK(BM_FloatTweens)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TransformTweens(benchmark::State& state) {
    engine::World world;
    // One object per tween, so no two tweens write the same transform. The kinds take turns: 3,334
    // moves, 3,333 scales and 3,333 rotations.
    for (int i = 0; i < kTweens; ++i) {
        engine::SceneObject* o = world.CreateObject("O");
        if (i % 3 == 0)
            engine::Tween::LocalMove(o->transform(), {10, 20, 0}, 2).SetLoops(-1, engine::LoopType::Yoyo);
        else if (i % 3 == 1)
            engine::Tween::Scale(o->transform(), {2, 2, 2}, 2).SetLoops(-1);
        else
            engine::Tween::LocalRotate(o->transform(), {0, 0, 90}, 2).SetLoops(-1, engine::LoopType::Yoyo);
    }
    auto& m = engine::TweenManager::Current();
    for (auto _ : state)
        m.Update(1.0f / 60, 1.0f / 60);
    state.counters["tweens"] = static_cast<double>(m.ActiveCount());
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_TransformTweens)->Unit(benchmark::kMicrosecond);

// Making and finishing tweens: 10,000 short tweens made, run to their end and swept.
void BM_MakeAndFinish(benchmark::State& state) {
    engine::World world;
    std::vector<float> values(kTweens);
    auto& m = engine::TweenManager::Current();
    for (auto _ : state) {
        for (int i = 0; i < kTweens; ++i) {
            float* v = &values[static_cast<std::size_t>(i)];
            engine::Tween::To([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.01f);
        }
        // The 0.02 s step is longer than the 0.01 s duration, so this one call ends every tween
        // just made. A step under 0.01 s would leave them running, and each iteration would pile
        // 10,000 more on top.
        m.Update(0.02f, 0.02f);
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_MakeAndFinish)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
