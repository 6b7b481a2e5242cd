#include "PhysicsFixture.h"

#include "engine/core/World.h"

#include <gmock/gmock.h>

using namespace engine;
using ::testing::ElementsAre;

TEST_F(PhysicsTest, ATriggerReportsEnterOnceAndExitOnceAsMessagesAndCallbacks) {
    auto* zone = Wall("Zone", {0, 0}, {4, 1}, true);
    zone->AddComponent<ContactRecorder>();
    auto* ball = Body("Ball", {0, 3}, {0.5f, 0.5f});
    ball->AddComponent<ContactRecorder>();
    int enters = 0, exits = 0;
    auto* zc = zone->GetComponent<BoxCollider2D>();
    zc->onTriggerEnter = [&](Collider2D& other) {
        EXPECT_EQ(other.gameObject(), ball);
        ++enters;
    };
    zc->onTriggerExit = [&](Collider2D&) { ++exits; };
    ASSERT_TRUE(h.StepUntil([&] { return enters > 0; }, 3));
    EXPECT_THAT(ContactRecorder::Log(),
                ::testing::UnorderedElementsAre("Zone:enter:Ball", "Ball:enter:Zone"));
    // Reshaping the zone under the ball is no new entry.
    zc->size = {4.5f, 1.2f};
    h.StepFrames(2);
    EXPECT_EQ(ContactRecorder::Log().size(), 2u);
    ASSERT_TRUE(h.StepUntil([&] { return exits > 0; }, 3));
    h.StepFrames(100);
    ASSERT_EQ(ContactRecorder::Log().size(), 4u);
    EXPECT_THAT(std::vector<std::string>(ContactRecorder::Log().begin() + 2, ContactRecorder::Log().end()),
                ::testing::UnorderedElementsAre("Zone:exit:Ball", "Ball:exit:Zone"));
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
    // The ball fell through: triggers push nothing.
    EXPECT_LT(Pos(ball).y, -5);
}

TEST_F(PhysicsTest, CollisionsReachTheBodysObjectWithTheOtherCollider) {
    Wall("Floor", {0, -0.5f}, {20, 1})->AddComponent<ContactRecorder>();
    // The shape on a child: the child and the body's object both hear of it.
    auto* holder = h.Create("Crate");
    holder->transform().localPosition = {0, 2, 0};
    holder->AddComponent<Rigidbody2D>();
    holder->AddComponent<ContactRecorder>();
    auto* part = h.Create("Part", holder);
    part->AddComponent<BoxCollider2D>();
    part->AddComponent<ContactRecorder>();
    Collision2D seen;
    part->GetComponent<BoxCollider2D>()->onCollisionEnter = [&](const Collision2D& c) { seen = c; };
    h.StepFrames(60);
    EXPECT_THAT(ContactRecorder::Log(),
                ::testing::UnorderedElementsAre("Part:hit:Floor", "Crate:hit:Floor", "Floor:hit:Part"));
    EXPECT_EQ(seen.gameObject, h.Find("Floor"));
    EXPECT_EQ(seen.otherCollider, part->GetComponent<BoxCollider2D>());
    EXPECT_EQ(seen.rigidbody, nullptr);
    EXPECT_EQ(seen.otherRigidbody, holder->GetComponent<Rigidbody2D>());
    EXPECT_FALSE(seen.contacts.empty());
    // The floor stands still and the crate came down on it.
    EXPECT_GT(seen.relativeVelocity.y, 3);
    // Lifting the crate away ends the contact.
    holder->transform().localPosition = {0, 10, 0};
    h.StepFrames(2);
    EXPECT_THAT(ContactRecorder::Log(), ::testing::Contains("Crate:unhit:Floor"));
}

TEST_F(PhysicsTest, CallbacksComeAfterTheStepAndMayChangeTheWorld) {
    Wall("Zone", {0, 0}, {4, 1}, true)->AddComponent<ContactRecorder>();
    auto* ball = Body("Ball", {0, 2}, {0.5f, 0.5f});
    bool ran = false;
    ContactRecorder::OnEnter() = [&](ContactRecorder& self, Collider2D& other) {
        ran = true;
        // The step is over: the transform already shows where the body went.
        EXPECT_EQ(Vector2(other.transform().position()), other.attachedRigidbody()->position());
        // Inside a step Box2D would refuse these.
        auto* made = SceneObject::Create("Made");
        made->transform().localPosition = {10, 0, 0};
        made->AddComponent<Rigidbody2D>();
        made->AddComponent<CircleCollider2D>();
        self.GetComponent<BoxCollider2D>()->offset = {0.1f, 0};
        EXPECT_TRUE(Physics2D::OverlapPoint({10, 0}));
    };
    ASSERT_TRUE(h.StepUntil([&] { return ran; }, 3));
    ContactRecorder::OnEnter() = nullptr;
    auto* made = h.Find("Made");
    ASSERT_TRUE(made);
    h.StepFrames(10);
    EXPECT_LT(Pos(made).y, 0) << "the body made in the callback simulates";
    EXPECT_LT(Pos(ball).y, 0);
}

TEST_F(PhysicsTest, DestroyingObjectsInsideCallbacksIsSafe) {
    auto* zone = Wall("Zone", {0, 0}, {10, 1}, true);
    zone->AddComponent<ContactRecorder>();
    // Two balls enter in the same step; the first callback destroys both, now and at end of frame.
    auto* a = Body("A", {-2, 2}, {0.5f, 0.5f});
    auto* b = Body("B", {2, 2}, {0.5f, 0.5f});
    a->AddComponent<ContactRecorder>();
    b->AddComponent<ContactRecorder>();
    Ref<SceneObject> ra(a), rb(b);
    int calls = 0;
    ContactRecorder::OnEnter() = [&](ContactRecorder& self, Collider2D& other) {
        ++calls;
        if (self.gameObject()->name != "Zone") return;
        World::Current()->DestroyImmediate(other.gameObject());
        if (rb) World::Current()->Destroy(rb.get());
        if (ra) World::Current()->DestroyImmediate(ra.get());
    };
    ASSERT_TRUE(h.StepUntil([&] { return calls > 0; }, 3));
    ContactRecorder::OnEnter() = nullptr;
    h.StepFrames(1);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
    // Nothing was delivered to or about a destroyed ball after its end, and no exit came of it.
    for (auto& line : ContactRecorder::Log())
        EXPECT_EQ(line.find("exit"), std::string::npos) << line;
    EXPECT_LE(ContactRecorder::Log().size(), 2u);
    // The zone still works.
    auto* c = Body("C", {0, 2}, {0.5f, 0.5f});
    ASSERT_TRUE(h.StepUntil([&] { return ContactRecorder::Log().back() == "Zone:enter:C"; }, 3));
    // A collider destroyed (or disabled) while inside reports its exit after the next step.
    c->GetComponent<BoxCollider2D>()->SetEnabled(false);
    h.StepFrames(1);
    EXPECT_EQ(ContactRecorder::Log().back(), "Zone:exit:C");
}

TEST_F(PhysicsTest, AColliderMovedByCodeIntoASleepingBodyStillReportsTheEntry) {
    // A floating character whose body has long gone to sleep, and a falling object that is moved
    // by code each frame with no body of its own.
    auto* player = Body("Player", {0, 0}, {1, 1}, true);
    player->GetComponent<Rigidbody2D>()->gravityScale = 0;
    player->AddComponent<ContactRecorder>();
    auto* coin = Wall("Coin", {0, 5}, {0.5f, 0.5f});
    h.StepFrames(100);
    ASSERT_FALSE(player->GetComponent<Rigidbody2D>()->IsAwake());
    for (int i = 0; i < 60 && ContactRecorder::Log().empty(); ++i) {
        coin->transform().localPosition.y -= 0.1f;
        h.StepFrames(1);
    }
    EXPECT_EQ(ContactRecorder::Log(), std::vector<std::string>{"Player:enter:Coin"});
    EXPECT_GT(Pos(coin).y, 0.5f) << "at first touch";
}

TEST_F(PhysicsTest, AColliderMadeOrSwitchedOnOverASleepingBodyReportsTheEntry) {
    auto* player = Body("Player", {0, 0}, {1, 1}, true);
    player->GetComponent<Rigidbody2D>()->gravityScale = 0;
    player->AddComponent<ContactRecorder>();
    h.StepFrames(100);
    ASSERT_FALSE(player->GetComponent<Rigidbody2D>()->IsAwake());
    auto* coin = Wall("Coin", {0.2f, 0}, {0.5f, 0.5f});
    h.StepFrames(1);
    coin->SetActive(false);
    h.StepFrames(100);
    coin->SetActive(true);
    h.StepFrames(1);
    EXPECT_EQ(ContactRecorder::Log(),
              (std::vector<std::string>{"Player:enter:Coin", "Player:exit:Coin", "Player:enter:Coin"}));
}
