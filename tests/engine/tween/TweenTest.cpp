/*
 * Steps a simulated world and checks what tweens write, when their callbacks run and when their
 * handles go inactive. The fixture holds one float and three counters that the tweens made by
 * Linear share through captured lambdas, so a test that makes several of them reads running
 * totals. A tween is made first, then the harness is stepped, and values are read between steps.
 * The harness runs 60 frames to the second, so 30 frames are half of a 1 s tween. The transform
 * tests do the same on scene objects, and the last test has a routine wait on a handle.
 */
#include "engine/tween/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace engine {
namespace {

using testing::Harness;

// A value with a linear 0 -> 10 tween over 1 s and counters of its callbacks.
struct Fixture : ::testing::Test {
    Harness h;
    float value = 0;
    int starts = 0, updates = 0, completes = 0;

    // Returns the handle after chaining, so a test can go on to add a delay or loops before the
    // first frame runs. The lambdas capture the fixture by pointer and start from whatever `value`
    // holds, not from 0.
    TweenHandle Linear(float to = 10, float duration = 1) {
        return Tween::To([this] { return value; }, [this](float v) { value = v; }, to, duration)
            .SetEase(Ease::Linear)
            .OnStart([this] { ++starts; })
            .OnUpdate([this] { ++updates; })
            .OnComplete([this] { ++completes; });
    }
};

using TweenRun = Fixture;

TEST_F(TweenRun, RunsToItsEndAndCompletesOnce) {
    TweenHandle t = Linear();
    EXPECT_TRUE(t.IsActive());
    h.StepFrames(30);
    EXPECT_NEAR(value, 5.0f, 1e-3);
    EXPECT_EQ(starts, 1);
    h.StepFrames(30);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.IsActive());
    // Ten more frames past the end show that a finished tween is not run again: both counters stay
    // at 1.
    h.StepFrames(10);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(starts, 1);
    // An inert handle ignores everything.
    t.SetEase(Ease::OutBounce).SetLoops(3).Kill(true);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenRun, DefaultEasingIsOutQuad) {
    Tween::To([this] { return value; }, [this](float v) { value = v; }, 1.0f, 1.0f);
    h.StepFrames(30);
    // Halfway in time, the quadratic ease-out gives 1 - (1 - 0.5)^2 = 0.75, where a linear tween
    // would give 0.5.
    EXPECT_NEAR(value, 0.75f, 1e-3);
}

TEST_F(TweenRun, StartValueIsReadAfterTheDelay) {
    value = 0;
    Linear().SetDelay(0.5f);
    h.StepSeconds(0.25);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(starts, 0);
    value = 6; // changed while the tween waits: it must start from here
    h.StepSeconds(0.25);
    // The first two quarter seconds use up the delay. This half second then covers half of the way
    // from 6 to 10, which is 8; a start read at creation would have given 5.
    h.StepSeconds(0.5);
    EXPECT_EQ(starts, 1);
    EXPECT_NEAR(value, 8.0f, 0.05f);
    h.StepSeconds(0.5);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(completes, 1);
}

// One row of the loop table: the value expected `at` seconds after the start. A `loops` of -1
// repeats without end, so those rows stay active after more than ten cycles.
struct LoopCase {
    int loops;
    LoopType type;
    double at;
    float expected;
    bool active;
};

// At 1.25 s the second cycle is a quarter done: Restart is at 2.5 again, while Yoyo is on its way
// back at 10 - 2.5 = 7.5. A finished Yoyo rests at 0 after an even number of cycles and at 10
// after an odd one. At 11.25 s the twelfth cycle is running, a backward one, hence 7.5.
TEST_F(TweenRun, LoopsRestartOrGoThereAndBack) {
    const LoopCase cases[] = {
        {2, LoopType::Restart, 1.25, 2.5f, true},  {2, LoopType::Yoyo, 1.25, 7.5f, true},
        {2, LoopType::Restart, 2.5, 10.0f, false}, {2, LoopType::Yoyo, 2.5, 0.0f, false},
        {3, LoopType::Yoyo, 3.5, 10.0f, false},    {-1, LoopType::Restart, 10.25, 2.5f, true},
        {-1, LoopType::Yoyo, 11.25, 7.5f, true},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.loops << (c.type == LoopType::Yoyo ? " yoyo at " : " restart at ") << c.at);
        // A world of its own for each row, made before the tween so that the tween belongs to it.
        // The endless tweens of earlier rows go away with their worlds and can't write into
        // `value` during later rows.
        Harness local;
        value = 0;
        completes = 0;
        TweenHandle t = Linear().SetLoops(c.loops, c.type);
        local.StepSeconds(c.at);
        EXPECT_NEAR(value, c.expected, 0.05f);
        EXPECT_EQ(t.IsActive(), c.active);
        EXPECT_EQ(completes, c.active ? 0 : 1);
    }
}

TEST_F(TweenRun, KillStopsWhereItStandsOrCompletes) {
    TweenHandle a = Linear();
    h.StepFrames(15);
    float stood = value;
    // A plain Kill leaves the value where the last frame put it and does not call OnComplete.
    a.Kill();
    h.StepFrames(60);
    EXPECT_EQ(value, stood);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(a.IsActive());

    // This tween starts at about 2.5, where the first one stood. Kill(true) jumps to the end value
    // at once, without a frame, and a second call on the inert handle adds no completion.
    TweenHandle b = Linear(20);
    h.StepFrames(15);
    b.Kill(true);
    EXPECT_EQ(value, 20.0f);
    EXPECT_EQ(completes, 1);
    b.Kill(true);
    EXPECT_EQ(completes, 1);

    // Completing a tween still in its delay reads its start first: a there-and-back pair of
    // cycles ends where it began.
    value = 3;
    TweenHandle c = Linear(20).SetDelay(5).SetLoops(2, LoopType::Yoyo);
    h.StepFrames(2);
    c.Kill(true);
    // The counters run on through the whole test: this is the third start, though the tween was
    // still in its delay, and the second completion, since the first tween was killed without
    // completing.
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(completes, 2);
}

TEST_F(TweenRun, TimeScaleZeroFreezesScaledTweensButNotRealTimeOnes) {
    float real = 0;
    Linear();
    TweenHandle r = Tween::To([&] { return real; }, [&](float v) { real = v; }, 10.0f, 1.0f)
                        .SetEase(Ease::Linear)
                        .SetRealTime();
    // Six frames are 0.1 s, so both tweens stand near 1. The half second at time scale 0 moves
    // just the real-time one, to 6, and the last full second takes both to 10.
    h.StepFrames(6);
    Time::SetTimeScale(0);
    float frozen = value;
    h.StepSeconds(0.5);
    EXPECT_EQ(value, frozen);
    EXPECT_NEAR(real, 6.0f, 0.05f);
    Time::SetTimeScale(1);
    h.StepSeconds(1);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(real, 10.0f);
    EXPECT_FALSE(r.IsActive());

    // The app-wide default: tweens made while it is set ignore the time scale.
    TweenManager::defaultRealTime = true;
    float panel = 0;
    // The flag is read when the tween is made. It is already false again when the frames run, and
    // the tween still reaches 1 with the time scale at 0.
    Tween::Value(0, 1, 0.5f, [&](float v) { panel = v; });
    TweenManager::defaultRealTime = false;
    Time::SetTimeScale(0);
    h.StepSeconds(0.5);
    EXPECT_EQ(panel, 1.0f);
    Time::SetTimeScale(1);
}

TEST_F(TweenRun, DiesWithItsTarget) {
    SceneObject* obj = h.Create("Box");
    int sets = 0;
    TweenHandle t = Tween::Scale(obj->transform(), {2, 2, 2}, 1).OnComplete([&] { ++completes; });
    // A tween over plain lambdas has no object of its own; the last argument ties its life to
    // `obj`.
    TweenHandle bound = Tween::To([] { return 0.0f; }, [&](float) { ++sets; }, 1.0f, 1.0f, obj);
    h.StepFrames(10);
    EXPECT_TRUE(t.IsActive());
    int setsBefore = sets;
    // Both handles turn inactive at once, before the next frame, so no setter can run on a
    // destroyed object. OnComplete is not called, because the end was never reached.
    DestroyImmediate(obj);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(bound.IsActive());
    h.StepSeconds(2);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(sets, setsBefore);
    EXPECT_EQ(TweenManager::Current().ActiveCount(), 0u);
}

TEST_F(TweenRun, KillByTargetAndKillAll) {
    SceneObject* a = h.Create("A");
    SceneObject* b = h.Create("B");
    TweenHandle ta = Tween::LocalMoveX(a->transform(), 5, 1);
    TweenHandle tb = Tween::LocalMoveX(b->transform(), 5, 1);
    EXPECT_TRUE(TweenManager::Current().IsTweening(a));
    // No frame has run yet, so x is still 0; completing puts it at 5 directly. KillAll takes no
    // such step, and B stays at 0.
    Tween::Kill(a, true);
    EXPECT_EQ(a->transform().localPosition.x, 5.0f);
    EXPECT_FALSE(ta.IsActive());
    EXPECT_TRUE(tb.IsActive());
    Tween::KillAll();
    EXPECT_FALSE(tb.IsActive());
    EXPECT_EQ(b->transform().localPosition.x, 0.0f);
}

// Both tweens write the same float. After one frame the first has raised it by 100/60, and the
// second, updated later, overwrites that with a value below 0.
TEST_F(TweenRun, UpdatesInCreationOrderSoTheLastMadeWritesLast) {
    Tween::To([this] { return value; }, [this](float v) { value = v; }, 100.0f, 1.0f).SetEase(Ease::Linear);
    Tween::To([this] { return value; }, [this](float v) { value = v; }, -100.0f, 1.0f).SetEase(Ease::Linear);
    h.StepFrames(1);
    EXPECT_LT(value, 0.0f);
    h.StepSeconds(1);
    EXPECT_EQ(value, -100.0f);
}

TEST_F(TweenRun, ATweenMadeDuringAFrameFirstMovesInTheNext) {
    // The second tween is made in the tweens phase of the frame the first completes in; the chain
    // takes the sum of the two durations, not a frame less.
    Linear(10, 0.5f).OnComplete([this] {
        ++completes;
        Tween::To([this] { return value; }, [this](float v) { value = v; }, 0.0f, 0.5f)
            .SetEase(Ease::Linear)
            .OnComplete([this] { ++completes; });
    });
    h.StepFrames(30);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(completes, 1);
    // First frame of the second tween: 1/30 of the way from 10 to 0, so 9.667. Had it also moved
    // in the frame that created it, it would be one step further here.
    h.StepFrames(1);
    EXPECT_NEAR(value, 10.0f - 10.0f / 30, 1e-3);
    h.StepFrames(29);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(completes, 2);
}

TEST_F(TweenRun, AFailingCallbackStopsOnlyItsTween) {
    float other = 0;
    TweenHandle bad = Linear().OnUpdate([] { throw std::runtime_error("boom"); });
    TweenHandle good = Tween::To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 0.5f);
    // The exception is caught and logged inside the update, so the step returns normally and the
    // tween made after the failing one still gets its turn.
    h.StepFrames(2);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_TRUE(Log::Contains("Tween failed: boom", LogLevel::Error));
    h.StepSeconds(0.5);
    EXPECT_EQ(other, 1.0f);
}

TEST_F(TweenRun, ZeroDurationEndsOnItsFirstUpdate) {
    Linear(7, 0);
    h.StepFrames(1);
    EXPECT_EQ(value, 7.0f);
    EXPECT_EQ(completes, 1);
}

TEST(TransformTweens, MoveScaleAndRotate) {
    Harness h;
    SceneObject* parent = h.Create("Parent");
    parent->transform().localPosition = {100, 0, 0};
    SceneObject* child = h.Create("Child", parent);
    child->transform().SetLocalEulerAngles({0, 0, 350});

    // The parent's tween is made first, so the child's world position is written after it.
    Tween::LocalMoveY(parent->transform(), 5, 1).SetEase(Ease::Linear);
    // Move aims at a world position. With the parent ending at (100, 5), the child's local
    // position must end at (10, 15); written before the parent's last step, it would be off by
    // that step.
    Tween::Move(child->transform(), {110, 20, 0}, 1).SetEase(Ease::Linear);
    Tween::LocalRotate(child->transform(), {0, 0, 10}, 1).SetEase(Ease::Linear);
    Tween::Scale(child->transform(), {3, 3, 1}, 1).SetEase(Ease::InOutBack);
    h.StepSeconds(0.5);
    // The shorter way from 350 to 10 passes 0, not 180.
    float z = child->transform().localEulerAngles().z;
    // The angle lies at the seam, so a tiny rounding error may read as just above 0 or just below
    // 360; both are accepted.
    EXPECT_TRUE(z < 1 || z > 359) << z;
    EXPECT_NEAR(parent->transform().localPosition.y, 2.5f, 0.05f);
    EXPECT_EQ(parent->transform().localPosition.x, 100.0f);
    h.StepSeconds(0.5);
    EXPECT_NEAR(child->transform().position().x, 110.0f, 1e-3);
    EXPECT_NEAR(child->transform().position().y, 20.0f, 1e-3);
    EXPECT_NEAR(child->transform().localEulerAngles().z, 10.0f, 1e-3);
    EXPECT_EQ(child->transform().localScale, Vector3(3, 3, 1));
}

TEST(TransformTweens, AnchoredMoveNeedsARectangle) {
    Harness h;
    SceneObject* panel = h.Create("Panel");
    EXPECT_FALSE(Tween::AnchoredMove(panel->transform(), {5, 5}, 1).IsActive());
    EXPECT_TRUE(Log::Contains("'Panel' has no rectangle transform", LogLevel::Error));
    // The rectangle has to exist before the tween is made. The first call found none, logged an
    // error and returned an inert handle.
    panel->EnsureRectTransform().anchoredPosition = {10, 0};
    Tween::AnchoredMove(panel->transform(), {20, -10}, 1).SetEase(Ease::Linear);
    h.StepSeconds(0.5);
    EXPECT_NEAR(panel->rectTransform()->anchoredPosition.x, 15.0f, 1e-3);
    h.StepSeconds(0.5);
    EXPECT_EQ(panel->rectTransform()->anchoredPosition, Vector2(20, -10));
}

TEST(TransformTweens, FadeChangesOnlyTheAlpha) {
    Harness h;
    Color c{0.2f, 0.4f, 0.6f, 1};
    SceneObject* host = h.Create("Graphic");
    Tween::Fade(
        host, [&] { return c; }, [&](Color v) { c = v; }, 0, 0.5f);
    h.StepFrames(10);
    // Ten frames into the fade, red changes from 0.2 to 0.9. The tween must read the colour afresh
    // and replace just its alpha, or the old red would come back.
    c.r = 0.9f; // another writer of the colour is not undone
    h.StepSeconds(0.5);
    EXPECT_EQ(c, Color(0.9f, 0.4f, 0.6f, 0));
}

// A routine that waits for a tween to end.
class Waiter : public Component {
public:
    bool done = false;
    // Takes the handle by value, so the coroutine keeps its own copy while it is suspended.
    Routine Wait(TweenHandle t) {
        co_await t;
        done = true;
    }
};

// The second round repeats everything in a new world after the first one is gone, which would show
// up state left over from it.
TEST(TweenWorlds, EachWorldRunsItsOwnTweensAndRoutinesCanAwaitThem) {
    for (int round = 0; round < 2; ++round) {
        Harness h;
        float v = 0;
        TweenHandle t = Tween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.5f);
        auto* w = h.Create("W")->AddComponent<Waiter>();
        w->StartRoutine(w->Wait(t), "Wait");
        h.StepSeconds(0.5);
        EXPECT_EQ(v, 1.0f);
        // The tween has ended within the half second; one more frame gives the waiting routine its
        // turn to resume.
        h.StepFrames(1);
        EXPECT_TRUE(w->done);
    }
}

} // namespace
} // namespace engine
