/*
 * Steps a headless world frame by frame and checks how an audio source keeps its play position,
 * reacts to pauses and to its object's state, and is served by its world's audio system. The
 * fixture's tests share one source with a clip of one second, so at 60 frames a second a playing
 * source moves 1/60 s per frame. The two tests outside the fixture build their own world, one to
 * read rendered samples back from memory, the other to replace the system under a playing source.
 * The listener's pause is static state that outlives a world, so it is reset around the tests that
 * depend on it.
 */
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Config.h"
#include "engine/core/Resources.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// Mono clip with one constant value. The sample count is seconds times rate, cut to a whole
// number: 0.1 s at 1000 Hz gives 100 samples.
std::shared_ptr<AudioClip> Clip(double seconds, float value = 0.5f, int rate = 1000) {
    return AudioClip::FromSamples("clip", std::vector<float>(static_cast<std::size_t>(seconds * rate), value),
                                  1, rate);
}

// A headless world on the fixed 60 Hz clock with no audio device.
class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioListener::SetPaused(false);
        // Must come before the source is added, because adding a source to a world without a
        // system creates one by itself.
        system = &AudioEngine::Install(h.world(), false);
        source = h.Create("Speaker")->AddComponent<AudioSource>();
        source->SetClip(Clip(1.0));
    }
    void TearDown() override { AudioListener::SetPaused(false); }
    engine::testing::Harness h;
    AudioSystem* system = nullptr;
    // Borrowed from the harness's world, so it must not be used after the frame in which its
    // object is destroyed.
    AudioSource* source = nullptr;
};

} // namespace

TEST_F(AudioSourceTest, PositionSetBeforePlayIsHonouredClampedAndMovesWithTheFrames) {
    struct Case {
        double set, atPlay;
    };
    // A position inside the clip is kept, -2 is raised to the start, and 7 is lowered to the
    // clip's length of 1.
    for (Case c : {Case{0.25, 0.25}, Case{-2.0, 0.0}, Case{7.0, 1.0}}) {
        source->Stop();
        source->SetTime(c.set);
        source->Play();
        EXPECT_DOUBLE_EQ(source->time(), c.atPlay) << c.set;
    }
    source->Stop();
    source->SetTime(0.5);
    source->Play();
    h.StepFrames(6); // 0.1 s
    EXPECT_NEAR(source->time(), 0.6, 1e-9);
    source->Pause();
    // Half a second, enough to run past the clip's end from 0.6 if the pause were ignored.
    h.StepFrames(30);
    EXPECT_NEAR(source->time(), 0.6, 1e-9);
    EXPECT_FALSE(source->isPlaying());
    source->UnPause();
    h.StepFrames(24); // to 1.0: the end stops and rewinds
    EXPECT_FALSE(source->isPlaying());
    EXPECT_DOUBLE_EQ(source->time(), 0.0);
    source->Play();
    // Moves the position to 0.05 s, so that the zero below can only come from Stop rewinding.
    h.StepFrames(3);
    source->Stop();
    EXPECT_DOUBLE_EQ(source->time(), 0.0);
}

TEST_F(AudioSourceTest, AudioRunsOnRealTimeAndDelayedPlayWaitsForIt) {
    // With scaled time frozen, progress below can only come from real time.
    Time::SetTimeScale(0);
    source->Play(0.5);
    // A source still waiting out its delay already counts as playing.
    EXPECT_TRUE(source->isPlaying());
    h.StepFrames(30);
    EXPECT_DOUBLE_EQ(source->time(), 0.0); // the delay just ran out
    h.StepFrames(15);
    EXPECT_NEAR(source->time(), 0.25, 1e-9);
    Time::SetTimeScale(1);
}

TEST_F(AudioSourceTest, DeactivatedOrDestroyedObjectStopsItsSourceAndAnInactiveOneCannotPlay) {
    source->Play();
    // Gets the position off zero, so the check below shows that deactivation rewinds and does not
    // merely pause.
    h.StepFrames(10);
    source->gameObject()->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_DOUBLE_EQ(source->time(), 0.0);
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(Log::Contains("Can not play a disabled audio source (Speaker)", LogLevel::Warning));

    source->gameObject()->SetActive(true);
    // Disabling the component is enough to stop it, even though its object is active.
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying());
    source->SetEnabled(true);

    source->playOnAwake = false;
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(system->VoiceCount(), 1u);
    Destroy(source->gameObject());
    EXPECT_TRUE(source->isPlaying()); // destroyed at the end of the frame
    h.StepFrames(1);
    // The voice goes away with its source. The source pointer is dead by now, so the system is
    // asked instead.
    EXPECT_EQ(system->VoiceCount(), 0u);
}

TEST_F(AudioSourceTest, ASilentSourceIsTheObjectsOwnWhenItHasOneElseANewOneThatWaitsToBeTold) {
    EXPECT_EQ(SilentAudioSource(*source->gameObject()), source);
    EXPECT_TRUE(source->playOnAwake); // the object's own keeps its settings

    SceneObject* mute = h.Create("Mute");
    AudioSource* added = SilentAudioSource(*mute);
    ASSERT_NE(added, nullptr);
    // A second call finds the source added by the first, so the object still has just one.
    EXPECT_EQ(SilentAudioSource(*mute), added);
    EXPECT_EQ(mute->GetComponents<AudioSource>().size(), 1u);
    added->SetClip(Clip(1.0));
    // Switching the object off and on is what would set off a play-on-awake source, now that a
    // clip is there to play.
    mute->SetActive(false);
    mute->SetActive(true);
    EXPECT_FALSE(added->isPlaying());
}

TEST_F(AudioSourceTest, ListenerPauseHoldsSourcesThatDoNotIgnoreIt) {
    auto* helper = h.Create("Help")->AddComponent<AudioSource>();
    helper->SetClip(Clip(1.0));
    helper->SetIgnoreListenerPause(true);
    AudioListener::SetPaused(true);
    source->Play(); // made while paused: silent and still until the listener resumes
    helper->Play();
    h.StepFrames(12);
    EXPECT_DOUBLE_EQ(source->time(), 0.0);
    // A source held by the listener still reports playing, although its position stands still.
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(helper->time(), 0.2, 1e-9);
    AudioListener::SetPaused(false);
    // Six frames give exactly 0.1 s: the 0.2 s spent paused is not made up afterwards.
    h.StepFrames(6);
    EXPECT_NEAR(source->time(), 0.1, 1e-9);
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClipAndEndOnTheirOwn) {
    source->playOnAwake = false;
    source->PlayOneShot(Clip(0.1), 0.5f);
    // The source's own clip was never started, so this is true on account of the one-shot alone,
    // which lasts 0.1 s or six frames.
    EXPECT_TRUE(source->isPlaying());
    h.StepFrames(6);
    EXPECT_FALSE(source->isPlaying());
}

TEST(AudioSourceScene, SettingsFromAFileNameContentClipsAndGroupsAndPlayOnAwake) {
    engine::testing::Harness h;
    AudioListener::SetPaused(false);
    // The system takes ownership of the backend, so the test keeps a plain pointer to read the
    // samples. It is installed before the scene loads because the source starts playing on load.
    auto& system = AudioEngine::Install(h.world(), std::make_unique<MemoryAudioBackend>(48000));
    auto* out = static_cast<MemoryAudioBackend*>(&system.backend());
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [{"name": "Speaker", "components": [{"type": "AudioSource",
        "settings": {"clip": {"asset": "audio/sfx/ok.wav"}, "volume": 2, "pitch": 1,
                     "outputAudioMixerGroup": {"asset": "resources/Efectos.json"}}}]}]})"));
    auto* source = h.Find("Speaker")->GetComponent<AudioSource>();
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->clip());
    EXPECT_EQ(source->clip()->name, "ok");
    EXPECT_EQ(source->clip()->path, "audio/sfx/ok.wav");
    EXPECT_NEAR(source->clip()->length(), 0.25, 1e-6);
    ASSERT_TRUE(source->outputAudioMixerGroup());
    EXPECT_FLOAT_EQ(source->outputAudioMixerGroup()->volume(), 0.8f);
    EXPECT_FLOAT_EQ(source->volume(), 1.0f); // clamped
    EXPECT_TRUE(source->isPlaying());        // play-on-awake
    // The same asset is one clip for every source that names it.
    EXPECT_EQ(Resources::LoadPath<AudioClip>("audio/sfx/ok.wav"), source->clip());

    h.StepSeconds(0.5);
    EXPECT_FALSE(source->isPlaying());
    double energy = 0;
    // Absolute values are summed so that positive and negative samples cannot cancel out.
    for (float v : out->samples())
        energy += std::fabs(v);
    EXPECT_GT(energy, 0.0);
    // Half a second is 24000 frames, with one 60 Hz step, 800 frames, allowed either way.
    EXPECT_NEAR(static_cast<double>(out->frames()), 0.5 * 48000, 48000 / 60.0);
}

TEST(AudioEngineTest, OneSystemPerWorldReplacedWithItsVoicesAndGoneWithTheWorld) {
    auto h = std::make_unique<engine::testing::Harness>();
    Config::Override("audio", "none"); // as TOVRA_AUDIO=none: no device, whatever is asked
    World* world = &h->world();
    EXPECT_EQ(AudioEngine::Find(*world), nullptr);
    auto* source = h->Create("S")->AddComponent<AudioSource>(); // lazily makes the world's system
    AudioSystem* first = AudioEngine::Find(*world);
    ASSERT_TRUE(first);
    source->SetClip(Clip(1.0));
    source->Play();
    EXPECT_STREQ(first->BackendName(), "null");
    AudioSystem& second = AudioEngine::Install(*world, true);
    EXPECT_STREQ(second.BackendName(), "null");
    EXPECT_NE(&second, first);
    // The source that was playing on the first system has its voice in the new one.
    EXPECT_EQ(second.VoiceCount(), 1u);
    // Six frames are 0.1 s; had both systems advanced the voice, it would stand at 0.2.
    h->StepFrames(6);
    EXPECT_NEAR(source->time(), 0.1, 1e-9); // advanced once a frame, by the new system only
    h.reset();
    EXPECT_EQ(AudioEngine::Find(*world), nullptr);
    Config::ClearOverrides();
}
