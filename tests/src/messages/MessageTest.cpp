/*
 * These tests cover Message and CueObject, which switch scene objects on or off and call a named
 * method on their components. Send handles the first target at once and leaves the later ones to a
 * routine on the MessageManager, so the tests step the harness clock to let it move on. Probe
 * objects record what arrived, and activeSelf shows what was switched. The other cases cover
 * undoing an activation, unusable receivers and a sender destroyed halfway.
 */
#include "messages/Message.h"
#include "cues/ButtonEffectMessage.h"
#include "engine/core/Messages.h"
#include "engine/testing/Harness.h"
#include "messages/MessageManager.h"

#include <gtest/gtest.h>

namespace Test::Cues {

// Counts the named messages its object receives, with the frame they came in.
struct Probe : engine::Component {
    std::vector<std::uint64_t> frames;
    void Ping() { frames.push_back(engine::Time::frameCount()); }
    static void Register(engine::TypeBuilder<Probe>& t) {
        t.Base<engine::Component>();
        // Messages are found by this string, so it has to match the "Ping" the tests send.
        t.Message("Ping", &Probe::Ping);
    }
};
TOVRA_REGISTER_TYPE(Probe, "Test.Cues.Probe");

} // namespace Test::Cues

using Test::Cues::Probe;

namespace {

struct MessageFixture : ::testing::Test {
    engine::SceneObject* Target(const std::string& name, bool active = true) {
        auto* o = h.Create(name);
        o->AddComponent<Probe>();
        o->SetActive(active);
        return o;
    }
    // The routine is looked up on the manager, not on a sender, because it runs there.
    bool Running() { return MessageManager::Instance()->IsRoutineRunning("TargetsRoutine"); }
    engine::testing::Harness h;
};

} // namespace

TEST_F(MessageFixture, TargetsOneAfterAnotherWithDelayAndOneMoreFrame) {
    Message m;
    m.activation = EActivation::Activate;
    m.message = "Ping";
    m.delayBetweenTargets = 0.5f;
    auto* a = Target("A", false);
    auto* b = Target("B", false);
    // The null entry uses up a delay like a real target: A is handled at 0 s, the null at 0.5 s
    // and B at 1.0 s.
    m.targets = {engine::Ref<engine::SceneObject>(a), nullptr, engine::Ref<engine::SceneObject>(b)};
    h.StepFrames(1);
    m.Send();
    EXPECT_TRUE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    // No frame has passed since Send, so the first target gets its message within the call itself.
    EXPECT_EQ(a->GetComponent<Probe>()->frames.size(), 1u);
    // 0.5 s after A, the null entry; 0.5 s later B; 0.5 s later the routine waits one more frame.
    h.StepSeconds(1.0);
    EXPECT_TRUE(b->activeSelf());
    EXPECT_EQ(b->GetComponent<Probe>()->frames.size(), 1u);
    h.StepSeconds(0.5);
    EXPECT_TRUE(Running());
    h.StepFrames(1);
    EXPECT_FALSE(Running());
}

TEST_F(MessageFixture, NoDelayHandlesAllAtOnceAndEndsNextFrame) {
    Message m;
    m.activation = EActivation::Deactivate;
    auto* a = Target("A");
    auto* b = Target("B");
    m.targets = {engine::Ref<engine::SceneObject>(a), engine::Ref<engine::SceneObject>(b)};
    // A negative delay counts as none: both targets change inside Send, and the routine only
    // lingers until the next frame.
    m.delayBetweenTargets = -1;
    m.Send();
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    EXPECT_TRUE(Running());
    h.StepFrames(1);
    EXPECT_FALSE(Running());
}

TEST_F(MessageFixture, TargetActivationComesBeforeTheMessage) {
    Message m;
    auto* t = Target("T", false);
    m.target = engine::Ref<engine::SceneObject>(t);
    // The activation stays at its default, which switches the target on. T starts inactive, so the
    // recorded Ping shows that it was reachable by then.
    m.message = "Ping";
    m.Send();
    EXPECT_TRUE(t->activeSelf());
    EXPECT_EQ(t->GetComponent<Probe>()->frames.size(), 1u);
}

TEST_F(MessageFixture, ResetUndoesActivationOnly) {
    auto* t = Target("T");
    auto* e = Target("E");
    Message m;
    m.target = engine::Ref<engine::SceneObject>(t);
    m.targets = {engine::Ref<engine::SceneObject>(e)};
    m.message = "Ping";
    m.activation = EActivation::Activate;
    // Reset applies the opposite of the activation to the single target and to the list alike, and
    // needs no Send before it.
    m.Reset();
    EXPECT_FALSE(t->activeSelf());
    EXPECT_FALSE(e->activeSelf());
    m.activation = EActivation::Deactivate;
    m.Reset();
    EXPECT_TRUE(t->activeSelf());
    EXPECT_TRUE(e->activeSelf());
    EXPECT_TRUE(t->GetComponent<Probe>()->frames.empty());
}

TEST_F(MessageFixture, StaticSendIgnoresEmptyAndNullAndMissingReceivers) {
    engine::Log::ClearCapture();
    Message::Send(nullptr, "Ping", false);
    Message::Send(Target("T"), "", true);
    Message::Send(h.Create("Empty"), "Ping", true);
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 0u);
}

TEST_F(MessageFixture, AnUnansweredMessageIsLoggedInDebugBuildsOnly) {
    engine::Log::ClearCapture();
    Message::Send(Target("T"), "Ping", false);
    Message::Send(Target("T2"), "Pnig", false);
#ifndef NDEBUG
    // The misspelled name has no handler on Probe, so debug builds warn with both the message name
    // and the receiver.
    EXPECT_TRUE(engine::Log::Contains("Message \"Pnig\" to 'T2'", engine::LogLevel::Warning));
#else
    EXPECT_FALSE(engine::Log::Contains("Pnig"));
#endif
    EXPECT_FALSE(engine::Log::Contains("\"Ping\""));
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 0u);
}

TEST_F(MessageFixture, TimeScaleZeroFreezesTheDelaysButNotTheMessages) {
    auto* a = Target("A");
    auto* b = Target("B", false);
    Message m;
    m.message = "Ping";
    m.delayBetweenTargets = 0.25f;
    m.targets = {engine::Ref<engine::SceneObject>(a), engine::Ref<engine::SceneObject>(b)};
    engine::Time::SetTimeScale(0);
    m.Send();
    EXPECT_EQ(a->GetComponent<Probe>()->frames.size(), 1u);
    // Two seconds are eight times the delay, so B staying inactive shows that the wait runs on
    // scaled time.
    h.StepSeconds(2);
    EXPECT_FALSE(b->activeSelf());
    engine::Time::SetTimeScale(1);
    h.StepSeconds(0.3);
    EXPECT_TRUE(b->activeSelf());
}

TEST_F(MessageFixture, RoutineOutlivesTheSender) {
    auto* sender = h.Create("Sender");
    auto* button = sender->AddComponent<Tovra::Framework::ButtonEffectMessage>();
    auto* later = Target("Later", false);
    Message m;
    m.delayBetweenTargets = 0.1f;
    // The null entry takes the immediate slot, which leaves Later waiting 0.1 s, long enough for
    // the sender to be destroyed first.
    m.targets = {nullptr, engine::Ref<engine::SceneObject>(later)};
    button->messages = {m};
    button->OnPointerDown();
    engine::DestroyImmediate(sender);
    h.StepSeconds(0.2);
    EXPECT_TRUE(later->activeSelf());
}

TEST(CueObject, ContractStates) {
    engine::testing::Harness h;
    auto* o = h.Create("O");
    o->AddComponent<Probe>();
    CueObject c;
    c.gameObject = engine::Ref<engine::SceneObject>(o);
    c.activation = EActivation::Activate;
    c.resetWhenDone = true;
    c.message = "Ping";
    // Initialize puts the object in the state opposite to its activation, so that Reach has
    // something to change.
    c.Initialize();
    EXPECT_FALSE(o->activeSelf());
    c.Reach();
    EXPECT_TRUE(o->activeSelf());
    EXPECT_EQ(o->GetComponent<Probe>()->frames.size(), 1u);
    c.Reset();
    EXPECT_FALSE(o->activeSelf());
}
