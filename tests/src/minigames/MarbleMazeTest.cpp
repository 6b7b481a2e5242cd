/*
 * Tests a marble that the player rolls by tilting the device, or with the keys on a desktop. The
 * fixture builds a marble without gravity and feeds it tilt values, then reads back its velocity
 * and facing after some physics steps. Touching the object named Cheese ends the game, while other
 * walls leave it playing. The last two cases check the camera that follows the marble and the real
 * maze scene from splash to confetti.
 */
#include "minigames/marble/MarblePlayerController.h"

#include "engine/device/Input.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

namespace {

struct MarbleMaze : ::testing::Test {
    void SetUp() override {
        // The device type is shared input state, so each test starts from Handheld and the desktop
        // case overrides it.
        engine::Input::SetDeviceType(engine::DeviceType::Handheld);
        marbleObj = h.Create("Marble");
        body = marbleObj->AddComponent<engine::Rigidbody2D>();
        // Without gravity, and with physics kept from turning the body, speed and facing come from
        // the controller and the walls alone.
        body->gravityScale = 0;
        body->freezeRotation = true;
        marbleObj->AddComponent<engine::CircleCollider2D>();
        marble = marbleObj->AddComponent<MarblePlayerController>();
        marble->speed = 100;
    }
    void Tilt(float x, float y) { engine::Input::SetAcceleration({x, y, -1}, true); }
    float FacingZ() const {
        // Brings the angle into 0 to 360, so -90 reads as 270, and folds a value just under 360
        // back to 0 so that it compares well.
        float z = std::fmod(marbleObj->transform().eulerAngles().z + 360.0f, 360.0f);
        return std::abs(z - 360) < 1e-3f ? 0 : z;
    }
    engine::SceneObject* Wall(const std::string& name, engine::Vector3 at) {
        auto* w = h.Create(name);
        w->transform().localPosition = at;
        // One unit wide and ten tall, so the marble cannot slip past above or below.
        w->AddComponent<engine::BoxCollider2D>()->size = {1, 10};
        return w;
    }
    engine::testing::Harness h;
    engine::SceneObject* marbleObj = nullptr;
    engine::Rigidbody2D* body = nullptr;
    MarblePlayerController* marble = nullptr;
};

} // namespace

TEST_F(MarbleMaze, TheTiltPushesTheMarbleAndItFacesTheDominantDirection) {
    struct Case {
        float x, y, facing;
    };
    // Equal magnitudes keep the facing of the case before.
    for (const Case& c : {Case{1, 0, 270}, Case{0, 0.6f, 0}, Case{-0.8f, 0.2f, 90}, Case{0.3f, -0.9f, 180},
                          Case{0.5f, 0.5f, 180}, Case{-0.4f, -0.4f, 180}}) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        // Clears the speed left by the previous case, while the facing is carried over on purpose.
        body->SetVelocity({0, 0});
        Tilt(c.x, c.y);
        h.StepSeconds(0.2);
        EXPECT_NEAR(FacingZ(), c.facing, 1e-3);
        // At full tilt the force is 100 * 2 * 0.02 = 4, which gives 0.8 after 0.2 s. A tilt of 0.6
        // therefore ends near 0.48.
        const engine::Vector2 v = body->velocity();
        // The force is tilt * speed * 2 (doubled on a tablet) * the step, over a unit mass, for each
        // step of 0.02 s: 0.8 * tilt after 0.2 s.
        EXPECT_NEAR(v.x, c.x * 0.8, 0.1);
        EXPECT_NEAR(v.y, c.y * 0.8, 0.1);
    }
}

TEST_F(MarbleMaze, ADesktopUsesTheAxesAtTheSpeedItself) {
    engine::Input::SetDeviceType(engine::DeviceType::Desktop);
    engine::Input::InjectKey("Right", true);
    h.StepSeconds(0.5);
    // Half the tablet's force: 100 * 0.02 = 2, so half a second gives a speed of about 1.
    EXPECT_NEAR(body->velocity().x, 100 * 0.02 * 0.5, 0.15);
    EXPECT_NEAR(body->velocity().y, 0, 1e-3);
    EXPECT_NEAR(FacingZ(), 270, 1e-3);
}

TEST_F(MarbleMaze, WallsKeepItPlayingAndTheCheeseStopsIt) {
    Wall("Wall", {-2, 0, 0});
    // Built just like the wall, so apart from the place only the name tells the marble that this
    // one ends the game.
    Wall("Cheese", {2, 0, 0});
    Tilt(-1, 0);
    h.StepSeconds(1.5);
    EXPECT_TRUE(marble->playing) << "a wall only makes the hit sound";
    EXPECT_LT(marbleObj->transform().position().x, -0.9) << "against the wall";
    Tilt(1, 0);
    ASSERT_TRUE(h.StepUntil([&] { return !marble->playing; }, 5));
    EXPECT_GT(marbleObj->transform().position().x, 0.5);
    // No more pushing nor turning once it is over.
    Tilt(0, -1);
    h.StepSeconds(0.5);
    // A marble still being pushed would reach about -2 by now, well outside the tolerance.
    EXPECT_NEAR(body->velocity().y, 0, 0.5);
    EXPECT_NEAR(FacingZ(), 270, 1e-3);
}

TEST(MarbleCameraController, FollowsThePlayerAtItsStartingOffset) {
    engine::testing::Harness h;
    auto* player = h.Create("Marble");
    auto* cam = h.Create("Camera");
    cam->transform().localPosition = {0, 0, -10};
    cam->AddComponent<MarbleCameraController>()->player = engine::Ref<engine::SceneObject>(player);
    // The first frame lets the camera take its offset of (0, 0, -10) before the player moves.
    // Moving first would change the offset itself.
    h.StepFrames(1);
    player->transform().localPosition = {3, -2, 0};
    h.StepFrames(1);
    EXPECT_EQ(cam->transform().position(), (engine::Vector3{3, -2, -10}));
}

TEST(MarbleMazeScene, TheCheeseEndsTheGameWithPraiseAndConfetti) {
    engine::Input::SetDeviceType(engine::DeviceType::Handheld);
    engine::testing::Harness h;
    ASSERT_TRUE(h.LoadScene("MG Laberinto"));
    auto* marbleObj = h.Find("Canica");
    auto* marble = marbleObj->GetComponent<MarblePlayerController>();
    h.StepSeconds(2);
    EXPECT_FALSE(marble->enabled()) << "still under the splash";
    h.StepSeconds(2);
    // The marble must be enabled before it is moved and tilted, or the tilt would have no effect.
    ASSERT_TRUE(marble->enabled());
    // Put it in the cheese's corridor and tilt towards it.
    marbleObj->transform().SetPosition({4.5f, 3, 0});
    engine::Input::SetAcceleration({1, 0, -1}, true);
    ASSERT_TRUE(h.StepUntil([&] { return !marble->playing; }, 5));
    h.StepSeconds(0.5);
    EXPECT_TRUE(h.Find("Canvas/Ganaste")->activeSelf());
    EXPECT_GT(h.Find("Confeti/A")->GetComponent<engine::ParticleSystem>()->particleCount(), 0);
}
