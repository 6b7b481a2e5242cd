// Video costs at the demo video's size (320x200, 15 frames a second): decoding one frame into RGBA,
// a seek (to the keyframe before, then forward), the sound track decoded whole, and a played
// frame through the player, so that the share of the 16.7 ms frame budget a video takes shows.
#include "engine/core/Resources.h"
#include "engine/testing/Harness.h"
#include "engine/video/VideoDecoder.h"
#include "engine/video/VideoPlayer.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

const std::string kVideo = std::string(TOVRA_SOURCE_DIR) + "/content/video/leccion_ahorro.mp4";

// One frame decoded and converted, looping over the whole file (the open is outside the timing).
void BM_DecodeFrame(benchmark::State& state) {
    VideoDecoder d;
    if (!d.Open(kVideo)) {
        state.SkipWithError("cannot open the demo video");
        return;
    }
    VideoFrame f;
    for (auto _ : state) {
        if (!d.Next(f)) {
            state.PauseTiming();
            d.Seek(0);
            state.ResumeTiming();
            d.Next(f);
        }
        benchmark::DoNotOptimize(f.pixels.data());
    }
    state.counters["width"] = f.width;
    state.counters["height"] = f.height;
}
BENCHMARK(BM_DecodeFrame)->Unit(benchmark::kMicrosecond);

// A seek to a frame between keyframes and its picture: what a slider drag costs per step.
void BM_SeekAndDecode(benchmark::State& state) {
    VideoDecoder d;
    if (!d.Open(kVideo)) {
        state.SkipWithError("cannot open the demo video");
        return;
    }
    VideoFrame f;
    double t = 0;
    for (auto _ : state) {
        t = t + 1.37 > 7.9 ? 0.3 : t + 1.37;
        d.Seek(t);
        d.Next(f);
        benchmark::DoNotOptimize(f.pixels.data());
    }
}
BENCHMARK(BM_SeekAndDecode)->Unit(benchmark::kMicrosecond);

void BM_OpenAndDecodeSound(benchmark::State& state) {
    for (auto _ : state) {
        VideoDecoder d;
        d.Open(kVideo);
        std::vector<float> samples;
        int channels = 0, rate = 0;
        d.DecodeAudio(samples, channels, rate);
        benchmark::DoNotOptimize(samples.data());
    }
}
BENCHMARK(BM_OpenAndDecodeSound)->Unit(benchmark::kMillisecond);

// A whole played frame on the main thread, frame-exact (so the wait for the worker is counted):
// the cost a headless run pays per frame of video.
void BM_PlayerFrame(benchmark::State& state) {
    VideoPlayer::SetFrameExact(state.range(0) != 0);
    engine::testing::Harness h;
    auto* player = h.Create("Video")->AddComponent<VideoPlayer>();
    player->url = "video/leccion_ahorro.mp4";
    player->isLooping = true;
    player->Play();
    h.StepUntil([&] { return player->isPrepared(); });
    for (auto _ : state)
        h.StepFrames(1);
    VideoPlayer::SetFrameExact(false);
}
BENCHMARK(BM_PlayerFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
