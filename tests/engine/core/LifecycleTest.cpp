/*
 * Pins down the order in which a world calls component hooks when components are added, activated,
 * disabled, stepped and destroyed, along with the clock, references and lookups that depend on it.
 * The test components write lines to one shared event log. A test acts on the world, steps some
 * frames and compares the log with an exact list, clearing it between stages so that a list covers
 * one stage alone. Creation and activation log at once, while Start, updates and queued
 * destruction need a stepped frame.
 */
#include "CoreTestSupport.h"

#include "engine/core/Messages.h"
#include "engine/core/Object.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using namespace coretest;
using engine::Ref;
using engine::SceneObject;
using engine::testing::Harness;
using ::testing::ElementsAre;

// The message name is what Invoke looks up: the frame order test calls Ping through the string
// given here.
void Recorder::Register(engine::TypeBuilder<Recorder>& t) {
    t.Base<engine::Component>();
    t.Setting("label", &Recorder::label);
    t.Message("Ping", &Recorder::Ping);
}
TOVRA_REGISTER_TYPE(coretest::Recorder, "Test.Recorder");

namespace {

// Adds a recorder to another object from inside its own Awake, to show nesting.
class Spawner : public engine::Component {
public:
    // The begin and end lines bracket the creation, so whatever the new recorder logs between them
    // ran inside AddComponent and was not queued.
    void Awake() override {
        Record("Spawner.Awake.begin");
        auto* other = SceneObject::Create("Spawned");
        other->AddComponent<Recorder>();
        Record("Spawner.Awake.end");
    }
    void Update() override {
        if (!spawnInUpdate) return;
        // Cleared before the object is made, so one request spawns one object and later frames add
        // none.
        spawnInUpdate = false;
        Record("Spawner.Update.begin");
        SceneObject::Create("Late")->AddComponent<Recorder>();
        Record("Spawner.Update.end");
    }
    bool spawnInUpdate = false;
};

// Destroys its own host from inside a hook and keeps using its own members afterwards.
class SelfDestroyer : public engine::Component {
public:
    // Marks that the destruction was already asked for, so Update does it once. Writing it after
    // the destroy call also touches the component's own memory.
    int after = 0;
    bool immediate = true;
    void Update() override {
        if (after) return;
        if (immediate)
            engine::DestroyImmediate(gameObject());
        else
            engine::Destroy(gameObject());
        // Still valid memory until the end of the frame.
        after = 1;
        // Reads the name through the destroyed component, so the name has to outlive the destroy
        // call too.
        Record(name() + ".after");
    }
    void OnDisable() override { Record("SelfDestroyer.OnDisable"); }
    void OnDestroy() override { Record("SelfDestroyer.OnDestroy"); }
};

// Runs whatever the test gives it from its hooks.
class Hooked : public engine::Component {
public:
    // An empty function is skipped. Since Awake runs inside AddComponent on an active object,
    // onAwake takes effect only if the component is added to an inactive object and the function
    // is set before activation.
    std::function<void(Hooked&)> onAwake, onUpdate;
    void Awake() override {
        if (onAwake) onAwake(*this);
    }
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
};

class LifecycleTest : public ::testing::Test {
protected:
    // The event log is shared between tests, so lines left by an earlier one would break the exact
    // lists.
    void SetUp() override { ClearEvents(); }
    Harness h;
};

TEST_F(LifecycleTest, AwakeAndOnEnableRunInsideAddComponentStartWaitsForTheNextFrame) {
    auto* o = h.Create("A");
    o->AddComponent<Recorder>();
    EXPECT_THAT(Events(), ElementsAre("A.Awake", "A.OnEnable"));
    ClearEvents();
    // Two frames show that Start comes once, before the first Update, and is not repeated.
    h.StepFrames(2);
    EXPECT_THAT(Events(), ElementsAre("A.Start", "A.Update", "A.LateUpdate", "A.Update", "A.LateUpdate"));
}

TEST_F(LifecycleTest, HooksNestInsideAnotherComponentsCallback) {
    h.Create("S")->AddComponent<Spawner>();
    EXPECT_THAT(Events(),
                ElementsAre("Spawner.Awake.begin", "Spawned.Awake", "Spawned.OnEnable", "Spawner.Awake.end"));
}

TEST_F(LifecycleTest, SetActiveAndAddComponentNestInsideAnotherObjectsActivation) {
    auto* dormant = h.Create("Dormant");
    // Switched off before the recorder is added, which holds back its Awake until the object is
    // activated.
    dormant->SetActive(false);
    dormant->AddComponent<Recorder>();
    auto* outer = h.Create("Outer");
    outer->SetActive(false);
    // Added before Outer's recorder, because activation wakes components in the order they were
    // added and the nested activation has to happen first.
    auto* hooked = outer->AddComponent<Hooked>();
    outer->AddComponent<Recorder>();
    hooked->onAwake = [dormant](Hooked&) {
        Record("Outer.Hooked.Awake.begin");
        dormant->SetActive(true);
        Record("Outer.Hooked.Awake.end");
    };
    // Dormant goes through its whole activation inside the first component's Awake, and only then
    // does Outer's own pass go on to its recorder.
    outer->SetActive(true);
    EXPECT_THAT(Events(), ElementsAre("Outer.Hooked.Awake.begin", "Dormant.Awake", "Dormant.OnEnable",
                                      "Outer.Hooked.Awake.end", "Outer.Awake", "Outer.OnEnable"));
}

TEST_F(LifecycleTest, TheFrameRunsItsPhasesInOrder) {
    using Phase = engine::World::Phase;
    auto& w = h.world();
    // One hook per phase, so the log shows where the component callbacks fall between them.
    for (auto [phase, label] : {std::pair{Phase::Input, "input"}, std::pair{Phase::Tweens, "tweens"},
                                std::pair{Phase::Layout, "layout"}, std::pair{Phase::Render, "render"},
                                std::pair{Phase::EndOfFrame, "end hook"}}) {
        std::string text = label;
        w.AddHook(phase, [text] { Record(text); });
    }
    auto* o = h.Create("A");
    o->AddComponent<Recorder>();
    auto* doomed = h.Create("Doomed");
    // Disabled after it woke, so Doomed logs no updates and no OnDisable, and its single OnDestroy
    // line marks the moment of the sweep.
    doomed->AddComponent<Recorder>()->SetEnabled(false);
    ClearEvents();
    engine::Destroy(doomed);
    // Runs after the sweep of destroyed objects, and once: the second frame below does not repeat
    // it.
    w.AtEndOfFrame([] { Record("after frame"); });
    // A delay of zero does not call at once. The message waits for the next frame and arrives
    // after Update, before the tweens.
    o->GetComponent<Recorder>()->Invoke("Ping", 0);
    h.StepFrames(1);
    EXPECT_THAT(Events(), ElementsAre("input", "A.Start", "A.Update", "A.Ping", "tweens", "A.LateUpdate",
                                      "layout", "render", "end hook", "Doomed.OnDestroy", "after frame"));
    ClearEvents();
    // Start, the invoked message, the destruction and the end-of-frame callback were all used up
    // by the first frame.
    h.StepFrames(1);
    EXPECT_THAT(Events(),
                ElementsAre("input", "A.Update", "tweens", "A.LateUpdate", "layout", "render", "end hook"));
}

TEST_F(LifecycleTest, ComponentsMadeByInputHandlersStartOnTheNextFrame) {
    bool made = false;
    h.world().AddHook(engine::World::Phase::Input, [&] {
        // The hook runs in each frame's input phase; without this flag the second step would make
        // another Screen.
        if (made) return;
        made = true;
        h.Create("Screen")->AddComponent<Recorder>();
    });
    // Input comes before Start within a frame, yet a component made there is not started until the
    // frame after.
    h.StepFrames(1);
    EXPECT_THAT(Events(), ElementsAre("Screen.Awake", "Screen.OnEnable"));
    ClearEvents();
    h.StepFrames(1);
    EXPECT_THAT(Events(), ElementsAre("Screen.Start", "Screen.Update", "Screen.LateUpdate"));
}

TEST_F(LifecycleTest, TheClockFollowsTheTimeScale) {
    h.StepFrames(1);
    EXPECT_EQ(engine::Time::frameCount(), 1u);
    EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 1.0f / 60);
    engine::Time::SetTimeScale(0.5f);
    // Sixty frames at half speed add 0.5 s of scaled and 1 s of real time to the 1/60 s already
    // passed, hence 1/60 + 0.5 against 61/60.
    h.StepFrames(60);
    EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 0.5f / 60);
    EXPECT_FLOAT_EQ(engine::Time::unscaledDeltaTime(), 1.0f / 60);
    EXPECT_NEAR(engine::Time::time(), 1.0 / 60 + 0.5, 1e-9);
    EXPECT_NEAR(engine::Time::unscaledTime(), 61.0 / 60, 1e-9);
    // A negative scale is raised to zero, so time can stop but not run backwards.
    engine::Time::SetTimeScale(-1);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
}

TEST_F(LifecycleTest, ComponentMadeDuringUpdateStartsNextFrame) {
    auto* s = h.Create("S")->AddComponent<Spawner>();
    // Lets the recorder spawned in Awake go through its Start before the stage under test.
    h.StepFrames(1);
    ClearEvents();
    s->spawnInUpdate = true;
    h.StepFrames(1);
    // The recorder spawned in Awake keeps logging its updates, which are dropped here so that the
    // lists hold just the late object and its spawner. Finding the text at position 0 makes this a
    // prefix test.
    std::erase_if(Events(), [](const std::string& e) { return e.rfind("Spawned.", 0) == 0; });
    // Awake and OnEnable at once, but no Update nor LateUpdate in the frame it was made.
    EXPECT_THAT(Events(),
                ElementsAre("Spawner.Update.begin", "Late.Awake", "Late.OnEnable", "Spawner.Update.end"));
    ClearEvents();
    h.StepFrames(1);
    std::erase_if(Events(), [](const std::string& e) { return e.rfind("Spawned.", 0) == 0; });
    EXPECT_THAT(Events(), ElementsAre("Late.Start", "Late.Update", "Late.LateUpdate"));
}

TEST_F(LifecycleTest, InactiveObjectAwakesOnlyWhenFirstActivated) {
    auto* parent = h.Create("P");
    parent->SetActive(false);
    // The child's own flag stays on; it is inactive only through its parent, which is why the two
    // checks below differ.
    auto* child = h.Create("C", parent);
    parent->AddComponent<Recorder>();
    child->AddComponent<Recorder>();
    h.StepFrames(2);
    EXPECT_TRUE(Events().empty());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());

    // Activation goes down the tree, the parent's hooks completing before the child's begin.
    parent->SetActive(true);
    EXPECT_THAT(Events(), ElementsAre("P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable"));
    ClearEvents();
    parent->SetActive(false);
    EXPECT_THAT(Events(), ElementsAre("P.OnDisable", "C.OnDisable"));
    ClearEvents();
    parent->SetActive(true);
    EXPECT_THAT(Events(), ElementsAre("P.OnEnable", "C.OnEnable")); // Awake only once
    ClearEvents();
    // The first frame stepped while active, so both Starts are still due. Hooks run phase by phase
    // across the objects, not object by object.
    h.StepFrames(1);
    EXPECT_THAT(Events(),
                ElementsAre("P.Start", "C.Start", "P.Update", "C.Update", "P.LateUpdate", "C.LateUpdate"));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdatesAndStartsWhenEnabled) {
    auto* o = h.Create("A");
    auto* r = o->AddComponent<Recorder>();
    // Disabled before a frame has passed, so its Start stays pending and runs in the first frame
    // after it is enabled again.
    r->SetEnabled(false);
    EXPECT_THAT(Events(), ElementsAre("A.Awake", "A.OnEnable", "A.OnDisable"));
    ClearEvents();
    h.StepFrames(2);
    EXPECT_TRUE(Events().empty());
    r->SetEnabled(true);
    EXPECT_THAT(Events(), ElementsAre("A.OnEnable"));
    ClearEvents();
    h.StepFrames(1);
    EXPECT_THAT(Events(), ElementsAre("A.Start", "A.Update", "A.LateUpdate"));

    // A component disabled on an inactive object awakes on activation but is not enabled.
    ClearEvents();
    auto* off = h.Create("B");
    off->SetActive(false);
    // Nothing is logged here, since the object is inactive. Awake depends on the object being
    // active, OnEnable on the component being enabled as well.
    off->AddComponent<Recorder>()->SetEnabled(false);
    off->SetActive(true);
    EXPECT_THAT(Events(), ElementsAre("B.Awake"));
}

TEST_F(LifecycleTest, DestroyHappensAtEndOfFrameAndRefsReadNull) {
    auto* o = h.Create("A");
    auto* child = h.Create("Kid", o);
    o->AddComponent<Recorder>();
    child->AddComponent<Recorder>();
    // Gets both Starts out of the way, so the list below holds only the frame of the destruction.
    h.StepFrames(1);
    Ref<SceneObject> ref(o);
    Ref<Recorder> cref(child->GetComponent<Recorder>());
    ClearEvents();
    // Only queues the object. Until the sweep, references hold and lookups still find it, and its
    // child goes with it.
    engine::Destroy(o);
    EXPECT_TRUE(ref);
    EXPECT_EQ(h.Find("A"), o);
    h.StepFrames(1);
    // It still took part in the frame it was destroyed in; disable hooks come before destroy hooks.
    EXPECT_THAT(Events(), ElementsAre("A.Update", "Kid.Update", "A.LateUpdate", "Kid.LateUpdate",
                                      "A.OnDisable", "Kid.OnDisable", "A.OnDestroy", "Kid.OnDestroy"));
    EXPECT_FALSE(ref);
    EXPECT_TRUE(ref.WasDestroyed());
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_FALSE(cref);
    EXPECT_EQ(h.Find("A"), nullptr);
}

TEST_F(LifecycleTest, ACallbackBoundWhileAliveReachesItsObjectUntilItIsDestroyed) {
    auto* r = h.Create("A")->AddComponent<Recorder>();
    // Two ways to bind: a member function, or a callable that receives the living object first and
    // the call's own arguments after it.
    std::function<void()> ping = engine::WhileAlive(r, &Recorder::Ping);
    std::function<void(const std::string&)> say = engine::WhileAlive(
        r, [](Recorder& self, const std::string& word) { Record(self.Who() + "." + word); });
    ClearEvents();
    ping();
    say("hello");
    EXPECT_THAT(Events(), ElementsAre("A.Ping", "A.hello"));
    engine::Destroy(r->gameObject());
    h.StepFrames(1);
    ClearEvents();
    // The bound object is gone, so both calls quietly do nothing and need no check by the caller.
    ping();
    say("late");
    EXPECT_TRUE(Events().empty());
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForScaledTime) {
    Ref<SceneObject> ref(h.Create("A"));
    engine::Destroy(ref.get(), 0.5);
    // The two steps put the checks at 0.45 s and 0.55 s, on either side of the 0.5 s delay and
    // clear of frame rounding.
    h.StepSeconds(0.45);
    EXPECT_TRUE(ref);
    h.StepSeconds(0.1);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyImmediateDetachesAtOnceAndCodeGoesOnAfterDestroyingItsHost) {
    auto* o = h.Create("A");
    auto* d = o->AddComponent<SelfDestroyer>();
    Ref<SceneObject> ref(o);
    Ref<SelfDestroyer> dref(d);
    // Update runs in this frame and destroys its own host, so OnDisable and OnDestroy are logged
    // before the call returns and the after line comes last.
    h.StepFrames(1);
    // The destroyer ran its own hooks inside the call and went on writing to itself afterwards.
    EXPECT_THAT(Events(), ElementsAre("SelfDestroyer.OnDisable", "SelfDestroyer.OnDestroy", "A.after"));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(dref);
    EXPECT_EQ(h.Find("A"), nullptr);
    EXPECT_TRUE(h.world().ActiveScene().roots().empty());
}

TEST_F(LifecycleTest, DestroyImmediateIsNotFindableAtOnce) {
    auto* parent = h.Create("P");
    auto* kid = h.Create("Kid", parent);
    kid->AddComponent<Recorder>();
    Ref<SceneObject> ref(kid);
    engine::DestroyImmediate(kid);
    // No frame is stepped before these checks, so the path, child list and component searches must
    // have dropped the object inside the call itself.
    EXPECT_FALSE(ref);
    EXPECT_EQ(h.Find("P/Kid"), nullptr);
    EXPECT_EQ(parent->childCount(), 0);
    EXPECT_EQ(parent->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_TRUE(h.world().FindObjectsOfType<Recorder>(true).empty());
    // The frame's end has to cope with an object that was already detached.
    h.StepFrames(1);
}

TEST_F(LifecycleTest, DestroyOfAComponentLeavesTheObject) {
    auto* o = h.Create("A");
    auto* r = o->AddComponent<Recorder>();
    Ref<Recorder> ref(r);
    h.StepFrames(1);
    ClearEvents();
    // Queues the component alone: it still gets this frame's updates, and then its disable and
    // destroy hooks run while the object lives on.
    engine::Destroy(r);
    EXPECT_TRUE(ref);
    h.StepFrames(1);
    EXPECT_THAT(Events(), ElementsAre("A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"));
    EXPECT_FALSE(ref);
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(o->IsAlive());

    auto* r2 = o->AddComponent<Recorder>();
    Ref<Recorder> ref2(r2);
    // The immediate form empties the component list without a frame in between.
    h.world().DestroyImmediate(r2);
    EXPECT_FALSE(ref2);
    EXPECT_TRUE(o->components().empty());
}

TEST_F(LifecycleTest, StartRunsOnlyForObjectsAliveAtTheNextFrame) {
    auto* o = h.Create("A");
    o->AddComponent<Recorder>();
    engine::Destroy(o);
    // The second frame adds nothing, which shows that the object was swept at the end of the
    // first.
    h.StepFrames(2);
    // Start runs at the frame's beginning, the sweep at its end: the object saw one frame.
    EXPECT_THAT(Events(), ElementsAre("A.Awake", "A.OnEnable", "A.Start", "A.Update", "A.LateUpdate",
                                      "A.OnDisable", "A.OnDestroy"));
    ClearEvents();
    auto* b = h.Create("B");
    b->AddComponent<Recorder>();
    // Gone before a frame began, so Start never runs, though the disable and destroy hooks still
    // do.
    engine::DestroyImmediate(b);
    h.StepFrames(2);
    EXPECT_THAT(Events(), ElementsAre("B.Awake", "B.OnEnable", "B.OnDisable", "B.OnDestroy"));
}

TEST_F(LifecycleTest, AHookThatThrowsIsLoggedAndTheFrameGoesOn) {
    struct Thrower : engine::Component {
        void Update() override { throw std::runtime_error("broken update"); }
    };
    // Made before the recorder, so its Update throws first and the recorder's LateUpdate proves
    // that the rest of the frame still ran.
    h.Create("T")->AddComponent<Thrower>();
    h.Create("A")->AddComponent<Recorder>();
    h.StepFrames(1);
    EXPECT_TRUE(engine::Log::Contains("broken update", engine::LogLevel::Error));
    EXPECT_THAT(Events(), ::testing::Contains("A.LateUpdate"));
}

TEST_F(LifecycleTest, ApplicationQuitReachesActiveComponents) {
    struct Quitter : engine::Component {
        void OnApplicationQuit() override { Record("quit"); }
    };
    h.Create("Q")->AddComponent<Quitter>();
    // The quit hook is called from Shutdown itself; no frame has to be stepped for it.
    h.world().Shutdown();
    EXPECT_THAT(Events(), ElementsAre("quit"));
}

TEST_F(LifecycleTest, FindByPathNameTagAndKind) {
    auto* root = h.Create("Canvas");
    auto* hud = h.Create("HUD", root);
    auto* button = h.Create("Continue", hud);
    button->tag = "Player";
    button->AddComponent<Recorder>();
    // Makes the button inactive in the hierarchy, so the lookups below show which of them see
    // inactive objects.
    hud->SetActive(false);
    EXPECT_EQ(h.Find("Canvas/HUD/Continue"), button);
    // False leaves inactive objects out, while the harness's Find above includes them.
    EXPECT_EQ(h.world().FindPath("Canvas/HUD/Continue", false), nullptr);
    EXPECT_EQ(root->FindDescendant("Continue"), button);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), button->GetComponent<Recorder>());
    // The search upwards begins with the object itself, so the button finds its own recorder.
    EXPECT_EQ(button->GetComponentInParent<Recorder>(), button->GetComponent<Recorder>());
    EXPECT_EQ(button->Path(), "Canvas/HUD/Continue");
    EXPECT_TRUE(button->IsChildOf(root));

    auto* a = h.Create("a", root);
    auto* b = h.Create("b", root);
    // The children start as HUD, a, b. This gives b, HUD, a; the next move leaves a last, where it
    // already is; and index 1 finally gives b, a, HUD.
    b->SetAsFirstSibling();
    EXPECT_EQ(root->GetChild(0), b);
    EXPECT_EQ(b->GetSiblingIndex(), 0);
    a->SetAsLastSibling();
    EXPECT_EQ(root->GetChild(root->childCount() - 1), a);
    a->SetSiblingIndex(1);
    EXPECT_EQ(root->GetChild(1), a);
}

} // namespace
