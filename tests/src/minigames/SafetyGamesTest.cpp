/*
 * Runs the helmet game, the traffic light game and the restart button hint inside a test harness.
 * The two fixtures build a small world in code and point each message list of a game at one Probe
 * object. The tests then start the game, step frames or seconds, and read the result from the
 * names and times the probe recorded and from the state of the scene objects. Game fields are set
 * before the first stepped frame, because that frame may already work on them.
 */
#include "SmallMinigamesProbe.h"
#include "interaction/Hints.h"
#include "minigames/safety/BP01Manager.h"
#include "minigames/safety/BP04HoldButton.h"
#include "minigames/safety/BP04Manager.h"
#include "minigames/safety/BPHUDExtender.h"

#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

using Test::SmallMinigames::Probe;
using Test::SmallMinigames::To;

namespace {

// A new fixture is built for each test, so recorded messages and the fuse state do not carry over
// from one test to the next.
struct HelmetGame : ::testing::Test {
    void SetUp() override {
        probeObj = h.Create("Probe");
        probe = probeObj->AddComponent<Probe>();
        helmet = h.Create("Helmet");
        auto* sparkObj = h.Create("Spark");
        spark = sparkObj->AddComponent<engine::ParticleSystem>();
        game = h.Create("Game")->AddComponent<BP01Manager>();
        game->Helmet = engine::Ref<engine::SceneObject>(helmet);
        game->spark = engine::Ref<engine::ParticleSystem>(spark);
        // The two lists send different names to the same probe, so a count by name tells which
        // list went out.
        game->SafeMessages = {To(probeObj, "Safe")};
        game->HitMessages = {To(probeObj, "Hit")};
        h.StepFrames(1);
    }
    engine::testing::Harness h;
    engine::SceneObject* probeObj = nullptr;
    Probe* probe = nullptr;
    engine::SceneObject* helmet = nullptr;
    engine::ParticleSystem* spark = nullptr;
    BP01Manager* game = nullptr;
};

} // namespace

TEST_F(HelmetGame, TheBrickFindsTheHelmetOnOrOffAndSendsOnlyThatList) {
    struct Case {
        bool helmetOn;
        const char* sent;
        const char* notSent;
    };
    // Both helmet states run in the same world: on must give one Safe and no Hit, off the reverse.
    for (const Case& c : {Case{true, "Safe", "Hit"}, Case{false, "Hit", "Safe"}}) {
        SCOPED_TRACE(c.sent);
        // Without this the second case would still count the message of the first.
        probe->got.clear();
        helmet->SetActive(c.helmetOn);
        game->BrickHit();
        EXPECT_EQ(probe->Count(c.sent), 1);
        EXPECT_EQ(probe->Count(c.notSent), 0);
    }
}

TEST_F(HelmetGame, TheFuseBurnsFasterUntilTheBrickFallsOnce) {
    // With the helmet off the falling brick sends Hit, the name counted below.
    helmet->SetActive(false);
    game->StartTimer();
    h.StepSeconds(2.5);
    EXPECT_TRUE(game->timerEnabled);
    EXPECT_EQ(probe->got.size(), 0u);
    // Half way through the default 5 s the fuse sparks at about 2.5 * 5 + 1.
    EXPECT_NEAR(spark->startSpeed, 13.5f, 0.5f);
    // The clock has moved 2.5 s since StartTimer, so taking that off gives the start time to
    // measure the 5 s fuse from.
    const double started = engine::Time::time() - 2.5;
    h.StepSeconds(3);
    ASSERT_EQ(probe->Count("Hit"), 1);
    EXPECT_NEAR(probe->got[0].second - started, 5.0, 0.05);
    EXPECT_FALSE(game->timerEnabled);
    // The same line at the full 5 s gives 5 * 5 + 1 = 26.
    EXPECT_NEAR(spark->startSpeed, 26.0f, 0.2f);
    // Three more seconds after the end show that the brick does not fall again.
    h.StepSeconds(3);
    EXPECT_EQ(probe->got.size(), 1u);
}

namespace {

// Build takes the place of SetUp so that each test picks its own light length and walking speed.
// It must be the first call in a test, as the pointers are null until then.
struct TrafficLightGame : ::testing::Test {
    void Build(float totalTime, float speed) {
        probeObj = h.Create("Probe");
        probe = probeObj->AddComponent<Probe>();
        girl = h.Create("Girl");
        // She walks along her own -x: turned round, that is towards +x in the world.
        girl->transform().SetLocalEulerAngles({0, 180, 0});
        // Starting at 0 with the marker at 5 makes her x the distance walked, and 5 the distance
        // that loses.
        girl->transform().localPosition = {0, 0, 0};
        auto* marker = h.Create("LoseAt");
        marker->transform().localPosition = {5, 0, 0};
        game = h.Create("Game")->AddComponent<BP04Manager>();
        game->stopLightTotalTime = totalTime;
        game->girl = engine::Ref<engine::SceneObject>(girl);
        game->girlLosePos = engine::Ref<engine::SceneObject>(marker);
        game->girlSpeed = speed;
        // The pull back is this many times girlSpeed: at speed 1 she goes back 3 units per second
        // while held.
        game->girlSendBackMultiplier = 3;
        game->YellowChange = {To(probeObj, "Yellow")};
        game->RedChange = {To(probeObj, "Red")};
        game->SafeMessages = {To(probeObj, "Safe")};
        game->HitMessages = {To(probeObj, "Hit")};
        // The given total is adjusted during this frame, so a light built with 0.5 reads 1.5
        // afterwards.
        h.StepFrames(1);
    }
    double X() const { return girl->transform().position().x; }
    engine::testing::Harness h;
    engine::SceneObject* probeObj = nullptr;
    Probe* probe = nullptr;
    engine::SceneObject* girl = nullptr;
    BP04Manager* game = nullptr;
};

} // namespace

// The built 0.5 s becomes 1.5 s. Yellow comes one second before that total, at 0.5 s, and red two
// seconds after yellow, at 2.5 s, with the win right behind it.
TEST_F(TrafficLightGame, AShortLightGetsASecondMoreAndTheRedLightWins) {
    Build(0.5f, 1);
    EXPECT_FLOAT_EQ(game->stopLightTotalTime, 1.5f);
    const double t0 = engine::Time::time();
    game->StartStopLight();
    h.StepSeconds(3);
    // Stops the test here if a message is missing, since the entries are read by index below.
    ASSERT_EQ(probe->got.size(), 3u);
    EXPECT_EQ(probe->got[0].first, "Yellow");
    EXPECT_NEAR(probe->got[0].second - t0, 0.5, 0.05);
    EXPECT_EQ(probe->got[1].first, "Red");
    EXPECT_NEAR(probe->got[1].second - t0, 2.5, 0.05);
    EXPECT_EQ(probe->got[2].first, "Safe");
    EXPECT_FALSE(game->moveGirlEnabled);
    // She walked towards the road for the 2.5 s and stopped there.
    EXPECT_NEAR(X(), 2.5, 0.05);
    h.StepSeconds(1);
    EXPECT_NEAR(X(), 2.5, 0.05);
}

TEST_F(TrafficLightGame, ReachingTheMarkerLosesAndSilencesTheLight) {
    Build(10, 4);
    game->StartStopLight();
    h.StepSeconds(2);
    ASSERT_EQ(probe->Count("Hit"), 1);
    // At 4 units per second the 5 units take 1.25 s, counted from the start, which lies 2 s before
    // the current time.
    EXPECT_NEAR(probe->got[0].second, 1.25 + engine::Time::time() - 2, 0.05);
    const double lostAt = X();
    // She moves a step per frame, so she can end slightly past the marker.
    EXPECT_GE(lostAt, 5.0);
    // A 10 s light would turn yellow at 9 s and red at 11 s. Stepping to 14 s passes both.
    h.StepSeconds(12);
    EXPECT_EQ(probe->got.size(), 1u) << "no yellow, red or win after losing";
    EXPECT_DOUBLE_EQ(X(), lostAt);
}

TEST_F(TrafficLightGame, HoldingHerBackStopsAtTheStartAndOnlyWhileUndecided) {
    Build(6, 1);
    game->MoveGirlBack();
    EXPECT_DOUBLE_EQ(X(), 0) << "nothing before the light starts";
    game->StartStopLight();
    h.StepSeconds(1);
    const double walked = X();
    EXPECT_NEAR(walked, 1, 0.05);
    // One frame of holding pulls her back by speed * 3 * frame time.
    h.StepFrames(1);
    // Read again right before the call, so the difference holds the pull alone and none of her
    // walking.
    const double before = X();
    game->MoveGirlBack();
    EXPECT_NEAR(X(), before - 3 * h.step(), 1e-4);
    // Each round pulls three steps back and walks one forward, so she soon reaches the start, and
    // the remaining rounds test the limit there.
    for (int i = 0; i < 200; ++i) {
        game->MoveGirlBack();
        ASSERT_GE(X(), 0.0) << "never behind her starting point";
        h.StepFrames(1);
    }
    // The last frame of the loop let her walk a step. This pull is longer than that step, so the
    // limit must put her exactly on the start.
    game->MoveGirlBack();
    EXPECT_EQ(girl->transform().position(), game->girlStartPos);
    // Red, and won, at total - 1 + 2 = 7 s.
    h.StepSeconds(3);
    ASSERT_EQ(probe->Count("Safe"), 1);
    // Once the game is won a further pull must leave her where she is.
    const double decided = X();
    game->MoveGirlBack();
    EXPECT_DOUBLE_EQ(X(), decided);
}

TEST(BPHUDExtender, TheTaggedExtenderGivesTheRestartButtonAPulseThatStartsOff) {
    engine::testing::Harness h;
    auto* hud = h.Create("HUD Extender");
    hud->tag = "BP_Hud_Extender";
    auto* button = h.Create("Restart");
    auto* ext = hud->AddComponent<BPHUDExtender>();
    ext->hudRestartButton = engine::Ref<engine::SceneObject>(button);
    auto* activator = h.Create("Game")->AddComponent<BPHUDExtenerActivator>();
    // The test adds no hint to the button. It is looked up only after these frames, which give the
    // extender time to add one.
    h.StepFrames(2);
    auto* hint = button->GetComponent<TovraEngine::RaycastTargetScaleHint>();
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->enabled());
    // The test never sets this reference, so the activator must have found the extender itself.
    ASSERT_EQ(activator->hudExtender.get(), ext);
    activator->EnableRepeatButtonAnimation();
    EXPECT_TRUE(hint->enabled());
    activator->DisableRepeatButtonAnimation();
    EXPECT_FALSE(hint->enabled());
}

TEST(BPHUDExtender, AnActivatorWithoutATaggedExtenderWarnsAndIgnoresCalls) {
    engine::testing::Harness h;
    // An extender does exist here, so the null reference below shows that the tag decides and not
    // the component type.
    h.Create("Untagged")->AddComponent<BPHUDExtender>();
    auto* activator = h.Create("Game")->AddComponent<BPHUDExtenerActivator>();
    h.StepFrames(2);
    EXPECT_TRUE(h.LogContains("BP_Hud_Extender", engine::LogLevel::Warning));
    // With no extender found this call must return without using the null reference.
    activator->EnableRepeatButtonAnimation();
    EXPECT_EQ(activator->hudExtender.get(), nullptr);
}

TEST_F(TrafficLightGame, AHeldButtonPullsHerBackEveryFrameUntilReleased) {
    // Yellow would come at 9 s, so the light cannot interfere in the 1.5 s of this test.
    Build(10, 1);
    auto* button = h.Create("Hold")->AddComponent<BP04HoldButton>();
    button->manager = engine::Ref<BP04Manager>(game);
    game->StartStopLight();
    h.StepSeconds(1);
    const double walked = X();
    engine::PointerEventData e;
    // One press event is all the button gets. The pull in each later frame has to come from the
    // button until the release.
    button->OnPointerDown(e);
    h.StepSeconds(0.25);
    // Walking 1 unit/s and pulled back 3 units/s: 0.5 units back.
    EXPECT_NEAR(X(), walked - 0.5, 0.05);
    button->OnPointerUp(e);
    h.StepSeconds(0.25);
    // After the release she walks 0.25 units forward again, from 0.5 behind to 0.25 behind.
    EXPECT_NEAR(X(), walked - 0.25, 0.05);
}
