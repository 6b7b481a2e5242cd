// The photo's scale: a 1280x720 camera frame to 256 wide, bilinearly and by nearest pixel, by the
// number of threads the rows are split over (0: as many as the work pays for).
#include "media/TextureScale.h"

#include "engine/render/Texture.h"

#include <benchmark/benchmark.h>

namespace {

engine::Texture Frame() {
    engine::Texture t(1280, 720);
    auto px = t.EditPixels();
    // The casts keep the low 8 bits, so each colour channel wraps at 256: pixel 40 gets 280 - 256
    // = 24, 40 >> 3 = 5 and 520 >> 5 = 16.
    for (std::size_t i = 0; i < px.size(); ++i)
        px[i] = engine::Color32{static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i >> 3),
                                static_cast<std::uint8_t>(i * 13 >> 5), 255};
    return t;
}

void Scale(benchmark::State& state, bool bilinear) {
    const engine::Texture frame = Frame();
    TextureScale::SetProcessorCount(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass scales a fresh full-size copy, made off the clock; reusing t would leave later
        // passes scaling 256x144 to itself.
        engine::Texture t = frame;
        state.ResumeTiming();
        if (bilinear)
            TextureScale::Bilinear(t, 256, 144);
        else
            TextureScale::Point(t, 256, 144);
        benchmark::DoNotOptimize(t.GetPixels().data());
    }
    // The count is static and outlives this run, so the last Arg is not left in force.
    TextureScale::SetProcessorCount(0);
    state.SetItemsProcessed(state.iterations() * 256 * 144);
}

void BM_Bilinear(benchmark::State& state) {
    Scale(state, true);
}
void BM_Point(benchmark::State& state) {
    Scale(state, false);
}

} // namespace

BENCHMARK(BM_Bilinear)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Point)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_MAIN();
