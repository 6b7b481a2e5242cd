/*
 * Checks animations and smoothing against values worked out by hand, on a clock that moves 1/60 s
 * a frame, so 15 frames are a quarter of a second. AnimManager calls run their first step at once,
 * then advance with the frames and finish on the exact target. The interpolators instead move when
 * value() is read, using the current frame's delta time, so those tests alternate a frame step
 * with a read.
 */
#include "cues/AnimManager.h"
#include "cues/SDInterpolators.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Vector2;
using engine::Vector3;
using engine::testing::Harness;

// Expected curve heights at a quarter, half and three quarters of the time. They may leave the
// range 0 to 1 where a curve backs away or overshoots.
struct CurveCase {
    EInterpolationType type;
    float at25, at50, at75;
};

TEST(AnimManagerCurves, MatchTheirKeyValuesAndClosedForms) {
    const CurveCase cases[] = {
        {EInterpolationType::Linear, 0.25f, 0.5f, 0.75f},
        {EInterpolationType::EaseIn, 0.109375f, 0.375f, 0.703125f},
        {EInterpolationType::EaseOut, -0.125f, 0.25f, 0.75f},
        {EInterpolationType::EaseInOut, 0.15625f, 0.5f, 0.84375f},
        {EInterpolationType::Elastic, 1.25f, 0.875f, 1.0625f},
    };
    // The ease values lie on cubics. Ease-in is 2s^2 - s^3, at 0.25: 0.125 - 0.015625 = 0.109375.
    // Ease-out is -4s^3 + 7s^2 - 2s, at 0.25: -0.0625 + 0.4375 - 0.5 = -0.125.
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const AnimationCurve& curve = AnimManager::Curve(c.type);
        EXPECT_FLOAT_EQ(curve.Evaluate(0.25f), c.at25);
        EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), c.at50);
        EXPECT_FLOAT_EQ(curve.Evaluate(0.75f), c.at75);
        EXPECT_FLOAT_EQ(curve.Evaluate(0), 0);
        EXPECT_FLOAT_EQ(curve.Evaluate(1), 1);
        // Held before the first key and after the last.
        EXPECT_FLOAT_EQ(curve.Evaluate(-1), 0);
        EXPECT_FLOAT_EQ(curve.Evaluate(3), 1);
    }
    // The ease-out's dip: lowest at 1/6, back to 0 at (7 - sqrt 17) / 8.
    const AnimationCurve& out = AnimManager::Curve(EInterpolationType::EaseOut);
    // The slope of the ease-out cubic, -12s^2 + 14s - 2, is zero at 1/6 and at 1, so the curve
    // dips once and arrives flat.
    EXPECT_NEAR(out.Evaluate(1.0f / 6), -0.157407f, 1e-5);
    EXPECT_NEAR(out.Evaluate((7 - std::sqrt(17.0f)) / 8), 0.0f, 1e-5);
    // Elastic between keys follows 3s^2 - 2s^3 from key to key.
    EXPECT_FLOAT_EQ(AnimManager::Curve(EInterpolationType::Elastic).Evaluate(0.125f), 0.625f);
}

struct AnimFixture : ::testing::Test {
    // Must stay above obj: members are initialized in order of declaration, and obj is created
    // through h.
    Harness h;
    engine::SceneObject* obj = h.Create("Target");
};

using AnimManagerRun = AnimFixture;

TEST_F(AnimManagerRun, ScaleElasticPassesTheKeyValuesAndEndsExactly) {
    AnimManager::ScaleTo(&obj->transform(), {2, 2, 2}, 1, 0, EInterpolationType::Elastic);
    EXPECT_EQ(obj->transform().localScale, Vector3(1, 1, 1)); // the first step ran inside the call
    // From 1 to 2 the scale is 1 plus the curve height, so the heights 1.25, 0.875 and 1.0625 give
    // these values at each quarter second.
    const float expected[] = {2.25f, 1.875f, 2.0625f};
    for (float e : expected) {
        h.StepFrames(15);
        EXPECT_NEAR(obj->transform().localScale.x, e, 1e-3);
    }
    h.StepFrames(15);
    // Compared exactly, since the last step must leave the target itself and not a rounded
    // neighbour.
    EXPECT_EQ(obj->transform().localScale, Vector3(2, 2, 2));
}

TEST_F(AnimManagerRun, AnchoredPositionEaseOutBacksAwayFirstAndIgnoresZ) {
    obj->EnsureRectTransform().anchoredPosition = {0, 0};
    AnimManager::AnchoredPositionTo(&obj->transform(), {100, 50, 999}, 1, 0, EInterpolationType::EaseOut);
    // Ten frames are 1/6 s, the lowest point of the ease-out: 100 * -0.1574 = -15.74 and 50 *
    // -0.1574 = -7.87.
    h.StepFrames(10);
    EXPECT_NEAR(obj->rectTransform()->anchoredPosition.x, -15.74f, 0.01f);
    EXPECT_NEAR(obj->rectTransform()->anchoredPosition.y, -7.87f, 0.01f);
    h.StepSeconds(1);
    EXPECT_EQ(obj->rectTransform()->anchoredPosition, Vector2(100, 50));
    EXPECT_EQ(obj->transform().localPosition.z, 0.0f);
}

TEST_F(AnimManagerRun, RotationNeverOvershootsAndWorksOnTheNumbers) {
    AnimManager::RotateTo(&obj->transform(), {0, 0, 90}, 1, 0, EInterpolationType::Elastic);
    h.StepFrames(15);
    EXPECT_NEAR(obj->transform().localEulerAngles().z, 90.0f, 1e-2); // 1.25 clamped to 1
    h.StepFrames(15);
    // Only the overshoot is cut off; the swing back below the target still shows: 0.875 * 90 =
    // 78.75.
    EXPECT_NEAR(obj->transform().localEulerAngles().z, 78.75f, 1e-2);
    h.StepSeconds(1);

    // From 350 to 10 it goes through 180, not across 0.
    engine::SceneObject* wheel = h.Create("Wheel");
    wheel->transform().SetLocalEulerAngles({0, 0, 350});
    AnimManager::RotateTo(&wheel->transform(), {0, 0, 10}, 1, 0, EInterpolationType::Linear);
    h.StepFrames(30);
    // Halfway, the plain number is 350 + (10 - 350) * 0.5 = 180. Code that wants the short way
    // round has to pass a target such as 370.
    EXPECT_NEAR(wheel->transform().localEulerAngles().z, 180.0f, 0.05f);
    h.StepFrames(30);
    EXPECT_NEAR(wheel->transform().localEulerAngles().z, 10.0f, 1e-3);
}

TEST_F(AnimManagerRun, FadesAreLinearTheDelayIsIgnoredAndZeroDurationIsImmediate) {
    float alpha = 1;
    AnimManager::FadeAlphaTo({obj, [&] { return alpha; }, [&](float a) { alpha = a; }}, 0, 0, 0);
    // No frame has been stepped, so a duration of zero must write the end value inside the call.
    EXPECT_EQ(alpha, 0.0f);

    engine::Color c = engine::Color::White();
    AnimManager::FadeColorTo({obj, [&] { return c; }, [&](engine::Color v) { c = v; }}, {0, 0, 0, 0.5f}, 0.5f,
                             2);
    // A delay of 2 s was passed, yet after 0.25 s the fade is already half done: red goes from 1
    // to 0.5, alpha from 1 to 0.75.
    h.StepFrames(15);
    EXPECT_NEAR(c.r, 0.5f, 1e-3);
    EXPECT_NEAR(c.a, 0.75f, 1e-3);
    h.StepFrames(15);
    EXPECT_EQ(c, engine::Color(0, 0, 0, 0.5f));
}

TEST_F(AnimManagerRun, StopAllLeavesValuesWhereTheyStandAndTimeScaleZeroHolds) {
    AnimManager::ScaleTo(&obj->transform(), {3, 3, 3}, 1, 0, EInterpolationType::Linear);
    h.StepFrames(15);
    // Time scale is global, so it has to go back to 1 before the animation can move on.
    engine::Time::SetTimeScale(0);
    float held = obj->transform().localScale.x;
    h.StepFrames(30);
    EXPECT_EQ(obj->transform().localScale.x, held);
    engine::Time::SetTimeScale(1);
    h.StepFrames(15);
    AnimManager::StopAll();
    float stood = obj->transform().localScale.x;
    // 30 frames counted, 15 before the hold and 15 after: 1 + 2 * 0.5 = 2. The held frames add
    // nothing, and StopAll neither jumps to the end nor returns to the start.
    EXPECT_NEAR(stood, 2.0f, 1e-3);
    h.StepSeconds(1);
    EXPECT_EQ(obj->transform().localScale.x, stood);
}

TEST_F(AnimManagerRun, TwoAnimationsOfOnePropertyBothRunAndADestroyedTargetEndsItsOwn) {
    engine::SceneObject* other = h.Create("Other");
    AnimManager::ScaleTo(&obj->transform(), {2, 2, 2}, 1, 0, EInterpolationType::Linear);
    AnimManager::ScaleTo(&obj->transform(), {4, 4, 4}, 0.5f, 0, EInterpolationType::Linear);
    AnimManager::ScaleTo(&other->transform(), {5, 5, 5}, 1, 0, EInterpolationType::Linear);
    // The target goes while its animation is running, so the animation must notice this before it
    // writes again.
    engine::DestroyImmediate(other);
    h.StepSeconds(0.5);
    // The shorter one ended at 4; the longer one goes on writing afterwards.
    h.StepFrames(1);
    // Starting a second animation does not cancel the first. At frame 31 the one-second run writes
    // 1 + 31/60, about 1.517, over the 4 the shorter one left.
    EXPECT_NEAR(obj->transform().localScale.x, 1 + 31.0f / 60, 1e-3);
    h.StepSeconds(0.5);
    EXPECT_EQ(obj->transform().localScale.x, 2.0f);
}

// ---- smoothing interpolators ----

TEST(SDInterpolators, FloatApproachesFromBelowAndLandsExactly) {
    Harness h;
    Quarn::Framework::Utils::FloatSDInterpolator f(0.25f);
    f.targetValue = 100;
    float last = 0;
    for (int i = 0; i < 240; ++i) {
        h.StepFrames(1);
        float v = f.value();
        // Each reading may only rise and never pass the target, so the smoothing must not swing
        // around it.
        EXPECT_GE(v, last);
        EXPECT_LE(v, 100.0f);
        last = v;
    }
    EXPECT_NEAR(last, 100.0f, 1e-3);

    // A step that would pass the target lands on it: a big velocity left from a far target.
    f.SetInstantValue(0);
    // By the formula in the next test, the first step already reaches about 8, at a speed of over
    // 900 a second. That is some 15 a frame, so the next step would overrun a target of 10.
    f.targetValue = 1000;
    h.StepFrames(1);
    f.value();
    f.targetValue = 10; // just ahead of the value, which moves fast toward 1000
    h.StepFrames(1);
    EXPECT_EQ(f.value(), 10.0f);
    h.StepFrames(1);
    EXPECT_EQ(f.value(), 10.0f); // the velocity was set to 0
}

TEST(SDInterpolators, InstantValueZeroDeltaAndTheReadingFormula) {
    Harness h;
    Quarn::Framework::Utils::FloatSDInterpolator f(0.5f);
    // Sets value and target together; otherwise the next read would start moving back toward the
    // old target.
    f.SetInstantValue(7);
    EXPECT_EQ(f.targetValue, 7.0f);
    h.StepFrames(1);
    EXPECT_EQ(f.value(), 7.0f);
    f.targetValue = 10;
    engine::Time::SetTimeScale(0);
    h.StepFrames(1);
    EXPECT_EQ(f.value(), 7.0f); // dt = 0 leaves it
    engine::Time::SetTimeScale(1);
    h.StepFrames(1);
    // One step by hand: T = 0.5, dt = 1/60.
    float dt = engine::Time::deltaTime(), w = 4, x = w * dt;
    // w is 2 / T, and k is close to exp(-x). With x = 4/60, about 0.0667, k is about 0.9356.
    float k = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    // change is the value minus the target, 7 - 10. The velocity is still 0, so temp is just 4 *
    // -3 / 60 = -0.2, and the result is 10 - 3.2 * 0.9356, about 7.006.
    float change = -3, temp = (w * change) * dt;
    EXPECT_NEAR(f.value(), 10 + (change + temp) * k, 1e-5);
}

TEST(SDInterpolators, AnglesGoTheShortWayAndVectorsConverge) {
    Harness h;
    Quarn::Framework::Utils::AngleSDInterpolator a(0.1f);
    a.SetInstantValue(350);
    a.targetValue = 10;
    Quarn::Framework::Utils::EulerAnglesSDInterpolator e(0.1f);
    e.SetInstantValue({0, 350, 10});
    // Each axis picks its own direction: y from 350 to 10 goes up by 20, z from 10 to 350 goes
    // down by 20.
    e.targetValue = {0, 10, 350};
    Quarn::Framework::Utils::Vector2SDInterpolator v2(0.1f);
    v2.targetValue = {3, -4};
    Quarn::Framework::Utils::Vector3SDInterpolator v3(0.1f);
    v3.targetValue = {1, 2, 3};
    h.StepFrames(1);
    // One step is enough to show the direction, long before the values settle.
    EXPECT_GT(a.value(), 350.0f);
    Vector3 first = e.value();
    EXPECT_GT(first.y, 350.0f);
    EXPECT_LT(first.z, 10.0f);
    // Each interpolator must be read in each frame, since a frame without a read would not move
    // it.
    for (int i = 0; i < 180; ++i) {
        h.StepFrames(1);
        a.value();
        e.value();
        v2.value();
        v3.value();
    }
    // The angle is not wrapped back into 0 to 360: 350 + 20 stays 370, so code that compares
    // angles must allow for it.
    EXPECT_NEAR(a.value(), 370.0f, 1e-3);
    EXPECT_NEAR(e.value().z, -10.0f, 1e-3); // 350 reached the short way, downward
    EXPECT_NEAR(v2.value().x, 3.0f, 1e-3);
    EXPECT_NEAR(v3.value().z, 3.0f, 1e-3);
}

} // namespace

// Passes the components themselves where the fade test above passes a getter and a setter. Both
// fades run at once on one object without disturbing each other.
TEST(AnimManagerUi, FadesAGraphicsColourAndACanvasGroupsAlpha) {
    engine::testing::Harness h;
    auto* o = h.Create("Panel");
    o->EnsureRectTransform();
    auto* group = o->AddComponent<engine::CanvasGroup>();
    auto* image = o->AddComponent<engine::Image>();
    image->color = {1, 1, 1, 1};
    AnimManager::FadeColorTo(image, engine::Color{0, 0, 0, 1}, 0.5f, 0);
    AnimManager::FadeAlphaTo(group, 0.0f, 0.5f, 0);
    h.StepSeconds(0.25);
    // Halfway through, only a value strictly between the ends is required; the exact ends are
    // compared after the fades are over.
    EXPECT_GT(image->color.r, 0.0f);
    EXPECT_LT(image->color.r, 1.0f);
    EXPECT_GT(group->alpha, 0.0f);
    h.StepSeconds(0.5);
    EXPECT_EQ(image->color, (engine::Color{0, 0, 0, 1}));
    EXPECT_EQ(group->alpha, 0.0f);
}
