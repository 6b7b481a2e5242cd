/*
 * Checks small parts that several minigames can use: a splash that hands over to a game, a
 * confetti trigger, a wandering canvas element and a camera that films into an image. Every test
 * builds its own small world, steps time and reads the public state of the part. The splash and
 * wandering tests depend on exact timing, so their waits and limits follow from the durations and
 * speeds being checked.
 */
#include "minigames/common/CelebrationParticles.h"
#include "minigames/common/ConfettiManager.h"
#include "minigames/common/MiniGameSplash.h"
#include "minigames/common/RandomMovement.h"

#include "cues/BaseCamera.h"
#include "engine/device/Screen.h"
#include "engine/render/Camera.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"

#include <gtest/gtest.h>

namespace {
// An empty component is enough for a manager, because the splash test just looks at whether it is
// enabled.
struct Game : engine::Component {};
} // namespace

TEST(MiniGameSplash, CoversForThreeSecondsThenFadesOverToTheManager) {
    engine::Camera::SetScreenSize(1280, 800);
    engine::testing::Harness h;
    auto* camObj = h.Create("Main Camera");
    camObj->AddComponent<engine::Camera>();
    auto* cam = camObj->AddComponent<BaseCamera>();
    // The camera's own opening fade is off, so any fade measured below comes from the splash.
    cam->FadeAtStart = false;
    auto* manager = h.Create("Game")->AddComponent<Game>();
    manager->SetEnabled(false);
    auto* splashObj = h.Create("Splash");
    splashObj->AddComponent<MiniGameSplash>()->Manager = engine::Ref<engine::Component>(manager);
    h.StepSeconds(2.9);
    EXPECT_TRUE(splashObj->activeSelf());
    EXPECT_FLOAT_EQ(cam->GetFade(), 0);
    // Now at 3.35 s: the screen is fully covered, but the manager is still off. By 3.65 s the swap
    // has happened behind the cover, and by 4.05 s the view is clear again.
    h.StepSeconds(0.45);
    EXPECT_NEAR(cam->GetFade(), 1, 1e-3) << "covered before the swap";
    EXPECT_FALSE(manager->enabled());
    h.StepSeconds(0.3);
    EXPECT_FALSE(splashObj->activeSelf());
    EXPECT_TRUE(manager->enabled());
    h.StepSeconds(0.4);
    EXPECT_NEAR(cam->GetFade(), 0, 1e-3);
}

TEST(ConfettiManager, PlaysEveryListedSystemAndSkipsMissingOnes) {
    engine::testing::Harness h;
    auto* a = h.Create("A")->AddComponent<engine::ParticleSystem>();
    auto* b = h.Create("B")->AddComponent<engine::ParticleSystem>();
    auto* confetti = h.Create("Confetti")->AddComponent<ConfettiManager>();
    // The empty reference sits between two real ones, so stopping at it would leave the second
    // system silent.
    confetti->confettiObjects = {
        engine::Ref<engine::ParticleSystem>(a), {}, engine::Ref<engine::ParticleSystem>(b)};
    h.StepFrames(1);
    // Both are stopped first, so emission seen afterwards must come from ShowConfetti.
    a->Stop(true);
    b->Stop(true);
    confetti->ShowConfetti();
    EXPECT_TRUE(a->isEmitting());
    EXPECT_TRUE(b->isEmitting());
}

TEST(RandomMovement, WandersInsideItsCanvasAndTeleportsOnlyWithinIt) {
    engine::testing::Harness h;
    auto* canvasObj = h.Create("Canvas");
    canvasObj->EnsureRectTransform();
    auto* canvas = canvasObj->AddComponent<engine::Canvas>();
    auto* mover = h.Create("Bug", canvasObj);
    mover->EnsureRectTransform();
    auto* rm = mover->AddComponent<RandomMovement>();
    // A fixed seed repeats the same walk on every run.
    rm->Seed(7);
    h.StepFrames(2);
    const engine::Vector2 size = canvas->size();
    ASSERT_GT(size.x, 0);
    ASSERT_GT(size.y, 0);
    for (float v : {rm->speed.x, rm->speed.y}) {
        // Speed is drawn per axis with either sign, so its size is what has to lie between 200 and
        // 400.
        EXPECT_GE(std::abs(v), 200);
        EXPECT_LT(std::abs(v), 400);
    }
    // The timer starts between 2 and 4 s and has already run for up to two frames, hence the
    // slightly lower limit.
    EXPECT_GE(rm->teleportTimer, 1.9f);
    EXPECT_LE(rm->teleportTimer, 4);
    int jumps = 0, bounces = 0;
    engine::Vector2 last = mover->rectTransform()->anchoredPosition;
    engine::Vector2 lastSpeed = rm->speed;
    for (int i = 0; i < 60 * 30; ++i) {
        h.StepFrames(1);
        const engine::Vector2 p = mover->rectTransform()->anchoredPosition;
        // Positions count from the canvas's top left corner: x grows to the right up to the width,
        // and y falls to minus the height.
        ASSERT_GE(p.x, 0);
        ASSERT_LE(p.x, size.x);
        ASSERT_GE(p.y, -size.y);
        ASSERT_LE(p.y, 0);
        // A frame moves at most 400 units/s; more is a jump.
        if (std::abs(p.x - last.x) > 400 * h.step() + 1) ++jumps;
        // A bounce flips the sign of one axis and keeps its size. Zero is excluded because it
        // equals its own negative and would count in every frame.
        if ((rm->speed.x == -lastSpeed.x && rm->speed.x != 0) ||
            (rm->speed.y == -lastSpeed.y && rm->speed.y != 0))
            ++bounces;
        last = p;
        lastSpeed = rm->speed;
    }
    // 30 s at one jump every 2 to 4 s.
    EXPECT_GE(jumps, 5);
    // At most 15 jumps fit at one every 2 s, with one to spare. The lower limit is below the 7
    // expected at 4 s, because a jump that hardly changes x is not counted.
    EXPECT_LE(jumps, 16);
    EXPECT_GT(bounces, 0);
}

TEST(CelebrationParticles, ItsCameraFilmsIntoTheImageWhichStartsHidden) {
    engine::testing::Harness h;
    auto* canvasObj = h.Create("Canvas");
    canvasObj->EnsureRectTransform();
    canvasObj->AddComponent<engine::Canvas>();
    auto* imageObj = h.Create("Celebration", canvasObj);
    imageObj->EnsureRectTransform();
    auto* image = imageObj->AddComponent<engine::RawImage>();
    auto* camObj = h.Create("Celebration Camera");
    // Kept inactive until targetImage is set, because the part hides that image as soon as it is
    // activated, before any frame runs.
    camObj->SetActive(false);
    auto* cam = camObj->AddComponent<engine::Camera>();
    auto* cp = camObj->AddComponent<CelebrationParticles>();
    cp->targetImage = engine::Ref<engine::RawImage>(image);
    camObj->SetActive(true);
    EXPECT_FLOAT_EQ(image->color.a, 0) << "transparent when created";
    h.StepFrames(2);
    ASSERT_NE(cp->renderTexture, nullptr);
    EXPECT_EQ(cam->targetTexture, cp->renderTexture);
    EXPECT_EQ(cp->renderTexture->width, engine::Screen::width());
    EXPECT_EQ(cp->renderTexture->height, engine::Screen::height());
    // The image points at the render texture's own picture rather than a copy, so it shows what
    // the camera draws.
    EXPECT_EQ(image->texture.get(), &cp->renderTexture->texture);
    // White is fully opaque, so the image becomes visible once it has a picture to show.
    EXPECT_EQ(image->color, engine::Color::White());
}
