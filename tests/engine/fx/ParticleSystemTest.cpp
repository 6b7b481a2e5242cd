#include "engine/fx/ParticleSystem.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextureAsset.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// Frames of 0.1 s, so counts come out whole.
struct ParticlesTest : ::testing::Test {
    ParticlesTest() : h(Options()) {}
    static engine::testing::Harness::Options Options() {
        engine::testing::Harness::Options o;
        o.step = 0.1;
        return o;
    }
    ParticleSystem* Make(const std::string& name = "Sparks") {
        auto* ps = h.Create(name)->AddComponent<ParticleSystem>();
        ps->useAutoRandomSeed = false;
        ps->randomSeed = 7;
        return ps;
    }
    engine::testing::Harness h;
};

} // namespace

TEST_F(ParticlesTest, EmitsAtTheRateAndEachParticleDiesAtItsLifetime) {
    auto* ps = Make();
    ps->Stop(true); // it played when it was made, as it plays on awake
    ps->emissionRate = 10;
    ps->startLifetime = 1;
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_TRUE(ps->isEmitting());
    struct Row {
        int frames; // 0.1 s each
        int alive;
    } rows[] = {{1, 1}, {4, 5}, {5, 10}, {10, 10}};
    for (auto& r : rows) {
        h.StepFrames(r.frames);
        EXPECT_EQ(ps->particleCount(), r.alive) << "after " << r.frames << " more frames";
    }
    for (auto& p : ps->particles())
        EXPECT_LT(p.age, 1.0f);
    // Stopped: no new ones; the living go one by one as they reach their lifetime.
    ps->Stop();
    EXPECT_FALSE(ps->isEmitting());
    h.StepFrames(5);
    EXPECT_EQ(ps->particleCount(), 5);
    EXPECT_TRUE(ps->isPlaying()) << "particles still alive";
    h.StepFrames(5);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    // Stop with clearing ends it at once; a non-looping cycle emits only for its duration.
    ps->Play();
    h.StepFrames(3);
    ps->Stop(true);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->looping = false;
    ps->duration = 0.5f;
    ps->startLifetime = 10;
    ps->burstCount = 20;
    ps->Play();
    EXPECT_EQ(ps->particleCount(), 20) << "the burst comes at once";
    h.StepFrames(20);
    EXPECT_EQ(ps->particleCount(), 25);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
}

TEST_F(ParticlesTest, StartSpeedSpreadGravityAndTime) {
    auto* ps = Make();
    ps->emissionRate = 0;
    ps->burstCount = 50;
    ps->startSpeed = 4;
    ps->shapeAngle = 30;
    ps->gravityModifier = 1;
    ps->startLifetime = 100;
    ps->transform().localPosition = {1, 2, 0};
    ps->Play(); // again: with the burst set
    h.StepFrames(1);
    for (auto& p : ps->particles()) {
        Vector3 v = p.velocity;
        // Started at 4 units/s within 30 degrees of up, then fell for one 0.1 s step.
        Vector3 start = v + Vector3{0, 9.81f * 0.1f, 0};
        EXPECT_NEAR(start.Magnitude(), 4, 1e-4f);
        EXPECT_LE(std::fabs(std::atan2(start.x, start.y)), 30 * kDeg2Rad + 1e-4f);
        EXPECT_NEAR(p.position.x, 1 + start.x * 0.1f, 1e-4f);
    }
    // The start speed only changes particles made after it changes.
    ps->startSpeed = 26;
    ps->Emit(1);
    EXPECT_NEAR(ps->particles().back().velocity.Magnitude(), 26, 1e-3f);
    // Time scale 0 freezes them.
    auto before = ps->particles().front().position;
    Time::SetTimeScale(0);
    h.StepFrames(5);
    EXPECT_EQ(ps->particles().front().position, before);
    Time::SetTimeScale(1);
}

TEST_F(ParticlesTest, ASeedReplaysTheSameParticles) {
    auto positions = [&](std::uint32_t seed, bool autoSeed) {
        auto* ps = Make();
        ps->useAutoRandomSeed = autoSeed;
        ps->randomSeed = seed;
        ps->shapeRadius = 1;
        ps->Stop(true);
        ps->Emit(5);
        std::vector<float> out;
        for (auto& p : ps->particles())
            out.insert(out.end(), {p.position.x, p.position.y, p.velocity.x});
        return out;
    };
    EXPECT_EQ(positions(3, false), positions(3, false));
    EXPECT_NE(positions(3, false), positions(4, false));
    EXPECT_NE(positions(3, true), positions(3, true));
}

TEST_F(ParticlesTest, ParticlesAreDrawnAmongTheWorldsSprites) {
    Camera::SetScreenSize(1280, 800);
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [{"name": "Dots", "transform": {"position": [2, 1, 0]},
        "components": [{"type": "engine.fx.ParticleSystem", "settings": {"emissionRate": 0, "burstCount": 1,
        "startSpeed": 0, "startSize": 1, "startColor": [1, 0, 0, 1], "useAutoRandomSeed": false,
        "randomSeed": 1, "startLifetime": 10}}]}]})"));
    auto* cam = h.Create("Cam");
    cam->transform().localPosition = {0, 0, -10};
    cam->AddComponent<Camera>()->backgroundColor = Color::Black();
    auto* ps = h.Find("Dots")->GetComponent<ParticleSystem>();
    ASSERT_EQ(ps->particleCount(), 1);
    EXPECT_EQ(ps->startColor, Color(1, 0, 0, 1));
    auto renderer = Renderer::Create({.headless = true});
    ASSERT_TRUE(renderer);
    FrameRenderer::Render(*renderer, h.world());
    Texture shot = renderer->ReadPixels();
    Vector3 at = cam->GetComponent<Camera>()->WorldToScreenPoint({2, 1, 0});
    Color32 c = shot.GetPixel(static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    // One world unit is 80 pixels under an orthographic size of 5: 30 pixels off is still the square,
    // 50 is not.
    EXPECT_EQ(shot.GetPixel(static_cast<int>(at.x) + 30, static_cast<int>(at.y)).r, 255);
    EXPECT_EQ(shot.GetPixel(static_cast<int>(at.x) + 50, static_cast<int>(at.y)).r, 0);

    // With a picture, each particle is that picture tinted by its colour, over a sprite of a lower
    // sorting order.
    auto picture = std::make_shared<TextureAsset>();
    picture->texture = Texture(4, 4, Color32{255, 255, 255, 255});
    ps->sprite = picture;
    ps->startColor = {0, 0, 1, 1};
    ps->sortingOrder = 1;
    ps->Stop(true);
    ps->Emit(1);
    auto* back = h.Create("Back");
    back->transform().localPosition = {2, 1, 0};
    auto* sr = back->AddComponent<SpriteRenderer>();
    sr->sprite = picture;
    sr->pixelsPerUnit = 2; // two units wide
    sr->color = {0, 1, 0, 1};
    FrameRenderer::Render(*renderer, h.world());
    shot = renderer->ReadPixels();
    Color32 mid = shot.GetPixel(static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_EQ(mid.b, 255);
    EXPECT_EQ(mid.g, 0);
    EXPECT_EQ(shot.GetPixel(static_cast<int>(at.x) + 60, static_cast<int>(at.y)).g, 255);
}
