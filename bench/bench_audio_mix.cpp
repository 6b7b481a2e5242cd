// Cost of the audio layer per second of sound: many voices mixed into the output stream at once.
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioVoice.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace engine;

namespace {

// Mixes as a device would need, then throws the block away.
class DiscardBackend final : public AudioBackend {
public:
    const char* Name() const override { return "discard"; }
    int SampleRate() const override { return 48000; }
    void Submit(const float* stereo, int frames) override {
        if (frames > 0) benchmark::DoNotOptimize(stereo[frames - 1]);
    }
};

std::shared_ptr<AudioClip> Tone(int channels, int rate, double hz) {
    std::vector<float> data(static_cast<std::size_t>(2 * rate) * channels);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] =
            0.2f * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i / channels) / rate));
    return AudioClip::FromSamples("tone", std::move(data), channels, rate);
}

// `voices` looping voices of mono 44.1 kHz and stereo 48 kHz clips at assorted pitches and volumes;
// one iteration is one second of audio in 60 frames.
void RunVoices(benchmark::State& state, std::unique_ptr<AudioBackend> backend) {
    AudioListener::SetPaused(false);
    AudioSystem system(std::move(backend));
    auto mono = Tone(1, 44100, 440);
    auto stereo = Tone(2, 48000, 330);
    std::vector<std::shared_ptr<AudioVoice>> voices;
    for (int i = 0; i < state.range(0); ++i) {
        auto v = system.CreateVoice();
        v->SetClip(i % 2 ? stereo : mono);
        v->SetLoop(true);
        v->SetPitch(0.8f + 0.4f * static_cast<float>(i % 8) / 7.0f);
        v->SetVolume(0.5f + 0.5f * static_cast<float>(i % 3) / 2.0f);
        v->SetTime(0.01 * i);
        v->Play();
        voices.push_back(v);
    }
    for (auto _ : state)
        for (int f = 0; f < 60; ++f)
            system.Advance(1.0 / 60);
    state.counters["audio_s"] = benchmark::Counter(static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * 48000); // output frames
}

void BM_MixVoices(benchmark::State& state) {
    RunVoices(state, std::make_unique<DiscardBackend>());
}
void BM_LogicalVoicesNoDevice(benchmark::State& state) {
    RunVoices(state, std::make_unique<NullAudioBackend>());
}

} // namespace

BENCHMARK(BM_MixVoices)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogicalVoicesNoDevice)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
