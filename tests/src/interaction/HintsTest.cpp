#include "InteractionFixture.h"

#include "interaction/Hints.h"

#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

#include <cmath>

using namespace Test::Interaction;
using engine::Color;
using engine::Vector3;
using TovraEngine::RaycastTargetColorHint;
using TovraEngine::RaycastTargetScaleHint;

namespace {

class Hints : public InteractionTest {
protected:
    float Now() const { return static_cast<float>(engine::Time::time()); }
    static float Pulse(float t) { return (std::sin(5 * t) + 1) * 0.5f; }
};

} // namespace

// A scale hint of 0.1 on an element at rest scale 1 swings between 1 and 1.1, every frame exactly
// the pulse of the game time, with a period of 2 pi / 5 s.
TEST_F(Hints, AScaleHintPulsesBetweenRestAndHintScale) {
    Load(Element(
        "Coin", 400, 400, 100, 100,
        R"({"type": "engine.ui.Image"}, {"type": "TovraEngine.RaycastTargetScaleHint", "settings": {"hintScale": 0.1}})"));
    auto* coin = Find("Coin");
    float lo = 10, hi = 0;
    for (int i = 0; i < 76; ++i) { // 1.27 s: a little over one period
        h.StepFrames(1);
        const float s = coin->transform().localScale.x;
        ASSERT_NEAR(s, 1 + 0.1f * Pulse(Now()), 1e-5f);
        EXPECT_EQ(coin->transform().localScale.z, s);
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    EXPECT_NEAR(lo, 1.0f, 0.002f);
    EXPECT_NEAR(hi, 1.1f, 0.002f);
}

// Switched off while pulsing, both kinds fade the pulse out in 0.5 s, land exactly on the rest
// colour or scale, and then stop taking hits; the disable sound plays. The latest call wins: an
// enable straight after a disable leaves the element pulsing.
TEST_F(Hints, DisablingFadesThePulseOutToRestThenStopsTakingHits) {
    Load(
        Element("Tinted", 300, 400, 100, 100,
                R"({"type": "engine.ui.Image", "settings": {"color": [0.2, 0.4, 0.6, 1]}},
                    {"type": "TovraEngine.RaycastTargetColorHint", "settings": {"hintColor": [1, 1, 0, 1]}})") +
        "," +
        Element(
            "Grown", 900, 400, 100, 100,
            R"({"type": "engine.ui.Image"}, {"type": "TovraEngine.RaycastTargetScaleHint", "settings": {"hintScale": 0.5}})"));
    auto* tinted = Get<RaycastTargetColorHint>("Tinted");
    auto* grown = Get<RaycastTargetScaleHint>("Grown");
    tinted->disabledSFX = Source(0.3);
    h.StepSeconds(0.3); // somewhere mid-pulse
    ASSERT_NE(Get<engine::Image>("Tinted")->color, Color(0.2f, 0.4f, 0.6f, 1));

    tinted->DisableRaycastTarget();
    grown->DisableRaycastTarget();
    EXPECT_TRUE(tinted->cachedAudio()->isPlaying());
    h.StepSeconds(0.25);
    EXPECT_NEAR(tinted->amplitude(), 0.5f, 0.04f);
    EXPECT_TRUE(Get<engine::Image>("Tinted")->raycastTarget);
    h.StepSeconds(0.3);
    EXPECT_EQ(tinted->amplitude(), 0);
    EXPECT_EQ(Get<engine::Image>("Tinted")->color, Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_FALSE(Get<engine::Image>("Tinted")->raycastTarget);
    EXPECT_EQ(Find("Grown")->transform().localScale, Vector3(1, 1, 1));
    EXPECT_FALSE(Get<engine::Image>("Grown")->raycastTarget);

    grown->DisableRaycastTarget();
    grown->EnableRaycastTarget();
    EXPECT_TRUE(Get<engine::Image>("Grown")->raycastTarget); // at once
    h.StepSeconds(1.0);
    EXPECT_EQ(grown->amplitude(), 1);
    EXPECT_TRUE(Get<engine::Image>("Grown")->raycastTarget);
    EXPECT_NEAR(Find("Grown")->transform().localScale.x, 1 + 0.5f * Pulse(Now()), 1e-5f);
}

// A hint that may not switch the flag itself, on an element that takes no hits: enabling it fades
// the strength in, plays the sound, and draws no pulse at all, not even a frozen one at the end.
TEST_F(Hints, EnablingWithoutTheRightToSwitchTheFlagDrawsNoPulse) {
    Load(Element(
        "Tinted", 300, 400, 100, 100,
        R"({"type": "engine.ui.Image", "settings": {"color": [0.2, 0.4, 0.6, 1], "raycastTarget": false}},
                    {"type": "TovraEngine.RaycastTargetColorHint", "settings": {"hintColor": [1, 1, 0, 1],
                                                                                "allowRaycastTargetStateChange": false}})"));
    auto* hint = Get<RaycastTargetColorHint>("Tinted");
    EXPECT_EQ(hint->amplitude(), 0); // no hits, no pulse, from the first frame
    hint->enabledSFX = Source(0.3);
    h.StepSeconds(0.2); // clip sources throttle starts from the game's start
    hint->EnableRaycastTarget();
    EXPECT_TRUE(hint->cachedAudio()->isPlaying());
    for (int i = 0; i < 40; ++i) {
        h.StepFrames(1);
        ASSERT_EQ(Get<engine::Image>("Tinted")->color, Color(0.2f, 0.4f, 0.6f, 1));
    }
    EXPECT_EQ(hint->amplitude(), 1);
    EXPECT_FALSE(Get<engine::Image>("Tinted")->raycastTarget);
}

// A control's scale hint swings both ways, 0.95 to 1.05 of the rest scale, while the control is
// interactable; disabling it fades the swing out and then makes the control unusable, leaving the
// scale where the last frame put it.
TEST_F(Hints, InteractableScaleHintSwingsBothWaysWhileInteractable) {
    Load(Element(
        "Button", 640, 400, 200, 100,
        R"({"type": "engine.ui.Image"}, {"type": "engine.ui.Button"}, {"type": "InteractableScaleHint"})"));
    auto* button = Find("Button");
    auto* hint = button->GetComponent<InteractableScaleHint>();
    float lo = 10, hi = 0;
    for (int i = 0; i < 80; ++i) {
        h.StepFrames(1);
        const float s = button->transform().localScale.x;
        ASSERT_NEAR(s, 1 + 0.05f * std::sin(5 * Now()), 1e-5f);
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    EXPECT_NEAR(lo, 0.95f, 0.001f);
    EXPECT_NEAR(hi, 1.05f, 0.001f);

    hint->DisableInteractable();
    h.StepSeconds(0.25);
    EXPECT_NEAR(hint->currentAmplitude(), 0.025f, 0.003f);
    EXPECT_TRUE(button->GetComponent<engine::Button>()->interactable);
    h.StepSeconds(0.3);
    EXPECT_EQ(hint->currentAmplitude(), 0);
    EXPECT_FALSE(button->GetComponent<engine::Button>()->interactable);
    const Vector3 left = button->transform().localScale;
    h.StepSeconds(0.5);
    EXPECT_EQ(button->transform().localScale, left);

    hint->EnableInteractable();
    EXPECT_TRUE(button->GetComponent<engine::Button>()->interactable);
    h.StepSeconds(0.6);
    EXPECT_EQ(hint->currentAmplitude(), 0.05f);
}
