#include "engine/tween/Easing.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct Known {
    Ease ease;
    float at25, at50, at75;
};

// Reference values of the standard curves (the back curves with the usual 1.70158 overshoot).
const Known kKnown[] = {
    {Ease::Linear, 0.25f, 0.5f, 0.75f},
    {Ease::InQuad, 0.0625f, 0.25f, 0.5625f},
    {Ease::OutQuad, 0.4375f, 0.75f, 0.9375f},
    {Ease::InOutSine, 0.1464466f, 0.5f, 0.8535534f},
    {Ease::OutSine, 0.3826834f, 0.7071068f, 0.9238795f},
    {Ease::InBack, -0.0641366f, -0.0876975f, 0.1825903f},
    {Ease::OutBack, 0.8174097f, 1.0876975f, 1.0641366f},
    {Ease::InOutBack, -0.0996818f, 0.5f, 1.0996818f},
    {Ease::OutCubic, 0.578125f, 0.875f, 0.984375f},
    {Ease::OutElastic, 0.9116117f, 1.015625f, 1.0055243f},
    {Ease::OutBounce, 0.4726562f, 0.765625f, 0.9726562f},
    {Ease::OutExpo, 0.8232233f, 0.96875f, 0.9944757f},
    {Ease::InOutExpo, 0.015625f, 0.5f, 0.984375f},
};

TEST(Easing, EveryCurveMatchesKnownValuesAndIsExactAtItsEnds) {
    for (const Known& k : kKnown) {
        SCOPED_TRACE(Easing::Name(k.ease));
        EXPECT_EQ(Easing::Evaluate(k.ease, 0.0f), 0.0f);
        EXPECT_EQ(Easing::Evaluate(k.ease, 1.0f), 1.0f);
        EXPECT_NEAR(Easing::Evaluate(k.ease, 0.25f), k.at25, 1e-6);
        EXPECT_NEAR(Easing::Evaluate(k.ease, 0.5f), k.at50, 1e-6);
        EXPECT_NEAR(Easing::Evaluate(k.ease, 0.75f), k.at75, 1e-6);
        // Out of range clamps to the ends.
        EXPECT_EQ(Easing::Evaluate(k.ease, -0.5f), 0.0f);
        EXPECT_EQ(Easing::Evaluate(k.ease, 2.0f), 1.0f);
    }
}

TEST(Easing, ShapesNearTheEnds) {
    // The back curves dip below 0 early (in) or overshoot late (out); the bounce touches 1 at its
    // first landing.
    EXPECT_LT(Easing::InBack(0.1f), 0.0f);
    EXPECT_GT(Easing::OutBack(0.9f), 1.0f);
    EXPECT_NEAR(Easing::OutBounce(1 / 2.75f), 1.0f, 1e-5);
    // Near 1 the expo curves are close to 1 and never pass it.
    EXPECT_LT(Easing::OutExpo(0.999f), 1.0f);
    EXPECT_GT(Easing::OutExpo(0.999f), 0.999f);
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

} // namespace
} // namespace engine
