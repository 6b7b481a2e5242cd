/*
 * Runs audio cues, a chain of cue buttons and an audio stopper frame by frame on the fixture's 60
 * Hz clock. The tests read the current frame as f0, start CueIn as a routine on host or send a
 * pointer press, then step to frames worked out from clip lengths and delays. Probes on the
 * switched objects record when each message came. Object appends its probe to the fixture's
 * objects list, so objects[i] there answers for cue.objects[i] as long as both are filled in the
 * same order.
 */
#include "AudioTestSupport.h"

#include "audio/AudioCue.h"
#include "audio/AudioCueButton.h"
#include "audio/AudioStopper.h"
#include "audio/HudHandle.h"
#include "engine/core/Messages.h"
#include "engine/ui/Image.h"

using namespace Test::Audio;
using Tovra::Framework::AudioCueButton;

namespace Test::Audio {

// Stands in for the HUD singleton: takes the delayed "Done" that the HUD handle hands it.
struct HUD : engine::Component {
    std::uint64_t doneAt = 0;
    void Done() { doneAt = engine::Time::frameCount(); }
    static void Register(engine::TypeBuilder<HUD>& t) {
        t.Base<engine::Component>();
        // The button test invokes Done by this name, so the two strings must match.
        t.Message("Done", &HUD::Done);
    }
};
TOVRA_REGISTER_TYPE(HUD, "Test.Audio.HUD");

} // namespace Test::Audio

namespace {

class CueTest : public AudioFixture {
protected:
    // An object the cue activates, with a probe answering its messages.
    CueObject Object(const std::string& name, EActivation activation) {
        auto* o = h.Create(name);
        objects.push_back(o->AddComponent<Probe>());
        CueObject c;
        c.gameObject = engine::Ref<engine::SceneObject>(o);
        c.activation = activation;
        c.message = "A";
        c.doneMessage = "Done";
        c.resetMessage = "B";
        c.initializationMessage = "C";
        // Asks for a reset after the done messages. AudioCue resets such an object, while the
        // AudioCue2 test expects the same setting to have no effect.
        c.resetWhenDone = true;
        return c;
    }
    std::vector<Probe*> objects;
};

} // namespace

// Three objects, 0.5 s apart, on a clip of 2 s: they switch at 0, 0.5 and 1 s, the done messages go
// out at 2 s and the cue resets; with 1 s between them the done messages go at 3 s.
TEST_F(CueTest, ObjectsSwitchInTurnAndDoneComesWhenTheClipHasEnded) {
    for (float delay : {0.5f, 1.0f}) {
        // Both passes share one fixture, so without this objects[0] would still be the first
        // pass's probe.
        objects.clear();
        AudioCue cue;
        cue.audioClip = Clip(2.0);
        cue.delayBetweenObjects = delay;
        // Braced initialisers are evaluated left to right, which keeps the probes in the order of
        // the cue's objects.
        cue.objects = {Object("O1", EActivation::Activate), Object("O2", EActivation::Activate),
                       Object("O3", EActivation::Deactivate)};
        // Puts each object in the state opposite to its activation: the two to be activated are
        // hidden, and O3, to be deactivated, stays shown.
        cue.Initialize();
        EXPECT_FALSE(cue.objects[0].gameObject->activeSelf());
        EXPECT_TRUE(cue.objects[2].gameObject->activeSelf());
        // Inactive objects get no messages: the initialization message reached only O3.
        EXPECT_EQ(objects[2]->Count("C"), 1);

        auto* audio = host->cachedAudio();
        const auto f0 = Frame();
        // The routine runs up to its first wait inside this call, so the sound and the first
        // object's switch are checked at f0 without stepping.
        auto run = host->StartRoutine(cue.CueIn(audio));
        EXPECT_TRUE(audio->isPlaying());
        EXPECT_FLOAT_EQ(audio->volume(), 1.0f);
        // Adding a half rounds to the nearest frame instead of cutting down: 0.5 s gives 30 frames
        // and 1 s gives 60.
        const int step = static_cast<int>(delay * 60 + 0.5f);
        EXPECT_TRUE(cue.objects[0].gameObject->activeSelf());
        EXPECT_EQ(objects[0]->FrameOf("A"), f0);
        StepTo(f0 + step);
        EXPECT_TRUE(cue.objects[1].gameObject->activeSelf());
        EXPECT_EQ(objects[1]->FrameOf("A"), f0 + step);
        StepTo(f0 + 2 * step);
        EXPECT_FALSE(cue.objects[2].gameObject->activeSelf());
        // Done waits for the later of the clip's end and one delay after the last object. With
        // steps of 30 that is max(120, 90) = 120 frames, with steps of 60 it is max(120, 180) =
        // 180.
        const std::uint64_t doneFrame = f0 + std::max(120, 3 * step);
        StepTo(doneFrame);
        EXPECT_EQ(objects[0]->FrameOf("Done"), doneFrame);
        EXPECT_EQ(objects[1]->FrameOf("Done"), doneFrame);
        EXPECT_TRUE(run.IsDone());
        // Reset: the reset message, then back to the initial state.
        EXPECT_EQ(objects[0]->FrameOf("B"), doneFrame);
        EXPECT_FALSE(cue.objects[0].gameObject->activeSelf());
        EXPECT_TRUE(cue.objects[2].gameObject->activeSelf());
    }
}

TEST_F(CueTest, AudioCue2DrawsItsClipFromTheSourceAndDoesNotReset) {
    AudioCue2 cue;
    cue.audioClip.audioClipSource = Source({1.0, 0.5});
    cue.audioClip.audioClipSource->volume = 0.25f;
    cue.audioClip.audioClipSource->pitch = 2.0f;
    cue.objects = {Object("O1", EActivation::Activate)};
    auto* audio = host->cachedAudio();
    const auto f0 = Frame();
    auto run = host->StartRoutine(cue.CueIn(audio));
    EXPECT_EQ(audio->clip(), cue.audioClip.audioClipSource->audioClips[0]);
    EXPECT_FLOAT_EQ(audio->volume(), 0.25f);
    EXPECT_FLOAT_EQ(audio->pitch(), 2.0f);
    // The wait is the first clip's full second, 60 frames; the pitch of 2 does not shorten it.
    StepTo(f0 + 60);
    EXPECT_TRUE(run.IsDone());
    EXPECT_EQ(objects[0]->FrameOf("Done"), f0 + 60);
    EXPECT_EQ(objects[0]->Count("B"), 0);
    EXPECT_TRUE(cue.objects[0].gameObject->activeSelf());
}

TEST_F(CueTest, ButtonChainPassesThePressAlongWhenEachClipHasEnded) {
    auto* hud = h.Create("HUD")->AddComponent<HUD>();
    Tovra::Framework::HudHandle::done = [hud](double seconds) {
        hud->Invoke("Done", seconds);
        return true;
    };
    auto make = [&](const std::string& name, double seconds) {
        auto* o = h.Create(name);
        o->AddComponent<engine::Image>();
        auto* b = o->AddComponent<AudioCueButton>();
        b->audioCue.audioClip = Clip(seconds, name);
        return b;
    };
    auto* first = make("First", 1.0);
    auto* second = make("Second", 0.5);
    first->next = engine::Ref<AudioCueButton>(second);
    first->notifyHUDWhenDone = true;
    // Switched off beforehand, so that only the hand-over from the first button can turn it on.
    second->gameObject()->GetComponent<engine::Image>()->raycastTarget = false;
    h.StepFrames(1);

    engine::PointerEventData press;
    const auto f0 = Frame();
    first->OnPointerDown(press);
    // A press makes the button's own image stop taking pointer hits.
    EXPECT_FALSE(first->gameObject()->GetComponent<engine::Image>()->raycastTarget);
    EXPECT_TRUE(first->cachedAudio()->isPlaying());
    // Checked one frame before the clip's end and again at the end, so a hand-over that comes
    // early fails too.
    StepTo(f0 + 59);
    EXPECT_FALSE(second->gameObject()->GetComponent<engine::Image>()->raycastTarget);
    StepTo(f0 + 60);
    EXPECT_TRUE(second->gameObject()->GetComponent<engine::Image>()->raycastTarget);
    EXPECT_EQ(hud->doneAt, f0 + 60);

    // Reset cancels the pending hand-over and the cue, and stops the sound.
    second->OnPointerDown(press);
    // Five frames into a clip of 30, so the sound has not run out by itself when Reset comes.
    h.StepFrames(5);
    engine::SendMessage(second->gameObject(), "Reset");
    EXPECT_FALSE(second->cachedAudio()->isPlaying());
    EXPECT_FALSE(second->IsInvoking("EnableNext"));
}

TEST_F(CueTest, ButtonWithoutAClipHandsOnAtOnceAndSaysItIsMisauthored) {
    auto* o = h.Create("Broken");
    o->AddComponent<engine::Image>();
    auto* b = o->AddComponent<AudioCueButton>();
    auto* n = h.Create("Next")->AddComponent<AudioCueButton>();
    b->next = engine::Ref<AudioCueButton>(n);
    engine::PointerEventData press;
    b->OnPointerDown(press);
    EXPECT_TRUE(
        engine::Log::Contains("AudioCueButton \"Broken\" has no audio clip", engine::LogLevel::Error));
    // The hand-over is queued even without a clip, so a button with no sound does not block the
    // chain.
    EXPECT_TRUE(b->IsInvoking("EnableNext"));
}

TEST_F(CueTest, AudioStopperStopsItsObjectsSource) {
    auto* o = h.Create("Speaker");
    auto* source = o->AddComponent<engine::AudioSource>();
    o->AddComponent<AudioStopper>();
    source->SetClip(Clip(1.0));
    source->Play();
    // Sent by name to the object, so the stopper has to find the source beside it.
    engine::SendMessage(o, "StopAudio");
    EXPECT_FALSE(source->isPlaying());
}
