// A whole frame of real scenes on the software renderer at 1280x800, while they animate: the world's
// step, the frame recorded and drawn, the present. Every frame is drawn, as if it had moved.
#include "AppWiring.h"

#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/testing/Harness.h"
#include "engine/ui/UiRenderer.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

void SceneFrame(benchmark::State& state, const char* scene) {
    testing::Harness h;
    auto renderer = Renderer::Create({.headless = true});
    h.world().AddHook(World::Phase::Render, [&] {
        FrameRenderer::Render(*renderer, h.world(), [](Renderer& r) { UiRenderer::Draw(r); });
        renderer->Invalidate();
        renderer->Present();
    });
    if (!h.LoadScene(scene)) {
        state.SkipWithError("the scene does not load");
        return;
    }
    h.StepSeconds(3); // past the scene's first moves
    for (auto _ : state)
        h.StepFrames(1);
}

void BM_MenuPrincipalFrame(benchmark::State& state) {
    SceneFrame(state, "00 Menu Principal");
}
BENCHMARK(BM_MenuPrincipalFrame)->Unit(benchmark::kMillisecond);

void BM_PlazaFrame(benchmark::State& state) {
    SceneFrame(state, "MG PlazaDeLaTentacion");
}
BENCHMARK(BM_PlazaFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    AppWiring::Connect();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
