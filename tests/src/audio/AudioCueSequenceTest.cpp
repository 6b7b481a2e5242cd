#include "AudioTestSupport.h"

#include "audio/AudioCueSequence.h"
#include "audio/ButtonEffectAudioCueSequence.h"
#include "audio/PlayAudioCueSequenceOnceWithKey.h"
#include "engine/core/Messages.h"
#include "engine/ui/Slider.h"

#include <cmath>
#include <set>

using namespace Test::Audio;

namespace {

class SequenceTest : public AudioFixture {
protected:
    // A narration clip of the given length whose start and end send messages to the probe.
    EnhancedAudioClip Narration(double seconds, const char* atStart, const char* atEnd) {
        EnhancedAudioClip c;
        c.audioClipSource = Source({seconds});
        if (atStart) c.playbackStartMessages = {To(atStart)};
        if (atEnd) c.playbackEndMessages = {To(atEnd)};
        return c;
    }
    // A shown object the clip's start message activates, so InitializeSequence hides it.
    engine::SceneObject* Shows(EnhancedAudioClip& clip, const std::string& name) {
        auto* o = h.Create(name);
        Message m;
        m.target = engine::Ref<engine::SceneObject>(o);
        m.activation = EActivation::Activate;
        clip.playbackStartMessages.push_back(m);
        return o;
    }
    template <class T = AudioCueSequence>
    T* Sequence(std::vector<EnhancedAudioClip> clips, bool active = true) {
        auto* o = h.Create("Narrator");
        o->SetActive(active);
        auto* s = o->AddComponent<T>();
        s->audioClips = std::move(clips);
        return s;
    }
};

} // namespace

// Clips of 0.5, 1 and 0.25 s. The sequence starts on its first frame (f0); each clip's cue-in waits
// its start pause of 0 s (one frame), plays, pauses, waits its end pause of 0 s (one frame) and sends
// its end message; the next clip's cue-in begins in that same frame, and the last clip's end
// message is the narration's "Done".
TEST_F(SequenceTest, ThreeClipsPlayOneAfterAnotherWithoutALostFrameAndEndWithDone) {
    auto* seq =
        Sequence({Narration(0.5, "A", nullptr), Narration(1.0, "B", nullptr), Narration(0.25, "C", "Done")});
    auto* audio = seq->cachedAudio();
    h.StepFrames(1); // first frame: Start plays it
    const auto f0 = Frame();
    std::vector<std::pair<std::uint64_t, std::string>> heard;
    while (Frame() < f0 + 200) {
        h.StepFrames(1);
        if (audio->isPlaying() && (heard.empty() || heard.back().second != audio->clip()->name ||
                                   heard.back().first + 1 != Frame()))
            heard.emplace_back(Frame(), audio->clip()->name);
        else if (audio->isPlaying())
            heard.back().first = Frame();
    }
    // Clip 1 starts at f0+1 and runs out at the end of its 30th frame (f0+30; the cue-in pauses it at
    // f0+31); its end pause takes f0+32, where clip 2's cue-in begins; clip 2 starts at f0+33, and
    // so on.
    EXPECT_EQ(probe->FrameOf("A"), f0 + 1);
    EXPECT_EQ(probe->FrameOf("B"), f0 + 33);
    EXPECT_EQ(probe->FrameOf("C"), f0 + 95);
    EXPECT_EQ(probe->FrameOf("Done"), f0 + 95 + 15 + 1);
    EXPECT_EQ(probe->Count("Done"), 1);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].first, f0 + 29); // last frame seen playing
    EXPECT_EQ(heard[1].first, f0 + 91);
    EXPECT_EQ(heard[2].first, f0 + 108);
    EXPECT_FALSE(seq->IsRoutineRunning("PlaySequence"));
}

TEST_F(SequenceTest, DisabledClipsAreSkippedAndNotReset) {
    auto first = Narration(0.25, "A", nullptr);
    auto second = Narration(0.25, "B", nullptr);
    auto third = Narration(0.25, "C", nullptr);
    second.enabled = false;
    auto* a = Shows(first, "ShownByA");
    auto* b = Shows(second, "ShownByB");
    auto* c = Shows(third, "ShownByC");
    Sequence({first, second, third});
    h.StepFrames(1);
    EXPECT_FALSE(a->activeSelf()); // initialised: hidden until their clip starts
    EXPECT_FALSE(c->activeSelf());
    EXPECT_TRUE(b->activeSelf());
    h.StepSeconds(2);
    EXPECT_EQ(probe->Count("A"), 1);
    EXPECT_EQ(probe->Count("B"), 0);
    EXPECT_EQ(probe->Count("C"), 1);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_TRUE(c->activeSelf());
}

TEST_F(SequenceTest, AClipThatWaitsForAdvanceHoldsTheSequenceUntilAdvance) {
    auto held = Narration(0.25, nullptr, "A");
    held.autoAdvance = false;
    auto* seq = Sequence({held, Narration(0.25, "B", nullptr)}, false);
    seq->Advance(); // before any clip: nothing
    seq->gameObject()->SetActive(true);
    h.StepSeconds(3);
    EXPECT_EQ(probe->Count("A"), 1);
    EXPECT_EQ(probe->Count("B"), 0);
    seq->Advance();
    h.StepFrames(2);
    EXPECT_EQ(probe->Count("B"), 1);
}

TEST_F(SequenceTest, StopDuringTheStartPauseSilencesEverything) {
    auto clip = Narration(1.0, "A", "B");
    clip.startPause = 0.5f;
    auto* seq = Sequence({clip});
    h.StepFrames(10);
    seq->Stop();
    h.StepSeconds(3);
    EXPECT_TRUE(probe->got.empty());
    EXPECT_FALSE(seq->cachedAudio()->isPlaying());
    EXPECT_FALSE(seq->cachedAudio()->clip());
}

TEST_F(SequenceTest, DeactivatingTheObjectEndsTheSequenceWithoutEndMessages) {
    auto* seq = Sequence({Narration(1.0, "A", "B")});
    h.StepFrames(10);
    EXPECT_TRUE(seq->cachedAudio()->isPlaying());
    seq->gameObject()->SetActive(false);
    h.StepSeconds(2);
    EXPECT_EQ(probe->Count("A"), 1);
    EXPECT_EQ(probe->Count("B"), 0);
    EXPECT_FALSE(seq->cachedAudio()->isPlaying());
}

TEST_F(SequenceTest, TwoPlaysRunSideBySideThroughOneSource) {
    auto* seq = Sequence({Narration(0.5, "A", "B")}, false);
    seq->gameObject()->SetActive(true);
    seq->Play(); // a second run beside the one Start makes
    h.StepSeconds(2);
    EXPECT_EQ(probe->Count("A"), 2);
    EXPECT_EQ(probe->Count("B"), 2);
}

// The hook the media subsystem binds: a bound webcam photo that is not running yet holds the
// narration; it starts the frame the picture runs.
TEST_F(SequenceTest, BoundWebCamHookHoldsTheNarrationUntilThePictureRuns) {
    bool running = false;
    engine::SceneObject* askedFor = nullptr;
    AudioCueSequence::findWebCamPhoto = [&](engine::SceneObject* o) {
        askedFor = o;
        return AudioCueSequence::WebCamReadyTest([&] { return running; });
    };
    auto* seq = Sequence({Narration(0.25, "A", nullptr)});
    h.StepSeconds(1);
    EXPECT_EQ(askedFor, seq->gameObject());
    EXPECT_EQ(probe->Count("A"), 0);
    running = true;
    h.StepFrames(1);
    const auto ready = Frame();
    h.StepFrames(2);
    EXPECT_EQ(probe->FrameOf("A"), ready + 1);
}

TEST_F(SequenceTest, OnceWithKeyPlaysWhileTheKeyIsThereAndRemovesIt) {
    std::set<std::string> keys = {"Leccion1.Intro"};
    PlayAudioCueSequenceOnceWithKey::userDataContainsKey = [&](const std::string& k) {
        return keys.count(k) > 0;
    };
    PlayAudioCueSequenceOnceWithKey::userDataRemoveKey = [&](const std::string& k) { keys.erase(k); };
    for (int run = 0; run < 2; ++run) {
        auto clip = Narration(0.25, "A", nullptr);
        auto* shown = Shows(clip, "Shown");
        auto* seq = Sequence<PlayAudioCueSequenceOnceWithKey>({clip}, false);
        seq->oneTimeKey = "Leccion1.Intro";
        seq->gameObject()->SetActive(true);
        h.StepSeconds(1);
        EXPECT_EQ(probe->Count("A"), 1) << run; // only the first instance plays
        EXPECT_TRUE(keys.empty());
        EXPECT_TRUE(shown->activeSelf()) << run; // the second was not even initialised
    }
}

TEST_F(SequenceTest, ButtonSequencePlaysOnPressOnlyWhenItsControlIsInteractable) {
    engine::PointerEventData press;
    auto clip = Narration(0.25, "A", nullptr);
    auto* shown = Shows(clip, "Shown");
    auto* seq = Sequence<Tovra::Framework::ButtonEffectAudioCueSequence>({clip}, false);
    seq->gameObject()->SetActive(true);
    h.StepSeconds(1);
    EXPECT_FALSE(shown->activeSelf()); // initialised on its first frame, not played
    seq->OnPointerDown(press);         // no selectable control: nothing
    h.StepSeconds(1);
    EXPECT_EQ(probe->Count("A"), 0);

    auto* control = seq->gameObject()->AddComponent<engine::Slider>();
    control->interactable = false;
    seq->OnPointerDown(press);
    h.StepSeconds(1);
    EXPECT_EQ(probe->Count("A"), 0);
    control->interactable = true;
    seq->OnPointerDown(press);
    h.StepSeconds(1);
    EXPECT_EQ(probe->Count("A"), 1);
}

// As a lesson screen authors it: a sequence of two content narrations, the second ending in "Done"
// to the screen object, and a clip-source asset shared by both.
TEST_F(SequenceTest, SceneAuthoredSequencePlaysContentNarrationsAndSendsDone) {
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
        {"id": "screen", "name": "Screen", "components": [{"type": "Test.Audio.Probe"}]},
        {"name": "Narrator", "components": [{"type": "AudioCueSequence", "settings": {"audioClips": [
            {"audioClipSource": {"asset": "resources/Narracion_MuyBien.json"},
             "playbackStartMessages": [{"target": {"object": "screen"}, "activation": 2, "message": "A"}]},
            {"audioClipSource": {"asset": "resources/Narracion_MuyBien.json"}, "endPause": 0.5,
             "playbackEndMessages": [{"target": {"object": "screen"}, "activation": 2, "message": "Done"}]}
        ]}}]}]})"));
    auto* screen = h.Find("Screen")->GetComponent<Probe>();
    auto* seq = h.Find("Narrator")->GetComponent<AudioCueSequence>();
    ASSERT_TRUE(screen && seq);
    ASSERT_EQ(seq->audioClips.size(), 2u);
    EXPECT_EQ(seq->audioClips[0].audioClipSource, seq->audioClips[1].audioClipSource);
    h.StepFrames(1); // first frame
    const auto f0 = Frame();
    ASSERT_TRUE(h.StepUntil([&] { return screen->Count("Done") > 0; }, 5));
    // Each clip: a frame of start pause, its length rounded up to whole frames, a frame of end
    // pause (the second's half second is 30 frames).
    const auto clipFrames = static_cast<std::uint64_t>(std::ceil(0.939184 * 60));
    EXPECT_EQ(screen->FrameOf("A"), f0 + 1);
    EXPECT_EQ(screen->FrameOf("Done"), f0 + (1 + clipFrames + 1) + (1 + clipFrames + 30));
    EXPECT_EQ(seq->cachedAudio()->clip()->name, "muy_bien");
}

// A start message that hides the narrator itself (its own scene content can do that) ends the
// sequence mid-send: the messages after it and the end messages never go, the sound stops.
TEST_F(SequenceTest, AStartMessageThatDeactivatesTheNarratorEndsItCleanly) {
    auto clip = Narration(1.0, nullptr, "Done");
    auto* seq = Sequence({clip, Narration(0.5, "B", nullptr)}, false);
    Message hideSelf;
    hideSelf.target = engine::Ref<engine::SceneObject>(seq->gameObject());
    hideSelf.activation = EActivation::Deactivate;
    seq->audioClips[0].playbackStartMessages = {hideSelf, To("A")};
    seq->audioClips[0].playbackStartMessagesDelay = 0.1f;
    seq->gameObject()->SetActive(true);
    h.StepSeconds(3);
    EXPECT_FALSE(seq->gameObject()->activeSelf());
    EXPECT_FALSE(seq->cachedAudio()->isPlaying());
    EXPECT_EQ(probe->Count("A"), 0);
    EXPECT_EQ(probe->Count("Done"), 0);
    EXPECT_EQ(probe->Count("B"), 0);
}

// "Play" from scene content reaches the sequence, not the audio source beside it (which would resume
// its last clip at once, in the frame of the message).
TEST_F(SequenceTest, NamedPlayStartsTheSequenceAndNotTheSourceBesideIt) {
    auto* seq = Sequence({Narration(0.25, "A", nullptr)});
    h.StepSeconds(1);
    ASSERT_EQ(probe->Count("A"), 1);
    ASSERT_TRUE(seq->cachedAudio()->clip());
    engine::SendMessage(seq->gameObject(), "Play");
    EXPECT_FALSE(seq->cachedAudio()->isPlaying());
    h.StepFrames(1); // the clip's start pause of 0 s
    EXPECT_TRUE(seq->cachedAudio()->isPlaying());
    EXPECT_EQ(probe->Count("A"), 2);
}
