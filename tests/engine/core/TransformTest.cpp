/*
 * Checks rotation and parenting on objects created through a Harness, plus the quaternion
 * arithmetic alone. Positions and angles are compared within a small tolerance, since they pass
 * through float rotations. The parenting test carries one child through three SetParent calls, so
 * each step starts from the placement that the step before it left.
 */
#include "CoreTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace coretest;
using engine::Quaternion;
using engine::Vector3;
using engine::testing::Harness;

namespace {

// The comparison is plain, per component. For angles this means 359.999 does not count as near 0.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(TransformTest, EulerAnglesReadBackNormalisedTo0Through360) {
    struct Case {
        Vector3 in, out;
    };
    // Most cases just wrap: -90 + 360 = 270 and 370 - 360 = 10. An x of 120 reads back as 60, 180,
    // 180, which is the same orientation written with x below 90.
    const Case cases[] = {
        {{0, 0, -90}, {0, 0, 270}}, {{-30, 0, 0}, {330, 0, 0}},     {{0, 370, 0}, {0, 10, 0}},
        {{0, -720, 0}, {0, 0, 0}},  {{10, 20, 30}, {10, 20, 30}},   {{0, 0, 360}, {0, 0, 0}},
        {{0, 0, 180}, {0, 0, 180}}, {{45, -45, 45}, {45, 315, 45}}, {{-90, 0, 0}, {270, 0, 0}},
        {{90, 30, 0}, {90, 30, 0}}, {{120, 0, 0}, {60, 180, 180}},
    };
    Harness h;
    auto* o = h.Create("O");
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
        o->transform().SetLocalEulerAngles(c.in);
        Vector3 e = o->transform().localEulerAngles();
        ExpectNear(e, c.out);
        for (float v : {e.x, e.y, e.z}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 360.0f);
        }
    }
}

TEST(TransformTest, SetParentKeepsTheWorldPlacementOrTheLocalOne) {
    Harness h;
    auto* parent = h.Create("P");
    parent->transform().localPosition = {10, 0, 0};
    parent->transform().SetLocalEulerAngles({0, 0, 90});
    parent->transform().localScale = {2, 2, 2};
    auto* child = h.Create("C");
    child->transform().localPosition = {1, 2, 0};
    child->transform().SetLocalEulerAngles({0, 0, 30});

    child->SetParent(parent, true);
    ExpectNear(child->transform().position(), {1, 2, 0});
    ExpectNear(child->transform().eulerAngles(), {0, 0, 30});
    ExpectNear(child->transform().lossyScale(), {1, 1, 1});
    ExpectNear(child->transform().localPosition, {1, 4.5f, 0}); // (1-10, 2) rotated back by 90, halved
    // World angle 30 under a parent turned by 90 is -60, which reads back as 300.
    ExpectNear(child->transform().localEulerAngles(), {0, 0, 300});

    // With false the local values are kept, so without a parent they become the world placement.
    child->SetParent(nullptr, false);
    ExpectNear(child->transform().localPosition, {1, 4.5f, 0});
    ExpectNear(child->transform().position(), {1, 4.5f, 0});

    child->SetParent(parent, false);
    // In numbers: (1, 4.5) doubled is (2, 9), turned by 90 it is (-9, 2), and moved by 10 it is
    // (1, 2).
    ExpectNear(child->transform().position(), {10 - 9, 2, 0}); // (1, 4.5) scaled 2, rotated 90, moved 10
    ExpectNear(parent->transform().InverseTransformPoint(child->transform().position()), {1, 4.5f, 0});
}

TEST(TransformTest, SetParentMovesTheActiveStateAndRefusesCycles) {
    Harness h;
    ClearEvents();
    auto* off = h.Create("Off");
    off->SetActive(false);
    auto* on = h.Create("On");
    auto* kid = h.Create("Kid", on);
    kid->AddComponent<Recorder>();
    // Drops what creation and AddComponent recorded, so only the change of parent can produce the
    // OnDisable below.
    ClearEvents();
    kid->SetParent(off);
    EXPECT_FALSE(kid->activeInHierarchy());
    EXPECT_THAT(Events(), testing::ElementsAre("Kid.OnDisable"));
    kid->SetParent(on);
    EXPECT_TRUE(kid->activeInHierarchy());
    EXPECT_EQ(on->GetChild(0), kid);
    EXPECT_EQ(off->childCount(), 0);

    // kid is already below on, so this would close a loop. The call is refused with a logged
    // error, and on stays without a parent.
    on->SetParent(kid);
    EXPECT_EQ(on->parent(), nullptr);
    EXPECT_TRUE(engine::Log::Contains("child of its own descendant", engine::LogLevel::Error));
}

TEST(TransformTest, QuaternionRotatesVectors) {
    Quaternion q = Quaternion::Euler({0, 0, 90});
    ExpectNear(q * Vector3(1, 0, 0), {0, 1, 0});
    ExpectNear((q * q.Inverse()) * Vector3(3, 4, 5), {3, 4, 5});
    ExpectNear(Quaternion::AngleAxis(90, {0, 1, 0}) * Vector3(0, 0, 1), {1, 0, 0});
}

} // namespace
