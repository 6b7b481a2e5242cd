#include "AudioTestSupport.h"

#include "audio/EnhancedAudioClip.h"

using namespace Test::Audio;

namespace {

class CueInTest : public AudioFixture {
protected:
    engine::RoutineHandle Run(engine::Routine r) { return host->StartRoutine(std::move(r)); }
};

} // namespace

// Clip of 2 s played from 0.5 to 1.5, half a second's start pause, two start messages 0.25 s apart,
// a quarter second's end pause, two end messages 0.5 s apart. At 60 Hz, from the frame f0 of the
// start: playback at f0+30, the messages at f0+30 and f0+45, the pause at f0+90 (the span of 1 s
// counts from the playback start, the messages' delays included), end messages at f0+105 and
// f0+135, the end at f0+165.
TEST_F(CueInTest, PositionsPausesAndBothMessageListsLandOnTheirFrames) {
    EnhancedAudioClip clip;
    clip.audioClipSource = Source({2.0});
    clip.startTime = 0.5f;
    clip.endTime = 1.5f;
    clip.startPause = 0.5f;
    clip.endPause = 0.25f;
    clip.playbackStartMessages = {To("A"), To("B")};
    clip.playbackStartMessagesDelay = 0.25f;
    clip.playbackEndMessages = {To("C"), To("D")};
    clip.playbackEndMessagesDelay = 0.5f;
    auto* audio = host->cachedAudio();

    const auto f0 = Frame();
    auto run = Run(clip.CueIn(audio));
    ASSERT_TRUE(EnhancedAudioClip::current);
    EXPECT_TRUE(EnhancedAudioClip::current->IsSameClip(clip));
    EXPECT_EQ(clip.audioSource(), audio);

    StepTo(f0 + 29);
    EXPECT_FALSE(audio->isPlaying());
    EXPECT_FALSE(audio->clip());
    StepTo(f0 + 30);
    EXPECT_TRUE(audio->isPlaying());
    EXPECT_FLOAT_EQ(clip.internalTime(), 0.5f);
    EXPECT_FLOAT_EQ(clip.playbackStartTime(), 0.5f);
    EXPECT_FLOAT_EQ(clip.playbackEndTime(), 1.5f);
    StepTo(f0 + 89);
    EXPECT_TRUE(audio->isPlaying());
    StepTo(f0 + 90);
    EXPECT_FALSE(audio->isPlaying());
    EXPECT_NEAR(audio->time(), 1.5, 1e-9); // paused, not stopped: the position stays
    StepTo(f0 + 164);
    EXPECT_FALSE(run.IsDone());
    StepTo(f0 + 165);
    EXPECT_TRUE(run.IsDone());

    EXPECT_EQ(probe->FrameOf("A"), f0 + 30);
    EXPECT_EQ(probe->FrameOf("B"), f0 + 45);
    EXPECT_EQ(probe->FrameOf("C"), f0 + 105);
    EXPECT_EQ(probe->FrameOf("D"), f0 + 135);
    ASSERT_TRUE(EnhancedAudioClip::currentVoiceOver);
    EXPECT_TRUE(EnhancedAudioClip::currentVoiceOver->IsSameClip(clip));
}

// Three start messages 1 s apart on a span of 2.5 s: they go out at 0, 1 and 2 s after the start,
// the wait left over (-0.5 s) is skipped, and the audio pauses at 3 s.
TEST_F(CueInTest, StartMessageDelaysLongerThanTheSpanDecideThePause) {
    EnhancedAudioClip clip;
    clip.audioClipSource = Source({4.0});
    clip.endTime = 2.5f;
    clip.playbackStartMessages = {To("A"), To("B"), To("C")};
    clip.playbackStartMessagesDelay = 1;
    auto* audio = host->cachedAudio();
    const auto f0 = Frame();
    auto run = Run(clip.CueIn(audio));
    StepTo(f0 + 1 + 180 - 1);
    EXPECT_TRUE(audio->isPlaying());
    StepTo(f0 + 1 + 180);
    EXPECT_FALSE(audio->isPlaying());
    EXPECT_EQ(probe->FrameOf("A"), f0 + 1);
    EXPECT_EQ(probe->FrameOf("B"), f0 + 61);
    EXPECT_EQ(probe->FrameOf("C"), f0 + 121);
    StepTo(f0 + 1 + 180 + 1); // the end pause of 0 s still takes a frame
    EXPECT_TRUE(run.IsDone());
}

TEST_F(CueInTest, StartAndEndPositionsAreClampedOrTakenAsTheClipsLength) {
    struct Case {
        float start, end;
        double heardFrom;    // the source's position at playback
        float playbackStart; // what the routine used
        float playbackEnd;
    };
    for (Case c : {Case{-1.0f, 0.0f, 0.0, 0.0f, 1.0f}, Case{0.25f, -3.0f, 0.25, 0.25f, 1.0f},
                   Case{5.0f, 0.0f, 1.0, 5.0f, 1.0f}}) {
        EnhancedAudioClip clip;
        clip.audioClipSource = Source({1.0});
        clip.startTime = c.start;
        clip.endTime = c.end;
        auto* audio = host->cachedAudio();
        auto run = Run(clip.CueIn(audio));
        h.StepFrames(1);
        EXPECT_NEAR(clip.internalTime(), c.heardFrom, 1e-6) << c.start;
        EXPECT_FLOAT_EQ(clip.playbackStartTime(), c.playbackStart) << c.start;
        EXPECT_FLOAT_EQ(clip.playbackEndTime(), c.playbackEnd) << c.start;
        const double span = c.playbackEnd - c.playbackStart;
        h.StepSeconds(span > 0 ? span : 0);
        h.StepFrames(2);
        EXPECT_TRUE(run.IsDone()) << c.start;
    }
}

TEST_F(CueInTest, WithoutAClipTheCueIsSilentButItsPausesAndMessagesRun) {
    for (bool emptySource : {false, true}) {
        probe->got.clear();
        engine::Log::ClearCapture();
        EnhancedAudioClip clip;
        if (emptySource) clip.audioClipSource = Source({});
        clip.endPause = 0.5f;
        clip.playbackStartMessages = {To("A")};
        clip.playbackEndMessages = {To("Done")};
        auto* audio = host->cachedAudio();
        audio->SetClip(Clip(1.0));
        const auto f0 = Frame();
        auto run = Run(clip.CueIn(audio));
        StepTo(f0 + 1 + 30);
        EXPECT_FALSE(audio->clip()); // cleared
        EXPECT_FLOAT_EQ(clip.playbackEndTime(), 0.0f);
        EXPECT_EQ(probe->FrameOf("A"), f0 + 1);
        EXPECT_EQ(probe->FrameOf("Done"), f0 + 31);
        EXPECT_TRUE(run.IsDone());
        EXPECT_EQ(
            engine::Log::Contains("AudioClipSource \"TestSource\" has no audio clips; the cue is silent",
                                  engine::LogLevel::Warning),
            emptySource);
    }
}

TEST_F(CueInTest, WithoutAutoAdvanceTheRoutineWaitsForAdvanceMadeAfterItBegan) {
    EnhancedAudioClip clip;
    clip.audioClipSource = Source({0.5});
    clip.autoAdvance = false;
    clip.playbackEndMessages = {To("Done")};
    clip.Advance(); // before the cue-in: does not count
    auto run = Run(clip.CueIn(host->cachedAudio()));
    h.StepSeconds(2);
    EXPECT_EQ(probe->Count("Done"), 1);
    EXPECT_FALSE(run.IsDone());
    auto& shared = *EnhancedAudioClip::current; // a copy of the same clip reaches the routine
    shared.Advance();
    h.StepFrames(1);
    EXPECT_TRUE(run.IsDone());

    // An Advance during the playback lets it end right after its end messages.
    auto again = Run(clip.CueIn(host->cachedAudio()));
    h.StepFrames(10);
    clip.Advance();
    const auto f = Frame();
    h.StepUntil([&] { return again.IsDone(); });
    EXPECT_EQ(probe->FrameOf("Done", 1), Frame());
    EXPECT_GT(Frame(), f);
}

TEST_F(CueInTest, DisabledClipDoesNothingAndLeavesCurrentAlone) {
    EnhancedAudioClip other;
    Run(other.CueIn(host->cachedAudio()));
    EnhancedAudioClip clip;
    clip.enabled = false;
    clip.audioClipSource = Source({1.0});
    clip.playbackStartMessages = {To("A")};
    auto run = Run(clip.CueIn(host->cachedAudio()));
    EXPECT_TRUE(run.IsDone());
    h.StepFrames(5);
    EXPECT_EQ(probe->Count("A"), 0);
    EXPECT_FALSE(host->cachedAudio()->isPlaying());
    EXPECT_TRUE(EnhancedAudioClip::current->IsSameClip(other));
}

TEST_F(CueInTest, NoTimeScaleRunsOnRealTimeThroughTheListenersPause) {
    EnhancedAudioClip clip;
    clip.audioClipSource = Source({1.0}, false);
    clip.startPause = 0.5f;
    clip.playbackEndMessages = {To("Done")};
    EnhancedAudioClip::currentVoiceOver.reset();
    engine::Time::SetTimeScale(0);
    engine::AudioListener::SetPaused(true);
    auto* audio = host->cachedAudio();
    const auto f0 = Frame();
    auto run = Run(clip.CueInNoTimeScale(audio));
    StepTo(f0 + 30 + 29); // playback from f0+30: thirty frames of sound so far
    EXPECT_TRUE(audio->ignoreListenerPause());
    EXPECT_NEAR(audio->time(), 0.5, 1e-9); // heard while the listener is paused
    StepTo(f0 + 30 + 60 + 1);
    EXPECT_EQ(probe->FrameOf("Done"), f0 + 91);
    EXPECT_TRUE(run.IsDone());
    EXPECT_FALSE(EnhancedAudioClip::currentVoiceOver); // not a voice-over source

    // The scaled cue-in stands still while time is frozen.
    EnhancedAudioClip frozen;
    frozen.startPause = 0.1f;
    auto held = Run(frozen.CueIn(audio));
    h.StepSeconds(1);
    EXPECT_FALSE(held.IsDone());
}

TEST_F(CueInTest, RepeatPlaysTheStretchAgainWithoutPausesOrMessages) {
    EnhancedAudioClip clip;
    clip.audioClipSource = Source({1.0});
    clip.startTime = 0.5f;
    clip.startPause = 3;
    clip.playbackStartMessages = {To("A")};
    auto* audio = host->cachedAudio();
    const auto f0 = Frame();
    auto run = Run(clip.Repeat(audio));
    EXPECT_TRUE(audio->isPlaying());
    EXPECT_DOUBLE_EQ(audio->time(), 0.5);
    StepTo(f0 + 30);
    EXPECT_TRUE(run.IsDone());
    EXPECT_FALSE(audio->isPlaying());
    EXPECT_EQ(probe->Count("A"), 0);
}

TEST_F(CueInTest, CopyHasTheSettingsAndItsOwnRunTimeState) {
    EnhancedAudioClip clip;
    clip.audioClipSource = Source({1.0});
    clip.startTime = 0.25f;
    clip.autoAdvance = false;
    clip.playbackEndMessages = {To("Done")};
    auto run = Run(clip.CueIn(host->cachedAudio()));
    h.StepFrames(1);
    EnhancedAudioClip copy = EnhancedAudioClip::Copy(clip);
    EXPECT_FALSE(copy.IsSameClip(clip));
    EXPECT_EQ(copy.audioClipSource, clip.audioClipSource);
    EXPECT_FLOAT_EQ(copy.startTime, 0.25f);
    ASSERT_EQ(copy.playbackEndMessages.size(), 1u);
    EXPECT_EQ(copy.playbackEndMessages[0].message, "Done");
    EXPECT_FLOAT_EQ(copy.internalTime(), 0.0f);
    EXPECT_EQ(copy.audioSource(), nullptr);
    h.StepSeconds(1);
    copy.Advance(); // the copy's Advance is its own
    h.StepFrames(2);
    EXPECT_FALSE(run.IsDone());
    clip.Advance();
    h.StepFrames(1);
    EXPECT_TRUE(run.IsDone());
}

TEST_F(CueInTest, ResetPutsTheMessagesTargetsInTheirOppositeState) {
    auto* shown = h.Create("Shown");
    auto* hidden = h.Create("Hidden");
    EnhancedAudioClip clip;
    Message show;
    show.target = engine::Ref<engine::SceneObject>(shown);
    show.activation = EActivation::Activate;
    Message hide;
    hide.target = engine::Ref<engine::SceneObject>(hidden);
    hide.activation = EActivation::Deactivate;
    hidden->SetActive(false);
    clip.playbackStartMessages = {show};
    clip.playbackEndMessages = {hide};
    clip.Reset();
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_TRUE(hidden->activeSelf());
}
