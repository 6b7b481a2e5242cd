/*
 * Loads a whole story scene, taps one option on the screen and checks that a second situation
 * joins the first.
 */
#include "minigames/stories/TreeGame2MinigameManager.h"

#include "engine/device/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

TEST(StoryScene, TappingAnOptionBringsTheNextSituation) {
    // The tap point is given in screen coordinates, so the size is fixed before the scene loads.
    engine::Camera::SetScreenSize(1280, 800);
    engine::testing::Harness h;
    ASSERT_TRUE(h.LoadScene("MG Historias"));
    h.StepSeconds(10);
    auto* holder = h.Find("Historia");
    ASSERT_EQ(holder->childCount(), 1);
    auto* hit = engine::Physics2D::PointerRaycast({430, 490});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name, "Ahorrar");
    engine::Input::InjectPointer({430, 490}, true);
    h.StepFrames(1);
    engine::Input::InjectPointer({430, 490}, false);
    h.StepFrames(1);
    EXPECT_EQ(holder->childCount(), 2);
    // Input is shared by all tests, so the injected pointer is cleared.
    engine::Input::Reset();
}
