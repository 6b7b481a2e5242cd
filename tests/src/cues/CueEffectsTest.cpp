/*
 * Runs the cue effects (fades, moves, scaling, centring, random choice, typed text, sounds and
 * narration) on a stepped clock and checks what they show at given frames. A test builds an
 * inactive object, fills in the effect's fields, activates it, then cues it by message or direct
 * call. Recorder objects stand at the receiving end and log frame numbers, so the timing of a
 * message can be compared with the frame of the cue. The fixture owns the harness that creates
 * objects and moves time on, and the typing tests extend it with a label and a looping sound.
 */
#include "cues/CueEffects.h"
#include "cues/AnimManager.h"
#include "messages/MessageManager.h"

#include "audio/AudioClipSource.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Messages.h"
#include "engine/core/Resources.h"
#include "engine/testing/Harness.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "localization/Localization.h"

#include <gtest/gtest.h>

#include <set>

namespace Test::CueEffects {

// Records the frames in which its object was cued, in or out, or pinged.
struct Recorder : engine::Component {
    // One entry per call: the size tells how often a message came, the entries in which frame.
    std::vector<std::uint64_t> ins, outs, pings;
    void CueIn() { ins.push_back(engine::Time::frameCount()); }
    void CueOut() { outs.push_back(engine::Time::frameCount()); }
    void Ping() { pings.push_back(engine::Time::frameCount()); }
    // Ties the message names to the methods; a message sent by name finds its handler through this
    // table, so the strings must match those the tests and effects send.
    static void Register(engine::TypeBuilder<Recorder>& t) {
        t.Base<engine::Component>();
        t.Message("CueIn", &Recorder::CueIn);
        t.Message("CueOut", &Recorder::CueOut);
        t.Message("Ping", &Recorder::Ping);
    }
};
TOVRA_REGISTER_TYPE(Recorder, "Test.CueEffects.Recorder");

} // namespace Test::CueEffects

using engine::Vector2;
using engine::Vector3;
using Test::CueEffects::Recorder;

namespace {

struct CueEffects : ::testing::Test {
    void SetUp() override { h.StepFrames(1); }
    // An object whose components are set up before it wakes.
    template <class T>
    T* Make(const std::string& name, engine::SceneObject** out = nullptr) {
        // The object sleeps while it is built, so the effect meets its finished fields and sibling
        // components when it wakes. The caller has to activate it, and needs the out pointer to do
        // so or to add further components.
        auto* o = h.Create(name);
        o->SetActive(false);
        o->EnsureRectTransform();
        if (out) *out = o;
        return o->AddComponent<T>();
    }
    // Unlike Make, this gives an object that is awake by default; pass false where a test has to
    // see that an effect activates it.
    Recorder* Listener(const std::string& name, bool active = true) {
        auto* o = h.Create(name);
        o->SetActive(active);
        return o->AddComponent<Recorder>();
    }
    // With activation None the message is a plain call of Ping, so a test sees its timing without
    // any change to the recorder's active state.
    static Message PingTo(Recorder* r) {
        Message m;
        m.target = r->gameObject();
        m.activation = EActivation::None;
        m.message = "Ping";
        return m;
    }
    std::uint64_t Frame() const { return engine::Time::frameCount(); }
    engine::testing::Harness h;
};

} // namespace

// No duration is set here, so the default of 0.5 s applies: 30 frames at 60 a second. The start
// and end messages go to one probe, which makes the order of its pings the order of the phases.
TEST_F(CueEffects, FadeRunsFromStartToEndAndSendsItsEndMessagesAfterTheDuration) {
    engine::SceneObject* o = nullptr;
    auto* fade = Make<CueEffectFade>("Picture", &o);
    auto* group = o->AddComponent<engine::CanvasGroup>();
    auto* probe = Listener("Probe");
    fade->playbackStartMessages = {PingTo(probe)};
    fade->playbackEndMessages = {PingTo(probe)};
    o->SetActive(true);
    ASSERT_EQ(fade->targetCanvasGroup.get(), group); // its own group when not set

    // The handler runs inside this call: alpha is already 0 and the start message delivered before
    // another frame is stepped.
    engine::SendMessage(o, "CueIn");
    const auto cueFrame = Frame();
    EXPECT_FLOAT_EQ(group->alpha, 0);
    ASSERT_EQ(probe->pings.size(), 1u); // the start message, in the frame of the cue
    EXPECT_EQ(probe->pings[0], cueFrame);
    h.StepSeconds(0.25);
    // Fifteen of 30 frames give 0.5; the tolerance is a little more than one frame's share of
    // 1/30.
    EXPECT_NEAR(group->alpha, 0.5f, 0.04f);
    h.StepSeconds(0.25);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    ASSERT_EQ(probe->pings.size(), 2u);
    EXPECT_EQ(probe->pings[1], cueFrame + 30); // 0.5 s at 60 frames a second

    // The exit begins at full alpha in the same call and takes 0.5 s as well.
    engine::SendMessage(o, "CueOut");
    EXPECT_FLOAT_EQ(group->alpha, 1);
    h.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(group->alpha, 0);
}

// With no duration the final alpha is set within the cue itself, while the end messages still wait
// for the next frame. The delay then lies between one message and the next: frame 1 for the first,
// and 6 frames (0.1 s) later, frame 7, for the second.
TEST_F(CueEffects, FadeOfNoLengthSendsItsEndMessagesOneFrameLater) {
    engine::SceneObject* o = nullptr;
    auto* fade = Make<CueEffectFade>("Picture", &o);
    auto* group = o->AddComponent<engine::CanvasGroup>();
    auto* probe = Listener("Probe");
    fade->cueInDuraion = 0;
    fade->playbackEndMessages = {PingTo(probe), PingTo(probe)};
    fade->playbackEndMessagesDelay = 0.1f;
    o->SetActive(true);
    fade->CueIn();
    const auto cueFrame = Frame();
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_TRUE(probe->pings.empty());
    // Twelve frames, enough to cover the second ping at frame 7.
    h.StepSeconds(0.2);
    ASSERT_EQ(probe->pings.size(), 2u);
    EXPECT_EQ(probe->pings[0], cueFrame + 1);
    EXPECT_EQ(probe->pings[1], cueFrame + 7); // 0.1 s after the first
}

// A cue out does not stop a running entrance. Both routines write the same alpha until each
// reaches its own end, so the value seen depends on which one writes last in a frame.
TEST_F(CueEffects, FadeOutDuringAFadeInRunsBesideItUntilEachEnds) {
    engine::SceneObject* o = nullptr;
    Make<CueEffectFade>("Picture", &o);
    auto* group = o->AddComponent<engine::CanvasGroup>();
    o->SetActive(true);
    engine::SendMessage(o, "CueIn");
    h.StepSeconds(0.25);
    // The entrance stands near 0.5 here, yet alpha jumps to 1, because the exit starts from its
    // own start value and not from the current one.
    engine::SendMessage(o, "CueOut");
    EXPECT_FLOAT_EQ(group->alpha, 1);
    h.StepSeconds(0.25);
    // Both write every frame, the later one last; the entrance's end is overwritten at once.
    EXPECT_NEAR(group->alpha, 0.5f, 0.05f);
    // The exit is now 0.35 s into its 0.5 s, which leaves 0.15 / 0.5 = 0.3.
    h.StepSeconds(0.1);
    EXPECT_NEAR(group->alpha, 0.3f, 0.05f);
    h.StepSeconds(0.2);
    EXPECT_FLOAT_EQ(group->alpha, 0);
}

TEST_F(CueEffects, FadeHoldsStillWhileTheTimeScaleIsZero) {
    engine::SceneObject* o = nullptr;
    Make<CueEffectFade>("Picture", &o);
    auto* group = o->AddComponent<engine::CanvasGroup>();
    o->SetActive(true);
    engine::SendMessage(o, "CueIn");
    h.StepSeconds(0.1);
    float before = group->alpha;
    // The second stepped below is twice the fade's length, so a fade running on unscaled time
    // would have finished.
    engine::Time::SetTimeScale(0);
    h.StepSeconds(1);
    EXPECT_FLOAT_EQ(group->alpha, before);
    // Back at normal speed, the 0.1 s already run and the 0.5 s below together exceed the
    // duration.
    engine::Time::SetTimeScale(1);
    h.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(group->alpha, 1);
}

// The entrance takes 1 s and the exit 0.25 s, so the frame of the end message shows which of the
// two durations it waits for.
TEST_F(CueEffects, TransformAnimatesThePoseBothWaysAndTimesEndMessagesByTheEntrance) {
    engine::SceneObject* o = nullptr;
    auto* fx = Make<CueEffectTransform>("Picture", &o);
    auto* probe = Listener("Probe");
    fx->cueInDuraion = 1;
    fx->cueOutDuration = 0.25f;
    // Linear makes the half-way pose easy to work out: x goes from -300 to 100, so it is -100
    // after 0.5 s.
    fx->inInterpolationType = EInterpolationType::Linear;
    fx->startPosition = {-300, 0, 0};
    fx->endPosition = {100, 50, 0};
    fx->startRotation = {0, 0, 0};
    fx->endRotation = {0, 0, 90};
    fx->startScale = {0.5f, 0.5f, 1};
    fx->endScale = {1, 1, 1};
    fx->playbackEndMessages = {PingTo(probe)};
    o->SetActive(true);

    engine::SendMessage(o, "CueIn");
    EXPECT_EQ(o->rectTransform()->anchoredPosition, (Vector2{-300, 0}));
    EXPECT_EQ(o->transform().localScale, (Vector3{0.5f, 0.5f, 1}));
    h.StepSeconds(0.5);
    // One frame moves x by 400 / 60, about 6.7, so the tolerance of 8 allows for a single frame's
    // difference.
    EXPECT_NEAR(o->rectTransform()->anchoredPosition.x, -100, 8);
    h.StepSeconds(0.5);
    h.StepFrames(1); // the end lands once the summed frame times reach the duration
    EXPECT_EQ(o->rectTransform()->anchoredPosition, (Vector2{100, 50}));
    EXPECT_NEAR(o->transform().localEulerAngles().z, 90, 0.01f);
    EXPECT_EQ(o->transform().localScale, (Vector3{1, 1, 1}));
    EXPECT_EQ(probe->pings.size(), 1u);

    engine::SendMessage(o, "CueOut");
    const auto outFrame = Frame();
    EXPECT_EQ(o->rectTransform()->anchoredPosition, (Vector2{100, 50}));
    // Sixteen frames with the extra one below: enough for the 15-frame exit, well short of the 60
    // frames the end message waits.
    h.StepSeconds(0.25);
    h.StepFrames(1);
    EXPECT_EQ(o->rectTransform()->anchoredPosition, (Vector2{-300, 0}));
    EXPECT_EQ(o->transform().localScale, (Vector3{0.5f, 0.5f, 1}));
    EXPECT_EQ(probe->pings.size(), 1u); // not yet: the end messages wait the entrance's 1 s
    // Another 48 frames bring the count to 64, past frame 60, where the ping is due.
    h.StepSeconds(0.8);
    ASSERT_EQ(probe->pings.size(), 2u);
    EXPECT_EQ(probe->pings[1], outFrame + 60);
}

TEST_F(CueEffects, ScaleGrowsOnCueInAndDeactivatesItsObjectAfterCueOut) {
    engine::SceneObject* o = nullptr;
    auto* fx = Make<CueEffectScale>("Badge", &o);
    // This duration also times the deactivation: the object is still active 0.25 s after the cue
    // out and inactive after 0.35 s.
    fx->cueOutDuration = 0.3f;
    o->SetActive(true);
    engine::SendMessage(o, "CueIn");
    // The entrance puts the scale at zero in the cue itself, before a frame is stepped.
    EXPECT_EQ(o->transform().localScale, (Vector3{0, 0, 0}));
    h.StepSeconds(0.25);
    EXPECT_NEAR(o->transform().localScale.x, 0.5f, 0.05f); // half-way along ease-in-out
    h.StepSeconds(0.25);
    EXPECT_EQ(o->transform().localScale, (Vector3{1, 1, 1}));

    engine::SendMessage(o, "CueOut");
    EXPECT_EQ(o->transform().localScale, (Vector3{1, 1, 1}));
    h.StepSeconds(0.25);
    EXPECT_TRUE(o->activeSelf());
    h.StepSeconds(0.1);
    EXPECT_FALSE(o->activeSelf());
    // The animation lives on the animation host and still lands on its end value.
    EXPECT_EQ(o->transform().localScale, (Vector3{0, 0, 0}));
}

// The effect sits on one object and moves another, its target. Only the Center message starts the
// movement; CueIn and CueOut are received but leave the target in place.
TEST_F(CueEffects, CenterBringsTheTargetToTheMiddleAtItsFinalScaleAndCuesDoNothing) {
    engine::SceneObject* o = nullptr;
    engine::SceneObject* target = h.Create("Target");
    target->EnsureRectTransform().anchoredPosition = {200, -120};
    auto* fx = Make<CueEffectCenter>("Centre", &o);
    fx->targetRectTransform = target;
    fx->finalScale = 2;
    // The entrance duration sets the length of the centring, which is complete after exactly 0.4
    // s.
    fx->cueInDuraion = 0.4f;
    o->SetActive(true);
    engine::SendMessage(o, "CueIn");
    engine::SendMessage(o, "CueOut");
    // Two frames give a movement wrongly started by a cue the time to show.
    h.StepFrames(2);
    EXPECT_EQ(target->rectTransform()->anchoredPosition, (Vector2{200, -120}));
    engine::SendMessage(o, "Center");
    h.StepSeconds(0.4);
    EXPECT_EQ(target->rectTransform()->anchoredPosition, (Vector2{0, 0}));
    EXPECT_EQ(target->transform().localScale, (Vector3{2, 2, 2}));
}

// A debug index replaces the random choice, so each of the three rounds lands on index 2, which
// receives three cues of each kind. The others stay inactive, as they were created.
TEST_F(CueEffects, RandomSelectorWithDebugIndexCuesTheThirdObjectEveryTime) {
    engine::SceneObject* o = nullptr;
    auto* sel = Make<CueEffectRandomSelector>("Selector", &o);
    std::vector<Recorder*> items;
    for (int i = 0; i < 4; ++i) {
        items.push_back(Listener("Item" + std::to_string(i), false));
        sel->gameObjects.push_back(items.back()->gameObject());
    }
    sel->debugIndex = 2;
    o->SetActive(true);
    for (int round = 0; round < 3; ++round) {
        engine::SendMessage(o, "SelectNext");
        engine::SendMessage(o, "CueIn");
        engine::SendMessage(o, "CueOut");
    }
    EXPECT_TRUE(items[2]->gameObject()->activeSelf());
    EXPECT_EQ(items[2]->ins.size(), 3u);
    EXPECT_EQ(items[2]->outs.size(), 3u);
    for (int i : {0, 1, 3})
        EXPECT_FALSE(items[static_cast<std::size_t>(i)]->gameObject()->activeSelf());
}

TEST_F(CueEffects, RandomSelectorChoosesEachObjectOncePerPassAndKeepsItsChoiceBetweenCues) {
    engine::SceneObject* o = nullptr;
    auto* sel = Make<CueEffectRandomSelector>("Selector", &o);
    for (int i = 0; i < 5; ++i)
        sel->gameObjects.push_back(Listener("Item" + std::to_string(i), false)->gameObject());
    o->SetActive(true);
    std::set<engine::SceneObject*> chosen;
    for (int i = 0; i < 5; ++i) {
        // Activation has already made the first choice, so five objects need just four calls of
        // SelectNext.
        if (i > 0) sel->SelectNext();
        ASSERT_TRUE(sel->selected());
        chosen.insert(sel->selected());
        // Every cue goes to the same object until the next selection.
        engine::SceneObject* first = sel->selected();
        sel->CueIn();
        sel->CueIn();
        // Exactly two cues: an object chosen twice in the pass would have four by its second turn.
        EXPECT_EQ(first->GetComponent<Recorder>()->ins.size(), 2u);
    }
    EXPECT_EQ(chosen.size(), 5u);
}

TEST_F(CueEffects, RandomSelectorReportsASelectedObjectThatCannotBeCued) {
    engine::SceneObject* o = nullptr;
    auto* sel = Make<CueEffectRandomSelector>("Selector", &o);
    // This object has no component that handles CueIn, so it is activated by the cue but the cue
    // finds no receiver, which is logged as an error.
    sel->gameObjects.push_back(h.Create("Mute"));
    o->SetActive(true);
    // Empties the captured log, so that the count below covers what the cue itself reports.
    engine::Log::ClearCapture();
    sel->CueIn();
    EXPECT_TRUE(sel->gameObjects[0]->activeSelf());
    EXPECT_GE(engine::Log::Count(engine::LogLevel::Error), 1u);
    // An index beyond the list selects nothing and says so.
    sel->debugIndex = 7;
    engine::Log::ClearCapture();
    sel->SelectNext();
    EXPECT_EQ(sel->selected(), nullptr);
    EXPECT_TRUE(engine::Log::Contains("no object at index 7"));
}

namespace {

// A typing effect on a text element, with a looping sound playing on its audio source.
struct Typing : CueEffects {
    // Builds the label in the same order as the base fixture and steps one frame, after which the
    // placeholder is gone and the label blank. The name hides the base template, hence the
    // qualified call inside. A second call points text and source at the new label.
    CueEffectTypeText* Make(const std::string& key = "", const std::string& sheet = "") {
        engine::SceneObject* o = nullptr;
        auto* fx = CueEffects::Make<CueEffectTypeText>("Label", &o);
        text = o->AddComponent<engine::Text>();
        text->text = "placeholder";
        fx->key = key;
        fx->sheet = sheet;
        o->SetActive(true);
        source = fx->cachedAudio();
        // 4410 samples at 44100 Hz last 0.1 s; looping keeps the source playing beyond that, so if
        // it stops, the effect stopped it.
        source->SetClip(engine::AudioClip::FromSamples("tick", std::vector<float>(4410, 0.1f), 1, 44100));
        source->SetLoop(true);
        source->Play();
        h.StepFrames(1); // its first frame
        return fx;
    }
    engine::Text* text = nullptr;
    engine::AudioSource* source = nullptr;
};

} // namespace

TEST_F(Typing, TenLettersWithASpaceTakeHalfASecondSilentOnTheSpace) {
    auto* fx = Make();
    EXPECT_EQ(text->text, "");
    // Without a frame in between, OnLocalized takes the label's current text as the text to type
    // and blanks the label.
    text->text = "Hola mundo";
    fx->OnLocalized();
    EXPECT_EQ(fx->textToType(), "Hola mundo");
    EXPECT_EQ(text->text, "");

    engine::SendMessage(fx->gameObject(), "CueIn");
    std::vector<std::string> shown;
    std::vector<float> volumes;
    // Each pass samples before it steps, so entry i holds the first i letters.
    for (int step = 0; step < 10; ++step) {
        shown.push_back(text->text);
        volumes.push_back(source->volume());
        h.StepSeconds(0.05);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"", "H", "Ho", "Hol", "Hola", "Hola ", "Hola m", "Hola mu",
                                               "Hola mun", "Hola mund"}));
    // The zero is at index 4, where "Hola" is shown and the space is next: the silence covers the
    // wait before the space appears, not the one after it.
    EXPECT_EQ(volumes, (std::vector<float>{1, 1, 1, 1, 0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(text->text, "Hola mundo"); // 10 x 0.05 s after the cue
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FLOAT_EQ(source->volume(), 1);
}

TEST_F(Typing, SpanishTextTypesByCodePointNeverBreakingACharacter) {
    auto* fx = Make();
    text->text = "¿Cuánto ahorras?";
    fx->OnLocalized();
    fx->charDelay = 0.1f;
    fx->CueIn();
    const auto letters = CueEffectTypeText::SplitCodePoints("¿Cuánto ahorras?");
    // Seven code points, a space, seven more and the question mark make 16, though the accented
    // and inverted characters take two bytes each in UTF-8.
    ASSERT_EQ(letters.size(), 16u);
    EXPECT_EQ(letters[0], "¿");
    EXPECT_EQ(letters[3], "á");
    // Grows by whole code points, so a label cut inside a two-byte character would differ at that
    // step.
    std::string expected;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        EXPECT_EQ(text->text, expected) << "step " << i;
        expected += letters[i];
        h.StepSeconds(0.1);
    }
    EXPECT_EQ(text->text, "¿Cuánto ahorras?");
    // Broken bytes stand for themselves instead of swallowing their neighbours.
    EXPECT_EQ(CueEffectTypeText::SplitCodePoints("a\xC3z\xE2\x82"),
              (std::vector<std::string>{"a", "\xC3", "z", "\xE2", "\x82"}));
}

TEST_F(Typing, ANewCueOrADeactivationDuringASpaceGivesTheVolumeBack) {
    auto* fx = Make();
    // A volume other than 1 shows that the effect restores what it found instead of setting full
    // volume.
    source->SetVolume(0.8f);
    text->text = "ab cd";
    fx->OnLocalized();
    fx->CueIn();
    h.StepSeconds(0.1); // now on the space
    EXPECT_FLOAT_EQ(source->volume(), 0);
    fx->CueIn(); // starts over, stopping the routine in its wait
    EXPECT_FLOAT_EQ(source->volume(), 0.8f);
    EXPECT_EQ(text->text, "");
    h.StepSeconds(0.1);
    EXPECT_FLOAT_EQ(source->volume(), 0);
    // Deactivating ends the wait on the space, and the volume must come back in this call, as no
    // later frame of the routine would do it.
    fx->gameObject()->SetActive(false);
    EXPECT_FLOAT_EQ(source->volume(), 0.8f);
    fx->gameObject()->SetActive(true);
    fx->CueIn();
    // Five letters at 0.05 s need 0.25 s.
    h.StepSeconds(0.3);
    EXPECT_EQ(text->text, "ab cd");
    EXPECT_FLOAT_EQ(source->volume(), 0.8f);
}

TEST_F(Typing, TheTextComesFromTheLocalizationTablesOrTheMissingKeyAnswer) {
    auto* fromKey = Make("BIENVENIDA", "INICIO");
    EXPECT_EQ(fromKey->textToType(), "¡Hola! Te damos la bienvenida a Tovra");
    EXPECT_EQ(text->text, "");
    // From here text and source belong to this second label, so the first one's checks have to
    // come before.
    auto* missing = Make();
    EXPECT_EQ(missing->textToType(), " ?");
}

TEST_F(Typing, ACueBeforeTheFirstFrameTypesTheLocalizedText) {
    engine::SceneObject* o = nullptr;
    // Built by hand because Typing's own Make steps a frame, and this cue has to come before the
    // first one.
    auto* fx = CueEffects::Make<CueEffectTypeText>("Label", &o);
    auto* t = o->AddComponent<engine::Text>();
    fx->key = "BIENVENIDA";
    fx->sheet = "INICIO";
    fx->charDelay = 0.01f;
    o->SetActive(true);
    fx->CueIn(); // in the frame the object appeared
    // The text has 37 letters; even at one letter a frame it takes about 0.62 s.
    h.StepSeconds(1.5);
    EXPECT_EQ(t->text, "¡Hola! Te damos la bienvenida a Tovra");
}

TEST_F(CueEffects, SoundCuesInItsClipsThroughItsOwnAudioSource) {
    engine::SceneObject* o = nullptr;
    auto* fx = Make<CueEffectSound>("Sound", &o);
    fx->cueInAudioClip.audioClipSource = engine::Resources::Load<AudioClipSource>("Sfx_Click");
    fx->cueOutAudioClip.audioClipSource = engine::Resources::Load<AudioClipSource>("Sfx_Error");
    // Ends the test here if a clip source did not load, since both are dereferenced below.
    ASSERT_TRUE(fx->cueInAudioClip.audioClipSource && fx->cueOutAudioClip.audioClipSource);
    o->SetActive(true);
    engine::SendMessage(o, "CueIn");
    h.StepFrames(1); // past the clip's start pause of 0
    // The test adds no audio source itself; the one found here came with the effect.
    auto* source = o->GetComponent<engine::AudioSource>();
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip(), fx->cueInAudioClip.audioClipSource->audioClips[0]);
    engine::SendMessage(o, "CueOut");
    h.StepFrames(1);
    EXPECT_EQ(source->clip(), fx->cueOutAudioClip.audioClipSource->audioClips[0]);
}

TEST_F(CueEffects, NarrationReadiesOnItsFirstFrameAndPlaysOnlyWhenCuedIn) {
    engine::SceneObject* o = nullptr;
    auto* fx = Make<CueEffectAudioCueSequence>("Narration", &o);
    // Starts active, so that its being hidden two frames later is the narration's doing.
    auto* shown = Listener("Shown");
    EnhancedAudioClip clip; // silent: its pause and messages still run
    clip.startPause = 0.2f;
    Message m;
    m.target = shown->gameObject();
    m.activation = EActivation::Activate;
    m.message = "Ping";
    clip.playbackStartMessages = {m};
    fx->audioClips = {clip};
    o->SetActive(true);
    h.StepFrames(2);
    EXPECT_FALSE(shown->gameObject()->activeSelf()); // readied: hidden until the narration shows it
    // Five times the clip's pause of 0.2 s: a narration that started by itself would have pinged
    // by now.
    h.StepSeconds(1);
    EXPECT_TRUE(shown->pings.empty());
    engine::SendMessage(o, "CueIn");
    // Passes the pause of 0.2 s, after which the start message activates the object and pings it.
    h.StepSeconds(0.3);
    EXPECT_TRUE(shown->gameObject()->activeSelf());
    EXPECT_EQ(shown->pings.size(), 1u);
    engine::SendMessage(o, "CueOut"); // nothing, and no missing receiver
}
