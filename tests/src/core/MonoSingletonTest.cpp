/*
 * Pins down the life of the scene-bound singleton: how it is created, which object is held, what
 * clears it and what happens after shutdown. A counter of Init calls makes the otherwise invisible
 * steps visible. The plain singleton without a scene object gets one short test at the end.
 */
#include "core/MonoSingleton.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

namespace Test::Singletons {

struct Counter : Quarn::Framework::Utils::MonoSingleton<Counter> {
    int inits = 0;
    void Init() override { ++inits; }
    static void Register(engine::TypeBuilder<Counter>& t) { t.Base<engine::Component>(); }
};
TOVRA_REGISTER_TYPE(Counter, "Test.Singletons.Counter");

struct Plain {
    int n = 0;
};

} // namespace Test::Singletons

using Test::Singletons::Counter;

namespace {
struct SingletonFixture : ::testing::Test {
    void SetUp() override {
        // The held instance and the quitting flag are static, so without this reset one test would
        // decide the next one's start.
        Counter::instance.Reset();
        Counter::applicationIsQuitting = false;
    }
    void TearDown() override { SetUp(); }
    engine::testing::Harness h;
};
} // namespace

TEST_F(SingletonFixture, CreatesTempInstanceAndInitsTwice) {
    Counter* c = Counter::Instance();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->gameObject()->name, "Temp Instance of Test.Singletons.Counter");
    // Adding the component accounts for one Init, as the next test shows, and Instance() adds the
    // second when it creates the object itself. Later calls add none.
    EXPECT_EQ(c->inits, 2);
    EXPECT_EQ(Counter::Instance(), c);
    EXPECT_EQ(c->inits, 2);
}

TEST_F(SingletonFixture, FirstCreatedIsHeldAndDestroyingAnyClearsIt) {
    auto* a = h.Create("A")->AddComponent<Counter>();
    auto* b = h.Create("B")->AddComponent<Counter>();
    EXPECT_EQ(a->inits, 1);
    EXPECT_EQ(b->inits, 0);
    EXPECT_EQ(Counter::Instance(), a);

    // The destroyed object is not the held one, yet the reference is cleared all the same; the
    // next access has to search the scene.
    engine::DestroyImmediate(b->gameObject());
    EXPECT_FALSE(Counter::HasInstance());
    EXPECT_EQ(Counter::Instance(), a); // found again in the scene
}

TEST_F(SingletonFixture, MoreThanOneFoundLogsAndReturnsFirst) {
    auto* a = h.Create("A")->AddComponent<Counter>();
    h.Create("B")->AddComponent<Counter>();
    // Forgetting the held instance while both objects live forces the search that finds two.
    Counter::instance.Reset();
    EXPECT_EQ(Counter::Instance(), a);
    EXPECT_TRUE(
        h.LogContains("[Singleton Test.Singletons.Counter] Something went wrong, more than 1 instance found!",
                      engine::LogLevel::Error));
}

TEST_F(SingletonFixture, AfterQuitReturnsNullWithWarning) {
    Counter::Instance();
    h.world().Shutdown();
    EXPECT_EQ(Counter::Instance(), nullptr);
    EXPECT_TRUE(
        h.LogContains("[Singleton] Instance 'Test.Singletons.Counter' already destroyed on application quit. "
                      "Won't create again - returning null.",
                      engine::LogLevel::Warning));
}

TEST(Singleton, PlainTwinMakesAndDrops) {
    using S = Quarn::Framework::Utils::Singleton<::Test::Singletons::Plain>;
    S::Instance().n = 5;
    EXPECT_EQ(S::Instance().n, 5);
    S::Destroy();
    // A value of 0 proves that a new object was made after Destroy().
    EXPECT_EQ(S::Instance().n, 0);
}
