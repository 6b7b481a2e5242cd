/*
 * Checks how panels appear, disappear and take turns, by building small scenes in a test harness
 * and reading their state between simulated frames. PopPanel follows timed scale curves; PosePanel
 * blends between an out pose and an in pose and can freeze time. The tests call Show or Hide or
 * press a button, step the harness by a known time, then compare scale, alpha, active state or
 * time scale. Nothing advances between steps, so step lengths and the order of calls decide the
 * results.
 */
#include "screens/FrameworkPanelBase.h"
#include "screens/HUD.h"
#include "screens/HabeasDataPanel.h"
#include "screens/KeyboardHooks.h"
#include "screens/PanelBase.h"
#include "screens/PanelSequence.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

using Tovra::Framework::KeyboardHooks;
using PopPanel = Quarn::Framework::UI::PanelBase;
using PosePanel = Framework::UI::PanelBase;

namespace {

// Frames of 1/80 s put the curve's keys (every 0.125 s) on whole frames.
struct PanelTest : ::testing::Test {
    engine::testing::Harness h{{"", 1.0 / 80.0}};

    // The time scale is global and the freezing test ends with it at 0.5. Without this reset the
    // next test in the same process would start with slowed time.
    void TearDown() override { engine::Time::SetTimeScale(1); }

    // A hidden panel with a half-transparent dimmer image, past its first frame.
    PopPanel* MakePopPanel(const char* name = "Panel", bool withImage = true) {
        auto* obj = h.Create(name);
        // Alpha 0.5 counts as the dimmer's full strength: a finished show must bring it back to
        // 0.5, not to 1, and a fade is a fraction of it.
        if (withImage) obj->AddComponent<engine::Image>()->color = {0, 0, 0, 0.5f};
        auto* p = obj->AddComponent<PopPanel>();
        // The panel hides itself in this frame, so callers receive an inactive object. The frame
        // runs for the whole world, including panels a test created earlier.
        h.StepFrames(1);
        return p;
    }
    float Scale(PopPanel* p) { return p->gameObject()->transform().localScale.x; }
};

// Follows one whole show and one whole hide. Each lasts 40 frames, 40 / 80 = 0.5 s, with curve
// keys at frames 10, 20, 30 and 40.
TEST_F(PanelTest, PopsInAndOutAlongItsCurves) {
    PopPanel* p = MakePopPanel();
    EXPECT_FALSE(p->gameObject()->activeSelf()) << "hidden on its first frame";
    p->Show(0);
    EXPECT_TRUE(p->gameObject()->activeSelf());
    EXPECT_EQ(PopPanel::current.get(), p);
    h.StepFrames(1); // the animation starts
    EXPECT_FLOAT_EQ(Scale(p), 0);
    struct Step {
        int frames;
        float scale;
    };
    int at = 0;
    // Frames are totals since the animation started, so the loop steps only the difference: 10,
    // then 20 - 10 = 10, and 60 - 40 = 20 at the end. That last entry checks that the scale rests
    // at 1 after the curve has run out.
    for (Step s : {Step{10, 1.25f}, Step{20, 0.875f}, Step{30, 1.0625f}, Step{40, 1}, Step{60, 1}}) {
        h.StepFrames(s.frames - at);
        at = s.frames;
        EXPECT_NEAR(Scale(p), s.scale, 1e-4) << "at frame " << s.frames;
    }
    EXPECT_FLOAT_EQ(p->dimmer()->color.a, 0.5f);

    // The current panel is cleared by the call itself, while the object stays active until the
    // closing animation is over.
    p->Hide();
    EXPECT_EQ(PopPanel::current.get(), nullptr);
    at = 0;
    // Here frames count straight from Hide, with no separate starting frame as the show needed.
    for (Step s : {Step{10, 1.25f}, Step{20, 1.25f}, Step{30, 0.625f}}) {
        h.StepFrames(s.frames - at);
        at = s.frames;
        EXPECT_NEAR(Scale(p), s.scale, 1e-4) << "at frame " << s.frames;
    }
    // Frame 30 of 40 is 0.75 of the way, which leaves a quarter of the dimmer: 0.5 * 0.25 = 0.125.
    EXPECT_NEAR(p->dimmer()->color.a, 0.5f * (1 - 0.75f), 1e-4);
    h.StepFrames(12); // ten more, and the rounding of the summed frame times
    EXPECT_FLOAT_EQ(Scale(p), 0);
    EXPECT_FALSE(p->gameObject()->activeSelf());
}

// Content often keeps a panel switched off until something shows it: woken by that show, its first
// frame must not hide it again, and a later hide still closes it.
TEST_F(PanelTest, APanelShownBeforeItsFirstFrameStaysShown) {
    auto* obj = h.Create("Off");
    // Switched off before the component is added, so the panel has not had a first frame when Show
    // wakes the object.
    obj->SetActive(false);
    auto* p = obj->AddComponent<PopPanel>();
    p->Show(0);
    // 45 frames cover the starting frame and the 40 of the animation, with a few to spare.
    h.StepFrames(45);
    EXPECT_TRUE(obj->activeSelf());
    EXPECT_FLOAT_EQ(Scale(p), 1);
    p->Hide();
    h.StepFrames(45);
    EXPECT_FALSE(obj->activeSelf());
}

TEST_F(PanelTest, APanelShownFromItsFirstFrameOrWithoutADimmerStillPops) {
    auto* shown = h.Create("Shown")->AddComponent<PopPanel>();
    // Has to be set before the next line, because MakePopPanel steps a frame and that is also this
    // panel's first one.
    shown->startsHidden = false;
    PopPanel* bare = MakePopPanel("Bare", false);
    EXPECT_EQ(bare->dimmer(), nullptr);
    bare->Show(0);
    h.StepFrames(45);
    EXPECT_FLOAT_EQ(Scale(shown), 1);
    EXPECT_TRUE(shown->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(Scale(bare), 1);
    bare->Hide();
    h.StepFrames(45);
    EXPECT_FALSE(bare->gameObject()->activeSelf());
}

TEST_F(PanelTest, TheFirstInputFieldGetsTheKeyboardWhenTheAnimationStarts) {
    PopPanel* p = MakePopPanel();
    for (const char* n : {"F0", "F1", "F2"})
        p->inputFields.emplace_back(h.Create(n, p->gameObject())->AddComponent<engine::Image>());
    std::vector<engine::Component*> given;
    KeyboardHooks::show = [&](engine::Component* f) { given.push_back(f); };
    p->Show(0.5f);
    // The delay is 0.5 s: at 0.45 s no field may have the keyboard yet, and at 0.45 + 0.1 = 0.55 s
    // exactly one of the three has been given it.
    h.StepSeconds(0.45);
    EXPECT_TRUE(given.empty());
    h.StepSeconds(0.1);
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0], p->inputFields[0].get());
}

TEST_F(PanelTest, PosesFollowTheValueClampedAndHidingWhatIsNotShownDoesNothing) {
    auto* obj = h.Create("Pose");
    obj->EnsureRectTransform();
    auto* group = obj->AddComponent<engine::CanvasGroup>();
    auto* p = obj->AddComponent<PosePanel>();
    p->outPosition = {0, -400, 0};
    p->inPosition = {100, 0, 10};
    p->outScale = {0, 0, 0};
    p->outFade = 0;
    // Halfway between the poses: x = (0 + 100) / 2 = 50, y = -400 / 2 = -200 and z = 10 / 2 = 5.
    // Scale and alpha go from 0 to their untouched in values of 1, so both read 0.5.
    p->TweenUpdate(0.5f);
    EXPECT_EQ(obj->rectTransform()->anchoredPosition, (engine::Vector2{50, -200}));
    EXPECT_FLOAT_EQ(obj->transform().localPosition.z, 5);
    EXPECT_FLOAT_EQ(obj->transform().localScale.x, 0.5f);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    // A value past 1 is held at 1; unclamped, the alpha would come out as 1.5.
    p->TweenUpdate(1.5f);
    EXPECT_FLOAT_EQ(group->alpha, 1);

    auto* q = h.Create("Hidden")->AddComponent<PosePanel>();
    q->startsHidden = true;
    q->Show(0);
    h.StepSeconds(0.3);
    q->Hide(0);
    h.StepSeconds(0.3);
    EXPECT_FALSE(q->isVisible());
    int begun = 0;
    // Installed only after the panel has finished hiding, so any count would come from the
    // redundant Hide below.
    q->onBeginHide = [&] { ++begun; };
    q->Hide(0);
    h.StepSeconds(0.3);
    EXPECT_EQ(begun, 0);
}

TEST_F(PanelTest, FrozenPanelsRestoreTheTimeScalesInReverseOrder) {
    // Settings are in place before the panel wakes, as a scene sets them.
    auto make = [&](const char* name) {
        auto* obj = h.Create(name);
        // Off while it is configured, because waking reads startsHidden and freezeTime.
        obj->SetActive(false);
        auto* p = obj->AddComponent<PosePanel>();
        p->startsHidden = true;
        p->freezeTime = true;
        obj->SetActive(true);
        return p;
    };
    PosePanel* a = make("A");
    PosePanel* b = make("B");
    h.StepFrames(1);
    EXPECT_FALSE(a->gameObject()->activeSelf());
    // A value other than 1 shows that the old scale is restored, rather than a fixed 1.
    engine::Time::SetTimeScale(0.5f);
    std::vector<std::string> moments;
    a->onEndShow = [&] { moments.push_back("A shown"); };
    a->onEndHide = [&] { moments.push_back("A hidden"); };
    a->Show(0);
    h.StepSeconds(0.4);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // B is shown while A already holds time at 0, so B's hide gives back 0 and only A's hide gives
    // back 0.5. The animations still finish at time scale 0, which means they do not run on scaled
    // time.
    b->Show(0);
    h.StepSeconds(0.4);
    b->Hide(0);
    h.StepSeconds(0.4);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_FALSE(b->gameObject()->activeSelf());
    a->Hide(0);
    h.StepSeconds(0.4);
    EXPECT_EQ(engine::Time::timeScale(), 0.5f);
    EXPECT_EQ(moments, (std::vector<std::string>{"A shown", "A hidden"}));

    // A frozen panel that started visible was never pushed: its hide leaves the time scale be.
    auto* c = h.Create("C")->AddComponent<PosePanel>();
    c->freezeTime = true;
    h.StepFrames(1);
    c->Hide(0);
    h.StepSeconds(0.4);
    EXPECT_EQ(engine::Time::timeScale(), 0.5f);
    EXPECT_FALSE(c->gameObject()->activeSelf());
}

TEST_F(PanelTest, SequencesShowEachPanelOnceTheOneBeforeHasHidden) {
    PopPanel* first = MakePopPanel("First");
    PopPanel* second = MakePopPanel("Second");
    auto* seq = h.Create("Sequence")->AddComponent<PanelSequence>();
    seq->panels = {engine::Ref<PopPanel>(first), engine::Ref<PopPanel>(second)};
    h.StepFrames(2);
    EXPECT_TRUE(first->gameObject()->activeSelf());
    EXPECT_FALSE(second->gameObject()->activeSelf());
    h.StepSeconds(1);
    EXPECT_FALSE(second->gameObject()->activeSelf()) << "the first holds the sequence while shown";
    first->Hide();
    // The first panel needs 0.5 s to close, so 0.55 s reaches just past the moment the second one
    // may open.
    h.StepSeconds(0.55);
    EXPECT_TRUE(second->gameObject()->activeSelf());

    // From a start index, a quarter second before each; an index beyond the last ends at once.
    PopPanel* a = MakePopPanel("A");
    PopPanel* b = MakePopPanel("B");
    // With two panels, 1 starts at b and skips a, while 5 is out of range, so the routine is
    // already over after one frame and neither panel opens.
    for (int start : {1, 5}) {
        SCOPED_TRACE(start);
        auto* base = h.Create("Base")->AddComponent<PanelSequenceBase>();
        base->panels = {engine::Ref<PopPanel>(a), engine::Ref<PopPanel>(b)};
        base->sequenceStartIndex = start;
        base->autostartSequence = true;
        h.StepFrames(1);
        EXPECT_EQ(base->IsRoutineRunning("Sequence"), start == 1);
        // The checks sit on both sides of the quarter second: about 0.21 s after the start b is
        // still closed, about 0.31 s after it b is open.
        h.StepSeconds(0.2);
        EXPECT_FALSE(b->gameObject()->activeSelf());
        h.StepSeconds(0.1);
        EXPECT_EQ(b->gameObject()->activeSelf(), start == 1);
        EXPECT_FALSE(a->gameObject()->activeSelf());
        if (start == 1) b->Hide();
        // Gives b its 0.5 s to close, since the next pass reuses both panels and expects them
        // inactive.
        h.StepSeconds(0.6);
    }
}

TEST_F(PanelTest, TheConsentPanelMakesContinueCloseItAndOpenTheInformation) {
    auto* hudObj = h.Create("HUD");
    auto* hud = hudObj->AddComponent<Tovra::Framework::HUD>();
    auto* cont = h.Create("Continue", hudObj)->AddComponent<engine::Button>();
    hud->continueButton = engine::Ref<engine::Button>(cont);
    int earlier = 0;
    cont->onClick.AddListener([&] { ++earlier; });

    PopPanel* info = MakePopPanel("Info");
    auto* consentObj = h.Create("Consent");
    auto* consent = consentObj->AddComponent<Tovra::Framework::HabeasDataPanel>();
    consent->tovraInfoPanel = engine::Ref<PopPanel>(info);
    h.StepFrames(1);
    consent->Show(0);
    h.StepFrames(1);
    // The press replaces the current panel at once, whereas the consent panel needs the 0.6 s
    // below to close.
    cont->Press();
    EXPECT_EQ(earlier, 0) << "the actions code added before are gone";
    EXPECT_TRUE(info->gameObject()->activeSelf());
    EXPECT_EQ(PopPanel::current.get(), info);
    h.StepSeconds(0.6);
    EXPECT_FALSE(consentObj->activeSelf());
}

// One repeat button for two panels that take turns: only the panel on show speaks again, from the
// start of its clip, and a hidden one stays silent.
TEST_F(PanelTest, SayAgainReplaysOnlyThePanelOnShow) {
    auto clip = [](const char* name) {
        // 8000 * 4 mono samples at 8000 Hz make 4 s of silence, long enough to be still playing
        // after the 1.5 s step.
        return engine::AudioClip::FromSamples(name, std::vector<float>(8000 * 4, 0.f), 1, 8000);
    };
    PopPanel* consent = MakePopPanel("Consent");
    PopPanel* info = MakePopPanel("Info");
    consent->showAudioCLip = clip("consent");
    info->showAudioCLip = clip("info");
    auto source = [](PopPanel* p) { return p->gameObject()->GetComponent<engine::AudioSource>(); };

    // The audio source appears with the first show, so a null source proves that nothing was
    // started.
    info->SayAgain();
    EXPECT_EQ(source(info), nullptr) << "never shown: nothing to say";
    consent->Show(0);
    h.StepSeconds(1.5);
    ASSERT_NE(source(consent), nullptr);
    EXPECT_GT(source(consent)->time(), 1.0);
    // No frame passes between these calls and the checks, so a time below 0.1 can only come from a
    // restart; before it the clip was beyond 1 s.
    info->SayAgain();
    consent->SayAgain();
    EXPECT_EQ(source(info), nullptr);
    EXPECT_TRUE(source(consent)->isPlaying());
    EXPECT_LT(source(consent)->time(), 0.1) << "from the start";

    consent->Hide();
    info->Show(0);
    h.StepSeconds(0.6);
    // Stopped by hand, so that if it were playing afterwards, SayAgain would have to be the cause.
    source(consent)->Stop();
    consent->SayAgain();
    info->SayAgain();
    EXPECT_FALSE(source(consent)->isPlaying()) << "hidden: silent";
    EXPECT_EQ(source(info)->clip(), info->showAudioCLip);
    EXPECT_TRUE(source(info)->isPlaying());
}

} // namespace
