/*
 * Plays the loaded story scene from its first segment to a tap on one option's picture, using the
 * label, the physics raycast and injected pointer input, then checks which segment was spawned.
 */
#include "minigames/plaza/PlazaLabel.h"
#include "minigames/stories/TreeGame2MinigameManager.h"

#include "engine/device/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

// The story as the scene tells it: the first situation's choice leads to what that choice brings,
// each option named under its picture.
TEST(StoryScene, TappingAChoiceBringsWhatItLeadsTo) {
    // The tap position (352, 470) is in screen pixels, so it only lands on the option at this
    // screen size.
    engine::Camera::SetScreenSize(1280, 800);
    engine::testing::Harness h;
    ASSERT_TRUE(h.LoadScene("MG Historias"));
    h.StepSeconds(10);
    auto* holder = h.Find("Historia");
    ASSERT_EQ(holder->childCount(), 1);
    auto* name = h.Find("Historia/pago(Clone)/Guardo una parte/Nombre");
    ASSERT_NE(name, nullptr);
    auto* label = name->GetComponent<Quarn::Tovra::Minigames::PlazaTentacion::PlazaLabel>()->label();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Guardo una parte");
    auto* hit = engine::Physics2D::PointerRaycast({352, 470});
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->name, "Guardo una parte");
    // Press and release need a frame each to register as a click.
    engine::Input::InjectPointer({352, 470}, true);
    h.StepFrames(1);
    engine::Input::InjectPointer({352, 470}, false);
    h.StepFrames(1);
    ASSERT_EQ(holder->childCount(), 2);
    EXPECT_EQ(holder->GetChild(1)->name, "pago_bien(Clone)");
}
