/*
 * Checks the mixed output sample by sample, by sending it to a memory backend instead of a device.
 * A test creates voices, advances the system in fixed steps and then reads the stereo frames
 * collected in out, so timing errors show up as wrong frame indices and gain errors as wrong
 * values. Clips are mostly constants, where the output is simply the gain, or ramps, where it
 * reveals the position. The last test runs a system without a device beside a rendering one to
 * show that both keep the same time.
 */
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioVoice.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// Divides evenly by the steps used here: 1/60 s is 800 frames, 0.02 s is 960 and 0.01 s is 480.
constexpr int kRate = 48000;

std::shared_ptr<AudioClip> Constant(double seconds, float value, int channels = 1, int rate = kRate) {
    return AudioClip::FromSamples(
        "dc", std::vector<float>(static_cast<std::size_t>(seconds * rate) * channels, value), channels, rate);
}

// Renders voices into memory, so what a device would hear is checked without one.
class AudioSystemTest : public ::testing::Test {
protected:
    // Pause and volume of the listener are static and shared by all tests, so both are reset
    // before and after each one.
    void SetUp() override {
        AudioListener::SetPaused(false);
        AudioListener::SetVolume(1.0f);
        auto backend = std::make_unique<MemoryAudioBackend>(kRate);
        // Taken before the move, since the system owns the backend from then on. The pointer is
        // good as long as system is.
        out = backend.get();
        system = std::make_unique<AudioSystem>(std::move(backend));
    }
    void TearDown() override {
        AudioListener::SetPaused(false);
        AudioListener::SetVolume(1.0f);
    }
    // Advances in equal steps. Adding 0.5 rounds the count, so a quotient just under a whole
    // number does not lose a step.
    void Run(double seconds, double step = 0.02) {
        for (int i = 0, n = static_cast<int>(seconds / step + 0.5); i < n; ++i)
            system->Advance(step);
    }
    // The output is interleaved stereo, two floats a frame, whatever the clip's channel count.
    float Left(std::size_t frame) const { return out->samples()[2 * frame]; }
    float Right(std::size_t frame) const { return out->samples()[2 * frame + 1]; }
    // Frames whose left channel is not silent.
    std::size_t Sounding() const {
        std::size_t n = 0;
        for (std::size_t i = 0; i < out->frames(); ++i)
            n += std::fabs(Left(i)) > 1e-6f;
        return n;
    }
    // Gives the total frame count when nothing sounds, an index no frame has.
    std::size_t FirstSounding() const {
        for (std::size_t i = 0; i < out->frames(); ++i)
            if (std::fabs(Left(i)) > 1e-6f) return i;
        return out->frames();
    }

    MemoryAudioBackend* out = nullptr;
    std::unique_ptr<AudioSystem> system;
};

} // namespace

TEST_F(AudioSystemTest, StreamKeepsPaceWithTheClockToTheFrame) {
    // 1/60 has no exact binary form, so a step is only nearly 800 frames. Cutting off the fraction
    // each time would fall short of 480000.
    for (int i = 0; i < 600; ++i)
        system->Advance(1.0 / 60);
    EXPECT_EQ(out->frames(), 10u * kRate) << "fractions of a frame carry over";
}

TEST_F(AudioSystemTest, AClipSoundsForExactlyItsLengthAtItsGain) {
    // The group's gain multiplies with its parent's: 0.5 * 0.5 = 0.25.
    auto group = std::make_shared<AudioMixerGroup>("Narration", std::make_shared<AudioMixerGroup>("Master"));
    group->SetVolume(0.5f);
    group->parent()->SetVolume(0.5f);
    auto voice = system->CreateVoice();
    voice->SetClip(Constant(0.5, 0.8f, 2));
    voice->SetVolume(0.5f);
    voice->SetGroup(group);
    voice->Play();
    Run(1.0);
    EXPECT_EQ(Sounding(), static_cast<std::size_t>(kRate / 2));
    // 0.8 * 0.5 * 0.25 = 0.1. Frame 100 lies inside the first block, so a new voice starts at its
    // gain and does not ramp up to it.
    EXPECT_NEAR(Left(100), 0.8f * 0.5f * 0.25f, 1e-6f);
    EXPECT_NEAR(Right(100), 0.8f * 0.5f * 0.25f, 1e-6f);
    EXPECT_FALSE(voice->isPlaying());
}

TEST_F(AudioSystemTest, DelayAndStartPositionLandOnTheirSample) {
    // Sample i holds i / 48000, its own time in seconds, so an output value tells the clip
    // position it came from.
    std::vector<float> ramp(kRate);
    for (int i = 0; i < kRate; ++i)
        ramp[i] = static_cast<float>(i) / kRate;
    auto voice = system->CreateVoice();
    voice->SetClip(AudioClip::FromSamples("ramp", ramp, 1, kRate));
    voice->SetTime(0.25);
    // 10 ms is 480 frames, half of a 960-frame step, so the start has to fall inside a block.
    voice->Play(0.01);
    Run(0.2);
    ASSERT_EQ(FirstSounding(), static_cast<std::size_t>(kRate / 100)) << "10 ms of delay";
    EXPECT_NEAR(Left(kRate / 100), 0.25f, 1e-4f) << "starts at the position set before play";
    // 4800 frames later is 0.1 s, hence 0.25 + 0.1.
    EXPECT_NEAR(Left(kRate / 100 + 4800), 0.35f, 1e-4f);
}

TEST_F(AudioSystemTest, PitchResamples) {
    std::vector<float> ramp(kRate);
    for (int i = 0; i < kRate; ++i)
        ramp[i] = static_cast<float>(i) / kRate;
    auto voice = system->CreateVoice();
    voice->SetClip(AudioClip::FromSamples("ramp", ramp, 1, kRate / 2)); // 2 s at 24 kHz
    voice->SetPitch(1.5f);
    voice->Play();
    Run(0.2);
    // At 48 kHz out, pitch 1.5 over a 24 kHz clip steps 0.75 clip frames per output frame.
    EXPECT_NEAR(Left(1000), 750.0f / kRate, 1e-6f);
    // Frame 1001 falls at clip frame 750.75, between two samples, so the value must be
    // interpolated. Nearest-sample lookup would give 751.
    EXPECT_NEAR(Left(1001), 750.75f / kRate, 1e-6f);
    // 0.2 s at pitch 1.5 covers 0.3 s of the clip.
    EXPECT_NEAR(voice->time(), 0.3, 1e-9);
}

TEST_F(AudioSystemTest, APlayWhileTheListenerIsPausedIsSilentUntilItResumes) {
    auto voice = system->CreateVoice();
    auto help = system->CreateVoice();
    voice->SetClip(Constant(1.0, 0.5f));
    help->SetClip(Constant(1.0, 0.25f));
    help->SetIgnoreListenerPause(true);
    AudioListener::SetPaused(true);
    voice->SetTime(0.5);
    voice->Play();
    help->Play();
    Run(0.2);
    EXPECT_EQ(Sounding(), static_cast<std::size_t>(kRate / 5)) << "only the voice that ignores the pause";
    // Exactly the ignoring voice's 0.25: the held one adds nothing to the mix.
    EXPECT_NEAR(Left(10), 0.25f, 1e-6f);
    EXPECT_DOUBLE_EQ(voice->time(), 0.5);

    // Starts the recording over, so the frame indices below count from the resume.
    out->Clear();
    help->Stop();
    AudioListener::SetPaused(false);
    Run(1.0);
    EXPECT_EQ(Sounding(), static_cast<std::size_t>(kRate / 2)) << "the second half, from the position set";
    EXPECT_NEAR(Left(10), 0.5f, 1e-6f);
}

TEST_F(AudioSystemTest, OneShotsAndTheClipAddUp) {
    auto voice = system->CreateVoice();
    voice->SetClip(Constant(1.0, 0.2f));
    voice->SetVolume(0.5f);
    voice->Play();
    voice->PlayOneShot(Constant(0.1, 0.4f), 0.5f);
    voice->PlayOneShot(Constant(0.2, 0.4f), 1.0f);
    Run(0.4);
    // The voice's volume scales its one-shots too: 0.5 * (0.2 + 0.2 + 0.4) = 0.4. After 0.1 s the
    // first one is gone, leaving 0.3, and after 0.2 s only the clip's 0.1.
    EXPECT_NEAR(Left(100), 0.5f * (0.2f + 0.4f * 0.5f + 0.4f), 1e-6f);
    EXPECT_NEAR(Left(kRate / 10 + 100), 0.5f * (0.2f + 0.4f), 1e-6f);
    EXPECT_NEAR(Left(kRate / 5 + 100), 0.5f * 0.2f, 1e-6f);
}

TEST_F(AudioSystemTest, VolumeChangesRampInsteadOfJumping) {
    auto voice = system->CreateVoice();
    voice->SetClip(Constant(1.0, 1.0f));
    voice->Play();
    Run(0.02);
    voice->SetVolume(0.0f);
    Run(0.02);
    // One 0.02 s step is 960 frames. The new volume is approached across the whole next block: 1
    // at frame 959, about 0.5 at 1440 and 0 at 1919.
    const std::size_t block = kRate / 50;
    EXPECT_NEAR(Left(block - 1), 1.0f, 1e-6f);
    EXPECT_NEAR(Left(block + block / 2), 0.5f, 0.01f);
    EXPECT_NEAR(Left(2 * block - 1), 0.0f, 1e-6f);
}

TEST_F(AudioSystemTest, VoicesLiveAsLongAsTheirOwners) {
    auto a = system->CreateVoice();
    {
        auto b = system->CreateVoice();
        EXPECT_EQ(system->VoiceCount(), 2u);
    }
    // The system does not keep b alive. The count is read after an advance, once the dropped voice
    // has been cleared out.
    system->Advance(0.01);
    EXPECT_EQ(system->VoiceCount(), 1u);
}

TEST_F(AudioSystemTest, AStallMovesTheVoicesOnButIsNotMixed) {
    auto voice = system->CreateVoice();
    voice->SetClip(Constant(5.0, 0.5f));
    voice->Play();
    // A single 2 s step stands for a stall: the position jumps, but the 96000 frames are not
    // rendered.
    system->Advance(2.0);
    EXPECT_DOUBLE_EQ(voice->time(), 2.0);
    EXPECT_EQ(out->frames(), 0u);
    // The next normal step yields its own 480 frames, with no attempt to make up the missing ones.
    system->Advance(0.01);
    EXPECT_EQ(out->frames(), static_cast<std::size_t>(kRate / 100));
    EXPECT_NEAR(Left(0), 0.5f, 1e-6f);
}

TEST(AudioSystemNull, RunsTheSameTimingWithoutADevice) {
    AudioListener::SetPaused(false);
    AudioSystem silent(AudioOutput::None);
    AudioSystem rendered(std::make_unique<MemoryAudioBackend>(44100));
    EXPECT_FALSE(silent.HasDevice());
    EXPECT_STREQ(silent.BackendName(), "null");
    auto clip = Constant(0.75, 0.1f);
    auto a = silent.CreateVoice();
    auto b = rendered.CreateVoice();
    for (auto& v : {a, b}) {
        v->SetClip(clip);
        v->SetPitch(1.25f);
        v->SetTime(0.1);
        v->Play(0.05);
    }
    // 40 steps are about 0.67 s and cover every phase: 0.05 s of delay, then 0.65 s of clip at
    // pitch 1.25, which takes 0.52 s and ends in the 35th step.
    for (int i = 0; i < 40; ++i) {
        silent.Advance(1.0 / 60);
        rendered.Advance(1.0 / 60);
        // Exact equality, because the position must follow from the clock alone and not from
        // frames rendered.
        ASSERT_EQ(a->time(), b->time()) << "frame " << i;
        ASSERT_EQ(a->isPlaying(), b->isPlaying()) << "frame " << i;
    }
}
