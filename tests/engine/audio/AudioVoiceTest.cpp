/*
 * Tests the playback state of a single AudioVoice, with no system, world or output behind it. Each
 * test sets a voice up, moves its time by calling Advance by hand and reads back position,
 * playing, paused and delayed state. The listener's static pause is the one outside influence, so
 * the fixture resets it before and after every test. The expected positions follow from a 1 s
 * clip: elapsed time times pitch, less any delay, held while paused and rewound at the end unless
 * looping.
 */
#include "engine/audio/AudioVoice.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

using engine::AudioClip;
using engine::AudioListener;
using engine::AudioVoice;

namespace {

std::shared_ptr<AudioClip> Clip(double seconds, int rate = 1000) {
    return AudioClip::FromSamples("clip", std::vector<float>(static_cast<std::size_t>(seconds * rate), 0.5f),
                                  1, rate);
}

class AudioVoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        AudioListener::SetPaused(false);
        voice.SetClip(Clip(1.0));
    }
    void TearDown() override { AudioListener::SetPaused(false); }
    // The added 0.5 matters: 0.3 / 0.1 comes out just under 3 in double, and plain truncation
    // would run two steps.
    void Run(double seconds, double step = 0.1) {
        for (int i = 0, n = static_cast<int>(seconds / step + 0.5); i < n; ++i)
            voice.Advance(step);
    }
    AudioVoice voice;
};

} // namespace

TEST_F(AudioVoiceTest, PositionSetBeforePlayIsHonouredAndClamped) {
    struct Case {
        double set, read;
    };
    // The end itself, 1.0, is a valid position and is kept as it is.
    for (Case c : {Case{0.4, 0.4}, Case{-1.0, 0.0}, Case{5.0, 1.0}, Case{1.0, 1.0}}) {
        voice.Stop();
        voice.SetTime(c.set);
        EXPECT_DOUBLE_EQ(voice.time(), c.read) << c.set;
    }
    voice.Stop();
    voice.SetTime(0.4);
    voice.Play();
    // Steps count from the position set: 0.4 + 0.25 = 0.65.
    voice.Advance(0.25);
    EXPECT_DOUBLE_EQ(voice.time(), 0.65);
    EXPECT_TRUE(voice.isPlaying());

    AudioVoice empty;
    empty.SetTime(3.0);
    EXPECT_EQ(empty.time(), 0.0) << "no clip, no position";
    // Without a clip, Play leaves the voice stopped.
    empty.Play();
    EXPECT_FALSE(empty.isPlaying());
}

TEST_F(AudioVoiceTest, APositionBeyondTheEndPlaysNothingAndEnds) {
    // The position is held to the clip's end, so the first advance after Play finds nothing left,
    // stops and rewinds.
    voice.SetTime(7.0);
    voice.Play();
    voice.Advance(0.01);
    EXPECT_FALSE(voice.isPlaying());
    EXPECT_EQ(voice.time(), 0.0);
}

TEST_F(AudioVoiceTest, PauseKeepsThePositionStopRewinds) {
    voice.Play();
    Run(0.3);
    voice.Pause();
    EXPECT_FALSE(voice.isPlaying());
    EXPECT_TRUE(voice.isPaused());
    // Time spent paused is discarded, so the 0.2 s after UnPause leads to 0.5 and not 1.0.
    Run(0.5);
    EXPECT_NEAR(voice.time(), 0.3, 1e-9) << "a paused voice does not move";
    voice.UnPause();
    Run(0.2);
    EXPECT_NEAR(voice.time(), 0.5, 1e-9);

    voice.Pause();
    voice.Play(); // play on a paused voice goes on from where it was held
    EXPECT_NEAR(voice.time(), 0.5, 1e-9);
    EXPECT_TRUE(voice.isPlaying());

    // Stop gives up both the position and any paused state, so the UnPause below has nothing to
    // resume.
    voice.Stop();
    EXPECT_FALSE(voice.isPlaying());
    EXPECT_EQ(voice.time(), 0.0);
    voice.UnPause(); // nothing to resume
    EXPECT_FALSE(voice.isPlaying());
    voice.Pause(); // pausing a stopped voice is not a pause
    EXPECT_FALSE(voice.isPaused());
}

TEST_F(AudioVoiceTest, PlayWhilePlayingRestartsUnlessThePositionWasJustSet) {
    voice.Play();
    Run(0.5);
    // No position was set since the last Play, so this starts over from zero.
    voice.Play();
    EXPECT_EQ(voice.time(), 0.0);
    Run(0.2);
    // A position set after the last Play is kept by the next one, even though the voice is already
    // playing.
    voice.SetTime(0.7);
    voice.Play();
    EXPECT_DOUBLE_EQ(voice.time(), 0.7);
}

TEST_F(AudioVoiceTest, DelayedPlayStartsWhenTheDelayRunsOut) {
    voice.SetTime(0.1);
    voice.Play(0.25);
    EXPECT_TRUE(voice.isPlaying());
    EXPECT_TRUE(voice.isDelayed());
    // Uses 0.2 s of the 0.25 s delay, so the position has not moved.
    voice.Advance(0.2);
    EXPECT_DOUBLE_EQ(voice.time(), 0.1);
    // Pausing freezes the remaining 0.05 s of delay as well. If it ran on, the second below would
    // use it up.
    voice.Pause();
    Run(1.0);
    voice.UnPause();
    voice.Advance(0.1); // 0.05 s of delay left, then 0.05 s of play
    EXPECT_FALSE(voice.isDelayed());
    EXPECT_NEAR(voice.time(), 0.15, 1e-9);

    voice.Stop();
    // A negative delay counts as none.
    voice.Play(-2.0);
    EXPECT_FALSE(voice.isDelayed()) << "no delay is playing now";
}

TEST_F(AudioVoiceTest, PitchScalesHowFastThePositionMoves) {
    struct Case {
        float pitch;
        double after, expected;
        bool playing;
    };
    // At pitch 2, 0.5 s covers the whole clip, so that case ends rewound. Pitch 0 stands still yet
    // still counts as playing. Pitch 9 is lowered to 3, and 0.2 * 3 = 0.6.
    for (Case c : {Case{0.5f, 0.4, 0.2, true}, Case{2.0f, 0.4, 0.8, true}, Case{2.0f, 0.5, 0.0, false},
                   Case{0.0f, 0.4, 0.0, true}, Case{9.0f, 0.2, 0.6, true}}) {
        voice.Stop();
        voice.SetPitch(c.pitch);
        voice.Play();
        Run(c.after);
        EXPECT_NEAR(voice.time(), c.expected, 1e-9) << "pitch " << c.pitch;
        EXPECT_EQ(voice.isPlaying(), c.playing) << "pitch " << c.pitch;
    }
    // Reads the value left by the last case, which asked for 9.
    EXPECT_EQ(voice.pitch(), 3.0f) << "pitch is kept to 0..3";
}

TEST_F(AudioVoiceTest, ClipEndStopsAndRewindsUnlessLooping) {
    voice.Play();
    // Sixty additions of 1/60 need not sum to exactly 1 in double, but the end must still be found
    // on the sixtieth step and not one later.
    for (int i = 0; i < 59; ++i)
        voice.Advance(1.0 / 60);
    EXPECT_TRUE(voice.isPlaying());
    voice.Advance(1.0 / 60);
    EXPECT_FALSE(voice.isPlaying()) << "sixty frames of 1/60 s end a 1 s clip";
    EXPECT_EQ(voice.time(), 0.0);

    voice.SetLoop(true);
    voice.SetTime(0.9);
    voice.Play();
    // 0.9 + 0.25 passes the end by 0.15, and that excess is carried into the next loop instead of
    // being dropped.
    voice.Advance(0.25);
    EXPECT_TRUE(voice.isPlaying());
    EXPECT_NEAR(voice.time(), 0.15, 1e-9);
    // Two whole loops in one step return to the same position.
    voice.Advance(2.0);
    EXPECT_NEAR(voice.time(), 0.15, 1e-9) << "whole loops wrap";
}

TEST_F(AudioVoiceTest, ChangingTheClipStops) {
    voice.Play();
    Run(0.3);
    voice.SetClip(voice.clip());
    EXPECT_TRUE(voice.isPlaying()) << "the same clip changes nothing";
    // A different clip stops the voice and rewinds it, as the old position means nothing in the
    // new clip.
    voice.SetClip(Clip(2.0));
    EXPECT_FALSE(voice.isPlaying());
    EXPECT_EQ(voice.time(), 0.0);
    voice.SetClip(nullptr);
    voice.Play();
    EXPECT_FALSE(voice.isPlaying());
}

TEST_F(AudioVoiceTest, ListenerPauseHoldsVoicesThatDoNotIgnoreIt) {
    AudioVoice ignoring;
    ignoring.SetClip(Clip(1.0));
    ignoring.SetIgnoreListenerPause(true);
    voice.Play();
    ignoring.Play();
    Run(0.2);
    // Run advances only the fixture's voice, so the second one is stepped separately by the same
    // amount.
    ignoring.Advance(0.2);

    AudioListener::SetPaused(true);
    Run(0.5);
    for (int i = 0; i < 5; ++i)
        ignoring.Advance(0.1);
    EXPECT_NEAR(voice.time(), 0.2, 1e-9);
    EXPECT_TRUE(voice.isPlaying()) << "the listener's pause is not the voice's";
    // 0.2 s before the pause and 0.5 s during it.
    EXPECT_NEAR(ignoring.time(), 0.7, 1e-9);

    voice.Stop();
    voice.SetTime(0.3);
    voice.Play(0.1); // the delay does not run either while the listener is paused
    Run(0.5);
    EXPECT_TRUE(voice.isDelayed());
    EXPECT_DOUBLE_EQ(voice.time(), 0.3);

    AudioListener::SetPaused(false);
    // The first 0.1 s uses up the delay, and the other 0.2 s moves the position from 0.3 to 0.5.
    Run(0.3);
    EXPECT_NEAR(voice.time(), 0.5, 1e-9);
}

TEST_F(AudioVoiceTest, OneShotsOverlapAndEndOnTheirOwn) {
    auto shortClip = Clip(0.2);
    voice.PlayOneShot(shortClip, 0.5f);
    // The first one-shot is halfway through its 0.2 s when the second begins, so they end 0.1 s
    // apart.
    voice.Advance(0.1);
    voice.PlayOneShot(shortClip);
    EXPECT_EQ(voice.oneShotCount(), 2u);
    EXPECT_TRUE(voice.isPlaying()) << "one-shots count as playing";
    EXPECT_EQ(voice.time(), 0.0) << "one-shots leave the voice's own position alone";
    voice.Advance(0.1);
    EXPECT_EQ(voice.oneShotCount(), 1u);
    // Pausing holds one-shots too: the second keeps its last 0.1 s through the full second below
    // and finishes after UnPause.
    voice.Pause();
    EXPECT_FALSE(voice.isPlaying());
    Run(1.0);
    EXPECT_EQ(voice.oneShotCount(), 1u);
    voice.UnPause();
    voice.Advance(0.1);
    EXPECT_EQ(voice.oneShotCount(), 0u);
    EXPECT_FALSE(voice.isPlaying());

    // Requests beyond the limit do not raise the count, which stays at kMaxOneShots.
    for (std::size_t i = 0; i < AudioVoice::kMaxOneShots + 5; ++i)
        voice.PlayOneShot(shortClip);
    EXPECT_EQ(voice.oneShotCount(), AudioVoice::kMaxOneShots);
    // Stop drops running one-shots at once, whereas Pause keeps them.
    voice.Stop();
    EXPECT_EQ(voice.oneShotCount(), 0u);

    // Emptied first, so the warning found below must come from the null clip.
    engine::Log::ClearCapture();
    voice.PlayOneShot(nullptr);
    EXPECT_EQ(voice.oneShotCount(), 0u);
    EXPECT_TRUE(engine::Log::Contains("PlayOneShot", engine::LogLevel::Warning));
}
