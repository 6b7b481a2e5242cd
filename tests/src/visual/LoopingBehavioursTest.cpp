/*
 * Steps a headless world through fixed frames and compares scales, angles, visible sheets and the
 * recorded screen size with values worked out from the elapsed time. Components get their settings
 * after AddComponent, so what they do when first enabled happens with their defaults. A test that
 * depends on the start has to enable them again.
 */
#include "visual/LoopingBehaviours.h"

#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

namespace {

struct Looping : ::testing::Test {
    engine::testing::Harness h;
};

void ExpectNear(engine::Vector3 got, engine::Vector3 want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

} // namespace

TEST_F(Looping, SineScaleSwingsBetweenItsScalesAndStepsTwiceOnItsFirstFrame) {
    auto* s = h.Create("Pulse")->AddComponent<SineScale>();
    s->minScale = {1, 1, 1};
    s->maxScale = {2, 3, 1};
    s->speed = 2;
    h.StepFrames(1);
    const float dt = 1.0f / 60;
    EXPECT_NEAR(s->time, 2 * dt, 1e-6f);
    // Maps the sine from -1..1 to 0..1. With y going from 1 to 3, the expected y is 1 + 2t.
    float t = std::sin(s->time * 2) * 0.5f + 0.5f;
    ExpectNear(s->transform().localScale, {1 + t, 1 + 2 * t, 1});

    struct Case {
        float speed;
        engine::Vector3 lo, hi, want;
    };
    const Case cases[] = {
        {5, {2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, // equal scales hold
        {0, {1, 1, 1}, {3, 5, 1}, {2, 3, 1}}, // no speed: the middle
    };
    for (auto& c : cases) {
        auto* k = h.Create("Case")->AddComponent<SineScale>();
        k->speed = c.speed;
        k->minScale = c.lo;
        k->maxScale = c.hi;
        h.StepFrames(7);
        ExpectNear(k->transform().localScale, c.want);
    }
}

TEST_F(Looping, SheetAnimatorShowsOneSheetAtATimeInTurnAndRestartsWhenEnabled) {
    auto* host = h.Create("Flipbook");
    std::vector<engine::SceneObject*> sheets;
    for (int i = 0; i < 3; ++i)
        sheets.push_back(h.Create("Sheet" + std::to_string(i), host));
    auto* a = host->AddComponent<SheetAnimator>();
    a->frameDelay = 0.25f;
    for (auto* s : sheets)
        a->sheets.emplace_back(s);
    // Adding it enabled it before the sheets were set; enabling again starts over with them.
    host->SetActive(false);
    host->SetActive(true);
    // Gives the index of the visible sheet, or -1 unless exactly one is visible, so overlaps and
    // gaps both fail.
    auto shown = [&] {
        int n = -1, count = 0;
        for (int i = 0; i < 3; ++i)
            if (sheets[static_cast<std::size_t>(i)]->activeSelf()) n = i, ++count;
        return count == 1 ? n : -1;
    };
    std::vector<int> seen{shown()};
    for (int k = 0; k < 4; ++k) {
        h.StepSeconds(0.25);
        // The extra frame carries the clock past the switch. Four rounds take 64 frames of 1/60
        // second, about 1.07 seconds, which still holds only four delays of 0.25.
        h.StepFrames(1);
        seen.push_back(shown());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 1}));
    host->SetActive(false);
    host->SetActive(true);
    // Sheet 1 was showing before, so 0 proves a restart and not a resume.
    EXPECT_EQ(shown(), 0);

    auto* single = h.Create("Single");
    auto* only = h.Create("Only", single);
    auto* b = single->AddComponent<SheetAnimator>();
    b->sheets.emplace_back(only);
    b->SetEnabled(false);
    b->SetEnabled(true);
    h.StepSeconds(1);
    EXPECT_TRUE(only->activeSelf());
    // No sheets at all: nothing to show and nothing fails.
    h.Create("Empty")->AddComponent<SheetAnimator>();
    h.StepSeconds(0.6);
}

TEST_F(Looping, RotateLoopRocksBetweenItsAnglesTwoSecondsEachWay) {
    auto* r = h.Create("Rocker")->AddComponent<RotateLoop>();
    r->minRotation = -10;
    r->maxRotation = 10;
    // Euler angles may be reported as 0 to 360; this turns 350 into -10 so that it compares with
    // the settings.
    auto z = [&] {
        float a = r->transform().localEulerAngles().z;
        return a > 180 ? a - 360 : a;
    };
    h.StepFrames(1);
    EXPECT_NEAR(z(), -10, 0.01f);
    struct Case {
        double after;
        float angle;
    };
    // Seconds since the first frame, and where the rectangle stands then.
    for (auto c : {Case{1, 0}, Case{2, 10}, Case{3, 0}, Case{4, -10}, Case{6, 10}}) {
        // StepSeconds takes a duration, so the time already run is subtracted. Adding one step
        // makes the count start at the first frame instead of at zero.
        h.StepSeconds(c.after - h.world().clock().unscaledTime + h.step());
        EXPECT_NEAR(z(), c.angle, 0.1f) << c.after;
    }

    // The shorter way: from 350 to 10 turns through 0, not back through 180.
    auto* s = h.Create("Short")->AddComponent<RotateLoop>();
    s->minRotation = 350;
    s->maxRotation = 10;
    h.StepFrames(1);
    h.StepSeconds(1);
    // Halfway from 350 to 10 is 0, which may be reported as slightly above 0 or slightly below
    // 360; the smaller distance accepts both.
    float a = s->transform().localEulerAngles().z;
    EXPECT_LT(std::min(a, 360 - a), 0.5f) << a;
}

TEST_F(Looping, AutoRotateTurnsInItsOwnAxes) {
    auto* a = h.Create("Spinner")->AddComponent<AutoRotate>();
    a->speed = {0, 0, 90};
    // Speed is in degrees per second: 90 for half a second gives 45.
    h.StepSeconds(0.5);
    EXPECT_NEAR(a->transform().localEulerAngles().z, 45, 0.01f);
}

TEST_F(Looping, FlexGridRecordsTheScreenAndFollowsItsSize) {
    engine::Screen::Set(1280, 800);
    h.Create("Grid")->AddComponent<FlexGrid>();
    h.StepFrames(1);
    EXPECT_EQ(FlexGrid::resolution, (engine::Vector2{1280, 800}));
    engine::Screen::Set(800, 1280);
    // The new size is expected within 0.6 seconds, not on the very next frame.
    h.StepSeconds(0.6);
    EXPECT_EQ(FlexGrid::resolution, (engine::Vector2{800, 1280}));
    engine::Screen::Set(1280, 800);
}
