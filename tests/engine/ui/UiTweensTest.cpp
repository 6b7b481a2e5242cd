/*
 * Checks the tweens that fade or recolour UI components: a call returns a handle, the harness
 * clock moves the values on, and a tween must end at its target or when its component is
 * destroyed.
 */
#include "engine/ui/UiTweens.h"
#include "engine/testing/Harness.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(UiTweens, FadeAndColourAGraphicAndFadeACanvasGroup) {
    engine::testing::Harness h;
    auto* o = h.Create("Picture");
    auto* image = o->AddComponent<Image>();
    auto* group = o->AddComponent<CanvasGroup>();
    image->color = {0.2f, 0.4f, 0.6f, 1};
    UiTweens::Fade(*image, 0, 0.5f).SetEase(Ease::Linear);
    UiTweens::Fade(*group, 0.25f, 0.5f).SetEase(Ease::Linear);
    h.StepFrames(1);
    // Another writer of the colour channels is not undone by the alpha tween.
    image->color.r = 1;
    // Halfway through 0.5 s, linear alpha from 1 to 0 is 0.5 and from 1 to 0.25 is 0.625; the
    // frame stepped earlier fits in the 0.05 tolerance.
    h.StepSeconds(0.25);
    EXPECT_NEAR(image->color.a, 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(image->color.r, 1);
    EXPECT_NEAR(group->alpha, 0.625f, 0.05f);
    h.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(image->color.a, 0);
    EXPECT_FLOAT_EQ(group->alpha, 0.25f);

    auto colour = UiTweens::Colour(*image, Color(0, 1, 0, 1), 0.2f);
    h.StepSeconds(0.3);
    EXPECT_EQ(image->color, Color(0, 1, 0, 1));
    EXPECT_FALSE(colour.IsActive());
}

TEST(UiTweens, DieWithTheirComponent) {
    engine::testing::Harness h;
    auto* o = h.Create("Picture");
    auto* image = o->AddComponent<Image>();
    auto fade = UiTweens::Fade(*image, 0, 1);
    h.StepFrames(2);
    ASSERT_TRUE(fade.IsActive());
    // The handle outlives the component and must still answer.
    h.world().Destroy(image);
    h.StepFrames(2);
    EXPECT_FALSE(fade.IsActive());
}
