/*
 * Checks that messages sent by name switch a particle system on the same object on and off, and
 * that an object without one gives a warning when messaged.
 */
#include "cues/ParticleSystemMessageReceiver.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/testing/Harness.h"
#include "messages/Message.h"

#include <gtest/gtest.h>

TEST(ParticleSystemMessageReceiver, SceneMessagesStartAndStopTheOwnParticleSystem) {
    engine::testing::Harness h;
    auto* o = h.Create("Sparks");
    auto* ps = o->AddComponent<engine::ParticleSystem>();
    ps->emissionRate = 60;
    o->AddComponent<ParticleSystemMessageReceiver>();
    h.StepFrames(2);
    // Emission is stopped first, so that the emitting seen below can come only from the message.
    ps->Stop(true);
    ASSERT_FALSE(ps->isEmitting());

    Message::Send(o, "StartEmitting", false);
    EXPECT_TRUE(ps->isEmitting());
    h.StepSeconds(0.5);
    int alive = ps->particleCount();
    EXPECT_GT(alive, 0);

    // No frame is stepped after this, so the particle count must match exactly.
    Message::Send(o, "StopEmitting", false);
    EXPECT_FALSE(ps->isEmitting());
    // Stopping leaves the particles already out to live out their lives.
    EXPECT_EQ(ps->particleCount(), alive);
}

TEST(ParticleSystemMessageReceiver, WithoutAParticleSystemItWarnsAndDoesNothing) {
    engine::testing::Harness h;
    auto* o = h.Create("Bare");
    o->AddComponent<ParticleSystemMessageReceiver>();
    Message::Send(o, "StartEmitting", false);
    EXPECT_TRUE(h.LogContains("has no particle system", engine::LogLevel::Warning));
}
