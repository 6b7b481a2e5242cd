/*
 * Checks calling component methods by name, either at once through SendMessage and
 * BroadcastMessage or later through Invoke. The answering component registers its methods under
 * names, logs each call and can destroy, deactivate or throw while it is answering. Tests build a
 * small hierarchy, send or schedule a name, and compare the log with the expected deliveries.
 * Sends are logged before the call returns, but scheduled calls need the harness to step frames
 * and follow scaled time.
 */
#include "CoreTestSupport.h"

#include "engine/core/Messages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace coretest;
using engine::Receiver;
using engine::Ref;
using engine::SceneObject;
using engine::testing::Harness;
using ::testing::ElementsAre;

namespace {

// Its member defaults matter: a send without an argument delivers a default-made value, which
// reads as 0 and an empty string.
struct DropData {
    int pointerId = 0;
    std::string what;
};

// Answers "Ping" and does whatever the test asks of it while answering.
class Answerer : public engine::Component {
public:
    enum class Then {
        Nothing,
        DestroySelf,
        DestroyComponent,
        DestroyOther,
        DeactivateOther,
        DeactivateSelf,
        Throw
    };
    Then then = Then::Nothing;
    // Not owned. It must be set before Ping runs with DestroyOther or DeactivateOther, which use
    // it without a null check.
    SceneObject* other = nullptr;
    int value = 0;

    void Ping() {
        // Logged before acting, so the call leaves its line even when it goes on to throw or
        // destroy its host.
        Record(name() + ".Answerer.Ping");
        switch (then) {
        case Then::Nothing:
            break;
        case Then::DestroySelf:
            engine::DestroyImmediate(gameObject());
            value = 7; // the memory lives on to the end of the frame
            break;
        case Then::DestroyComponent:
            // Destroys this component alone. The host and its other components stay, unlike in the
            // case above.
            engine::World::Current()->DestroyImmediate(this);
            value = 8;
            break;
        case Then::DestroyOther:
            engine::DestroyImmediate(other);
            break;
        case Then::DeactivateOther:
            other->SetActive(false);
            break;
        case Then::DeactivateSelf:
            gameObject()->SetActive(false);
            break;
        case Then::Throw:
            throw std::runtime_error("ping failed");
        }
    }
    void OnDrop(const DropData& d) {
        Record(name() + ".OnDrop " + std::to_string(d.pointerId) + " " + d.what);
    }
    void Take(int* n) { Record(name() + ".Take " + (n ? std::to_string(*n) : "null")); }
    // The frame number lets a test tell exactly which frame a delayed call ran in.
    void Later() { Record(name() + ".Later @" + std::to_string(engine::Time::frameCount())); }
    void Update() override { Record(name() + ".Update"); }
    void LateUpdate() override { Record(name() + ".LateUpdate"); }

    static void Register(engine::TypeBuilder<Answerer>& t) {
        t.Base<engine::Component>();
        t.Message("Ping", &Answerer::Ping);
        t.Message("OnDrop", &Answerer::OnDrop);
        t.Message("Take", &Answerer::Take);
        t.Message("Later", &Answerer::Later);
    }
};

// A derived type inherits its base's messages.
class LoudAnswerer : public Answerer {
public:
    // Registers no message of its own, so an answer to Ping from this type can only come through
    // the base entry.
    static void Register(engine::TypeBuilder<LoudAnswerer>& t) { t.Base<Answerer>(); }
};

class Silent : public engine::Component {};

} // namespace

// The registered name is also what the log uses for the type when an invoked method cannot be
// found.
TOVRA_REGISTER_TYPE(Answerer, "Test.Messages.Answerer");
TOVRA_REGISTER_TYPE(LoudAnswerer, "Test.Messages.LoudAnswerer");

namespace {

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override { ClearEvents(); }
    Harness h;
};

TEST_F(MessagesTest, SendMessageReachesEveryComponentThatRegisteredTheName) {
    auto* o = h.Create("A");
    o->AddComponent<Answerer>();
    o->AddComponent<Silent>();
    o->AddComponent<Recorder>();
    o->AddComponent<LoudAnswerer>()->SetEnabled(false); // disabled components still answer
    ClearEvents();
    // Delivery follows the order the components were added. The last line comes from LoudAnswerer,
    // which runs the inherited method and so logs the same text as the first.
    EXPECT_TRUE(engine::SendMessage(o, "Ping"));
    EXPECT_THAT(Events(), ElementsAre("A.Answerer.Ping", "A.Ping", "A.Answerer.Ping"));
}

TEST_F(MessagesTest, MissingReceiverIsAnErrorOnlyWhenRequired) {
    auto* o = h.Create("Lonely");
    o->AddComponent<Silent>();
    // The optional send has to come first, because its check is that the log holds no complaint,
    // and the required send adds one.
    EXPECT_FALSE(engine::SendMessage(o, "Ping", Receiver::Optional));
    EXPECT_FALSE(engine::Log::Contains("has no receiver"));
    EXPECT_FALSE(engine::SendMessage(o, "Ping", Receiver::Required));
    EXPECT_TRUE(engine::Log::Contains("SendMessage Ping has no receiver! (Lonely)", engine::LogLevel::Error));

    // An inactive object receives nothing.
    auto* off = h.Create("Off");
    off->AddComponent<Answerer>();
    off->SetActive(false);
    EXPECT_FALSE(engine::SendMessage(off, "Ping", Receiver::Optional));
    EXPECT_TRUE(Events().empty());
}

TEST_F(MessagesTest, BroadcastGoesDownTheHierarchyInOrderSkippingInactive) {
    auto* root = h.Create("R");
    auto* a = h.Create("a", root);
    h.Create("a1", a);
    auto* b = h.Create("b", root);
    auto* off = h.Create("off", root);
    h.Create("offKid", off);
    // Created last but placed under a, so the expected order shows that a broadcast follows the
    // hierarchy and not the order of creation.
    h.Create("a2", a);
    for (auto* o : {root, a, a->GetChild(0), b, off, off->GetChild(0), a->GetChild(1)})
        o->AddComponent<Answerer>();
    off->SetActive(false);
    ClearEvents();
    // Depth first: a and both of its children answer before b. The inactive object is skipped
    // together with its child.
    EXPECT_TRUE(engine::BroadcastMessage(root, "Ping"));
    EXPECT_THAT(Events(), ElementsAre("R.Answerer.Ping", "a.Answerer.Ping", "a1.Answerer.Ping",
                                      "a2.Answerer.Ping", "b.Answerer.Ping"));

    auto* empty = h.Create("Empty");
    h.Create("kid", empty);
    // The whole subtree is searched before this counts as a failure, and the error names the
    // object the broadcast started from.
    EXPECT_FALSE(engine::BroadcastMessage(empty, "Ping", Receiver::Required));
    EXPECT_TRUE(engine::Log::Contains("SendMessage Ping has no receiver! (Empty)"));
}

TEST_F(MessagesTest, DeliverySurvivesReceiversDestroyingOrDeactivatingObjects) {
    struct Case {
        const char* label;
        Answerer::Then then;
        bool targetOther;
        std::vector<std::string> expected;
    };
    // Two receivers sit on "first", so its line appears twice unless the acting one destroys the
    // host. The line for "second" is missing only when the acting one destroyed or deactivated
    // that object before its turn.
    const Case cases[] = {
        // Destroying its own host stops delivery to that object only.
        {"destroy self",
         Answerer::Then::DestroySelf,
         false,
         {"first.Answerer.Ping", "second.Answerer.Ping", "third.Answerer.Ping"}},
        // Destroying only itself leaves the other receiver of its object.
        {"destroy component",
         Answerer::Then::DestroyComponent,
         false,
         {"first.Answerer.Ping", "first.Answerer.Ping", "second.Answerer.Ping", "third.Answerer.Ping"}},
        {"deactivate self",
         Answerer::Then::DeactivateSelf,
         false,
         {"first.Answerer.Ping", "first.Answerer.Ping", "second.Answerer.Ping", "third.Answerer.Ping"}},
        {"destroy later",
         Answerer::Then::DestroyOther,
         true,
         {"first.Answerer.Ping", "first.Answerer.Ping", "third.Answerer.Ping"}},
        {"deactivate later",
         Answerer::Then::DeactivateOther,
         true,
         {"first.Answerer.Ping", "first.Answerer.Ping", "third.Answerer.Ping"}},
        {"throw",
         Answerer::Then::Throw,
         false,
         {"first.Answerer.Ping", "first.Answerer.Ping", "second.Answerer.Ping", "third.Answerer.Ping"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh world per case, so objects destroyed or switched off in one case cannot affect
        // the next.
        Harness local;
        ClearEvents();
        auto* root = local.Create("root");
        auto* first = local.Create("first", root);
        auto* second = local.Create("second", root);
        auto* third = local.Create("third", root);
        auto* acting = first->AddComponent<Answerer>();
        first->AddComponent<Answerer>(); // a second receiver on the same object
        second->AddComponent<Answerer>();
        third->AddComponent<Answerer>();
        acting->then = c.then;
        acting->other = second;
        // Tells whether the component counts as destroyed, while the raw pointer is kept to read
        // what it wrote afterwards.
        Ref<Answerer> actingRef(acting);
        engine::BroadcastMessage(root, "Ping");
        EXPECT_EQ(Events(), c.expected);
        if (c.then == Answerer::Then::DestroySelf) {
            EXPECT_FALSE(actingRef);
            // Reading through the raw pointer is valid only because no frame has ended since the
            // destruction.
            EXPECT_EQ(acting->value, 7);
        }
        if (c.then == Answerer::Then::DestroyComponent) {
            EXPECT_FALSE(actingRef);
            EXPECT_EQ(acting->value, 8);
            EXPECT_EQ(first->components().size(), 1u);
        }
        if (c.then == Answerer::Then::Throw) {
            EXPECT_TRUE(engine::Log::Contains("ping failed", engine::LogLevel::Error));
        }
        // Ends the frame only after the checks, since destroyed objects may be released at that
        // point.
        local.StepFrames(1);
    }
}

TEST_F(MessagesTest, AMessageMayCarryOneArgument) {
    auto* o = h.Create("Slot");
    o->AddComponent<Answerer>();
    DropData d{3, "bill"};
    EXPECT_TRUE(engine::SendMessage(o, "OnDrop", d));
    int n = 42;
    EXPECT_TRUE(engine::SendMessage(o, "Take", &n));
    EXPECT_TRUE(engine::SendMessage(o, "OnDrop")); // no argument: a default one
    EXPECT_TRUE(engine::SendMessage(o, "Take"));
    // The third line ends in a space because the default text after the number is empty.
    EXPECT_THAT(Events(),
                ElementsAre("Slot.OnDrop 3 bill", "Slot.Take 42", "Slot.OnDrop 0 ", "Slot.Take null"));
}

TEST_F(MessagesTest, InvokeRunsOnScaledTimeAfterUpdate) {
    auto* o = h.Create("A");
    auto* a = o->AddComponent<Answerer>();
    h.StepFrames(1);
    // One frame has already run. After 29 more, 29/60 s is still short of 0.5 s; the 30th reaches
    // it, and that is frame 1 + 30 = 31.
    a->Invoke("Later", 0.5);
    EXPECT_TRUE(a->IsInvoking("Later"));
    h.StepFrames(29); // 0.483 s
    EXPECT_THAT(Events(), ::testing::Not(::testing::Contains(::testing::HasSubstr("Later"))));
    ClearEvents();
    h.StepFrames(1); // 0.5 s: due in this frame, between Update and LateUpdate
    EXPECT_THAT(Events(), ElementsAre("A.Update", "A.Later @31", "A.LateUpdate"));
    EXPECT_FALSE(a->IsInvoking("Later"));

    // A wait of 0 runs on the next frame, not in the one that asked.
    ClearEvents();
    a->Invoke("Later", 0);
    EXPECT_TRUE(Events().empty());
    h.StepFrames(1);
    EXPECT_THAT(Events(), ElementsAre("A.Update", "A.Later @32", "A.LateUpdate"));
}

TEST_F(MessagesTest, InvokesDueInOneLongFrameRunInTheOrderTheyFellDue) {
    auto* a = h.Create("A")->AddComponent<Answerer>();
    h.StepFrames(1);
    ClearEvents();
    // Scheduled in the opposite order to their due times. Both fall due within the single 1 s
    // frame, so Ping at 0.1 s must run before Later at 0.3 s, and both run in frame 2.
    a->Invoke("Later", 0.3);
    a->Invoke("Ping", 0.1);
    h.world().Step(1.0); // a long frame, as after the app comes back from the background
    EXPECT_THAT(Events(), ElementsAre("A.Update", "A.Answerer.Ping", "A.Later @2", "A.LateUpdate"));
}

TEST_F(MessagesTest, TimeScaleZeroFreezesInvokesAndCancelStopsThem) {
    auto* a = h.Create("A")->AddComponent<Answerer>();
    engine::Time::SetTimeScale(0);
    a->Invoke("Later", 0.1);
    // Frames keep running, but at scale zero they add no scaled time, so the 0.1 s wait does not
    // shrink. Once the scale is back to 1, 0.2 s is enough.
    h.StepSeconds(2);
    EXPECT_TRUE(a->IsInvoking("Later"));
    engine::Time::SetTimeScale(1);
    h.StepSeconds(0.2);
    EXPECT_FALSE(a->IsInvoking("Later"));
    EXPECT_THAT(Events(), ::testing::Contains(::testing::HasSubstr("A.Later")));

    ClearEvents();
    a->Invoke("Later", 0.1);
    a->Invoke("Ping", 0.1);
    // Cancelling by name leaves the other pending call alone. The form without a name, used next,
    // clears what remains.
    a->CancelInvoke("Later");
    EXPECT_FALSE(a->IsInvoking("Later"));
    EXPECT_TRUE(a->IsInvoking("Ping"));
    a->CancelInvoke();
    EXPECT_FALSE(a->IsInvoking("Ping"));
    h.StepSeconds(0.5);
    EXPECT_THAT(Events(), ::testing::Not(::testing::Contains(::testing::HasSubstr("Ping"))));
}

TEST_F(MessagesTest, InvokesStopWithTheirComponentAndUnknownNamesAreLogged) {
    auto* o = h.Create("A");
    auto* a = o->AddComponent<Answerer>();
    a->Invoke("Later", 0.1);
    // The pending call goes away with its component, so stepping well past its 0.1 s due time must
    // log nothing.
    engine::DestroyImmediate(o);
    h.StepSeconds(0.5);
    EXPECT_THAT(Events(), ::testing::Not(::testing::Contains(::testing::HasSubstr("Later"))));

    auto* b = h.Create("B")->AddComponent<Answerer>();
    b->Invoke("Nope", 0);
    h.StepFrames(2);
    EXPECT_TRUE(engine::Log::Contains(
        "Trying to Invoke method: Test.Messages.Answerer.Nope couldn't be called.", engine::LogLevel::Error));
}

} // namespace
