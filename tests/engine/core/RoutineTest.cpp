/*
 * Runs coroutine routines in a stepped test world and checks when they resume, how they end and
 * whether their frames are released. The fixture adds one component to an object and steps to
 * frame 1, so expected stamps count from there. The routines write tagged entries into the same
 * event list as the component's Update and LateUpdate hooks, which makes the order inside a frame
 * visible. A static count of live locals shows whether stopped, failed or destroyed routines have
 * unwound; setup resets it and the list before each test.
 */
#include "CoreTestSupport.h"

#include "engine/core/Routine.h"
#include "engine/core/RoutineScheduler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace coretest;
using engine::Ref;
using engine::Routine;
using engine::SceneObject;
using engine::testing::Harness;
using ::testing::ElementsAre;

namespace {

std::uint64_t Frame() {
    return engine::Time::frameCount();
}
// Stamps an entry with its frame, so "after0" recorded in frame 2 becomes "after0@2" and one
// comparison checks both order and timing.
std::string At(const std::string& what) {
    return what + "@" + std::to_string(Frame());
}

// Counts live routine locals, so a stopped routine can be seen to have unwound.
struct Guard {
    static inline int alive = 0;
    Guard() { ++alive; }
    ~Guard() { --alive; }
    // A copy would lower the count on destruction without ever having raised it.
    Guard(const Guard&) = delete;
};

// Derives from nothing, yet a routine can await a shared_ptr to it; IsDone() is all it offers for
// a wait to ask.
struct Job {
    bool done = false;
    bool IsDone() const { return done; }
};

class Runner : public engine::Component {
public:
    bool flag = false;
    int steps = 0;
    int afterDestroy = 0;
    std::shared_ptr<Job> job;
    engine::RoutineHandle other;

    void Update() override { Record(At("Update")); }
    void LateUpdate() override { Record(At("LateUpdate")); }

    // The zero-second wait still gives up the current frame, and the half second is then counted
    // from the frame in which the routine resumed.
    Routine FirstWait() {
        Record(At("before"));
        co_await engine::Seconds(0);
        Record(At("after0"));
        co_await engine::Seconds(0.5);
        Record(At("after0.5"));
    }

    Routine Child(int n) {
        Record(At("child" + std::to_string(n)));
        co_await engine::NextFrame();
    }
    Routine Instant() { co_return; }
    Routine ThreeChildren() {
        co_await Child(1);
        co_await Child(2);
        co_await Child(3);
        co_await Instant();
        Record(At("parent done"));
    }

    // Every await here completes inside the StartRoutine call. If each finished child resumed its
    // parent through a nested call, the stack would grow with the loop count.
    Routine LongChain() {
        for (int i = 0; i < 100000; ++i)
            co_await Instant();
        ++steps;
    }

    // Each level holds a Guard while it awaits the level below, and the bottom sleeps far longer
    // than a test steps. Depth n therefore keeps n + 1 guards alive.
    Routine Deep(int depth) {
        Guard g;
        if (depth > 0)
            co_await Deep(depth - 1);
        else
            co_await engine::Seconds(1000);
        ++steps;
    }

    Routine Timed(bool real) {
        if (real)
            co_await engine::RealSeconds(0.25);
        else
            co_await engine::Seconds(0.25);
        Record(real ? "real done" : "scaled done");
    }

    // The members flag, job and other are looked at when their waits are reached, so a test can
    // change them between frames and let the routine through one wait at a time.
    Routine Kinds() {
        co_await engine::NextFrame();
        Record(At("next"));
        co_await engine::EndOfFrame();
        Record(At("end"));
        co_await engine::Until([] { return true; });
        Record(At("until-true"));
        auto flagged = engine::Until([this] { return flag; }); // named: no capturing lambda inside co_await
        co_await flagged;
        Record(At("until-flag"));
        co_await job;
        Record(At("job"));
        co_await other;
        Record(At("other"));
    }
    Routine Sleeper(double s) {
        co_await engine::Seconds(s);
        Record(At("sleeper"));
    }

    // Reads other during StartRoutine, before a frame passes, so the handle must be assigned
    // first.
    Routine AwaitOther() {
        co_await other;
        Record(At("awaited"));
    }

    // Takes the tag by value: the coroutine keeps its own copy across waits, where a reference to
    // a caller's temporary would dangle. The loop has no exit, so the routine must be stopped from
    // outside.
    Routine Named(std::string tag) {
        Guard g;
        for (;;) {
            ++steps;
            Record(tag);
            co_await engine::NextFrame();
        }
    }

    // Stops itself by name and starts its replacement under the same name, in one step.
    Routine Replacing(int generation) {
        Guard g;
        Record("gen" + std::to_string(generation));
        co_await engine::NextFrame();
        if (generation < 3) {
            // Stopping itself does not cut the current step short: the replacement is still
            // started, and this generation goes away at the next wait. The stop comes first, while
            // the name belongs to this generation alone.
            StopRoutine("Loop");
            StartRoutine(Replacing(generation + 1), "Loop");
        }
        co_await engine::NextFrame();
        Record("survived gen" + std::to_string(generation));
    }

    Routine Thrower() {
        co_await engine::NextFrame();
        throw std::runtime_error("routine boom");
    }
    Routine ThrowingChild() {
        Guard g;
        // The child's exception leaves through this await, so the record below is skipped and the
        // Guard is released.
        co_await Thrower();
        Record("parent went on");
    }

    Routine DestroysHost() {
        Guard g;
        co_await engine::NextFrame();
        engine::DestroyImmediate(gameObject());
        afterDestroy = 1; // the component's memory lives to the end of the frame
        co_await engine::NextFrame();
        afterDestroy = 2;
    }

    // Shuts the world down from inside its own step: its locals and its component must outlive the
    // call, which returns into them.
    Routine ShutsDown(bool inAFrame) {
        Guard g;
        if (inAFrame) co_await engine::NextFrame();
        engine::World::Current()->Shutdown();
        // Reads the count after Shutdown has returned, so a 1 here proves that this routine's own
        // locals are still there.
        Record(At("asked, guards " + std::to_string(Guard::alive)));
        ++steps;
        co_await engine::NextFrame();
        Record("resumed after the shutdown");
    }

    Routine Counter() {
        for (;;) {
            ++steps;
            co_await engine::NextFrame();
        }
    }
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearEvents();
        Guard::alive = 0;
        obj = h.Create("R");
        r = obj->AddComponent<Runner>();
        // Takes the frame count to 1 and gets the first hooks over with; the clear below drops
        // what they recorded.
        h.StepFrames(1);
        ClearEvents();
    }
    // What the routines recorded, without the per-frame hooks.
    std::vector<std::string> Routines() {
        std::vector<std::string> out;
        // With position 0, rfind can match only at the start, which makes this a prefix test. Both
        // prefixes are needed, as "LateUpdate@" does not begin with "Update@".
        for (auto& e : Events())
            if (e.rfind("Update@", 0) != 0 && e.rfind("LateUpdate@", 0) != 0) out.push_back(e);
        return out;
    }

    Harness h;
    SceneObject* obj = nullptr;
    Runner* r = nullptr;
};

TEST_F(RoutineTest, StartingRunsAtOnceUpToTheFirstWaitAndZeroSecondsIsNextFrame) {
    r->StartRoutine(r->FirstWait());
    EXPECT_THAT(Events(), ElementsAre("before@1"));
    h.StepFrames(1);
    // Routines resume after Update and before LateUpdate.
    EXPECT_THAT(Events(), ElementsAre("before@1", "Update@2", "after0@2", "LateUpdate@2"));
    ClearEvents();
    // The wait began in frame 2 and needs 30 frames of 1/60 s, so frame 31 is still too early and
    // frame 32 resumes it.
    h.StepFrames(29); // 0.483 s after the wait began
    EXPECT_TRUE(Routines().empty());
    h.StepFrames(1);
    EXPECT_THAT(Routines(), ElementsAre("after0.5@32"));
}

TEST_F(RoutineTest, AParentAwaitingFinishedChildrenGainsNoFrame) {
    r->StartRoutine(r->ThreeChildren());
    h.StepFrames(3);
    // Each child waits one frame; the parent goes on in the frame each one ends, and the last, instant
    // child costs nothing.
    EXPECT_THAT(Routines(), ElementsAre("child1@1", "child2@2", "child3@3", "parent done@4"));
}

TEST_F(RoutineTest, ALongChainOfInstantChildrenKeepsTheStackFlat) {
    auto handle = r->StartRoutine(r->LongChain());
    EXPECT_EQ(r->steps, 1);
    EXPECT_TRUE(handle.IsDone());
    EXPECT_EQ(h.world().routines().Count(), 0u);
}

TEST_F(RoutineTest, DestroyingADeepChainOfSuspendedChildrenUnwindsEveryFrame) {
    r->StartRoutine(r->Deep(100000), "deep");
    // Levels 100000 down to 0 make 100001 guards. Releasing them with one nested call per level
    // could exhaust the stack.
    EXPECT_EQ(Guard::alive, 100001);
    engine::DestroyImmediate(obj);
    EXPECT_EQ(Guard::alive, 0);
    EXPECT_EQ(h.world().routines().Count(), 0u);
    h.StepFrames(1);
}

TEST_F(RoutineTest, TimeScaleZeroFreezesScaledWaitsButNotRealOnes) {
    engine::Time::SetTimeScale(0);
    r->StartRoutine(r->Timed(false));
    r->StartRoutine(r->Timed(true));
    // A second of real time outlasts the 0.25 s real wait, while the scaled wait makes no progress
    // at all.
    h.StepSeconds(1);
    EXPECT_THAT(Routines(), ElementsAre("real done"));
    engine::Time::SetTimeScale(1);
    h.StepSeconds(0.3);
    EXPECT_THAT(Routines(), ElementsAre("real done", "scaled done"));
}

TEST_F(RoutineTest, EveryKindOfWait) {
    r->job = std::make_shared<Job>();
    r->other = r->StartRoutine(r->Sleeper(0.1)); // ends at frame 7
    r->StartRoutine(r->Kinds());
    h.StepFrames(1);
    // NextFrame resumes in the routines phase; EndOfFrame after LateUpdate of the same frame; an Until
    // that already holds goes on at once.
    EXPECT_THAT(Events(), ElementsAre("Update@2", "next@2", "LateUpdate@2", "end@2", "until-true@2"));
    ClearEvents();
    h.StepFrames(3);
    EXPECT_TRUE(Routines().empty());
    r->flag = true;
    h.StepFrames(1);
    EXPECT_THAT(Routines(), ElementsAre("until-flag@6"));
    ClearEvents();
    // The sleeper ends in frame 7 while the other routine is still held by the job, which is
    // marked done only after frame 8.
    h.StepFrames(2);
    EXPECT_THAT(Routines(), ElementsAre("sleeper@7"));
    r->job->done = true;
    h.StepFrames(1);
    // The awaited routine ended long ago: the handle is done and the wait goes on at once.
    EXPECT_THAT(Routines(), ElementsAre("sleeper@7", "job@9", "other@9"));
}

TEST_F(RoutineTest, AwaitingARunningRoutineHandleResumesOnceItEnds) {
    r->other = r->StartRoutine(r->Sleeper(0.1)); // ends at frame 7
    r->StartRoutine(r->AwaitOther());
    h.StepFrames(5);
    EXPECT_TRUE(Routines().empty());
    h.StepFrames(2);
    auto got = Routines();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], "sleeper@7");
    if (got.size() == 1) {
        h.StepFrames(1);
        got = Routines();
    }
    // Polled once a frame: at most one frame after the awaited one ended.
    EXPECT_THAT(
        got, ::testing::AnyOf(ElementsAre("sleeper@7", "awaited@7"), ElementsAre("sleeper@7", "awaited@8")));
}

TEST_F(RoutineTest, AwaitingADoneJobContinuesAtOnce) {
    r->job = std::make_shared<Job>();
    r->job->done = true;
    // With flag and job satisfied beforehand and other left an empty handle, just NextFrame and
    // EndOfFrame suspend, so all the records fall in frame 2.
    r->flag = true;
    r->StartRoutine(r->Kinds());
    h.StepFrames(1);
    EXPECT_THAT(Routines(),
                ElementsAre("next@2", "end@2", "until-true@2", "until-flag@2", "job@2", "other@2"));
}

TEST_F(RoutineTest, StopByNameUnwindsTheRoutine) {
    r->StartRoutine(r->Named("a"), "A");
    r->StartRoutine(r->Named("b"), "B");
    EXPECT_TRUE(r->IsRoutineRunning("A"));
    EXPECT_EQ(Guard::alive, 2);
    r->StopRoutine("A");
    EXPECT_FALSE(r->IsRoutineRunning("A"));
    EXPECT_TRUE(r->IsRoutineRunning("B"));
    EXPECT_EQ(Guard::alive, 1);
    h.StepFrames(2);
    EXPECT_THAT(Routines(), ElementsAre("a", "b", "b", "b"));
    auto handle = r->StartRoutine(r->Named("c"));
    handle.Stop();
    EXPECT_TRUE(handle.IsDone());
    r->StopAllRoutines();
    EXPECT_EQ(Guard::alive, 0);
}

TEST_F(RoutineTest, ARoutineMayStopItselfAndStartItsReplacement) {
    r->StartRoutine(r->Replacing(1), "Loop");
    // The generations start in frames 1, 2 and 3; the third passes two waits and ends in frame 5,
    // within these six steps.
    h.StepFrames(6);
    // Each generation stopped itself at its second step; only the last ran to the end.
    EXPECT_THAT(Routines(), ElementsAre("gen1", "gen2", "gen3", "survived gen3"));
    EXPECT_EQ(Guard::alive, 0);
    EXPECT_FALSE(r->IsRoutineRunning("Loop"));
}

TEST_F(RoutineTest, DeactivatingTheObjectStopsRoutinesDisablingTheComponentDoesNot) {
    r->StartRoutine(r->Counter());
    h.StepFrames(2);
    EXPECT_EQ(r->steps, 3);
    r->SetEnabled(false);
    h.StepFrames(2);
    EXPECT_EQ(r->steps, 5);
    obj->SetActive(false);
    h.StepFrames(2);
    EXPECT_EQ(r->steps, 5);
    // Reactivation does not bring stopped routines back, so the count stays at 5.
    obj->SetActive(true);
    h.StepFrames(2);
    EXPECT_EQ(r->steps, 5);
    // An inactive object starts no routine.
    obj->SetActive(false);
    EXPECT_FALSE(r->StartRoutine(r->Counter()));
    EXPECT_EQ(h.world().routines().Count(), 0u);
}

TEST_F(RoutineTest, AFailingRoutineIsLoggedAndStoppedAndTheFrameGoesOn) {
    r->StartRoutine(r->Thrower(), "Boom");
    r->StartRoutine(r->ThrowingChild(), "Parent");
    r->StartRoutine(r->Counter());
    h.StepFrames(2);
    EXPECT_TRUE(
        engine::Log::Contains("Routine 'Boom' of Runner failed: routine boom", engine::LogLevel::Error) ||
        engine::Log::Contains("routine boom", engine::LogLevel::Error));
    EXPECT_FALSE(r->IsRoutineRunning("Boom"));
    EXPECT_FALSE(r->IsRoutineRunning("Parent"));
    EXPECT_THAT(Events(), ::testing::Not(::testing::Contains("parent went on")));
    EXPECT_THAT(Events(), ::testing::Contains("LateUpdate@2"));
    // One step at the start and one in each of two frames: the failures beside it did not hold the
    // counter up.
    EXPECT_EQ(r->steps, 3);
    EXPECT_EQ(Guard::alive, 0);
}

TEST_F(RoutineTest, DestroyingItsOwnHostStopsTheRoutineAfterItsStep) {
    // Turns false once the component is destroyed, which the raw pointer r cannot show.
    Ref<Runner> ref(r);
    r->StartRoutine(r->DestroysHost());
    h.StepFrames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Guard::alive, 0);
    EXPECT_EQ(h.world().routines().Count(), 0u);
    h.StepFrames(2);
}

TEST_F(RoutineTest, AShutdownAskedForByARoutineDuringAFrameHappensAfterIt) {
    r->StartRoutine(r->ShutsDown(true));
    // The frame count rises before routines resume, so the expected stamp is one above the current
    // value.
    const auto frame = std::to_string(Frame() + 1);
    h.StepFrames(1);
    // The rest of the frame ran over live objects; then everything went.
    EXPECT_THAT(Events(), ::testing::IsSupersetOf({"asked, guards 1@" + frame, "LateUpdate@" + frame}));
    EXPECT_TRUE(h.world().isQuitting());
    EXPECT_EQ(Guard::alive, 0);
    EXPECT_EQ(h.world().routines().Count(), 0u);
    h.StepFrames(1);
    EXPECT_THAT(Events(), ::testing::Not(::testing::Contains("resumed after the shutdown")));
}

TEST_F(RoutineTest, ARoutineThatShutsDownOutsideAFrameFinishesItsStepFirst) {
    r->StartRoutine(r->ShutsDown(false));
    EXPECT_TRUE(h.world().isQuitting());
    // No frame has been stepped: StartRoutine itself ran the routine through Shutdown and on to
    // its next wait.
    EXPECT_THAT(Routines(), ElementsAre("asked, guards 1@" + std::to_string(Frame())));
    EXPECT_EQ(Guard::alive, 0); // gone at its next wait
    EXPECT_EQ(h.world().routines().Count(), 0u);
}

TEST_F(RoutineTest, RoutinesAreStoppedWhenTheWorldGoes) {
    {
        Harness local;
        auto* o = local.Create("X")->AddComponent<Runner>();
        o->StartRoutine(o->Deep(100));
        // Depth 100 gives 101 guards, still asleep when the local world is destroyed at the end of
        // this scope.
        EXPECT_EQ(Guard::alive, 101);
    }
    EXPECT_EQ(Guard::alive, 0);
}

} // namespace
