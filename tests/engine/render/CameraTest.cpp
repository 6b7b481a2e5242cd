/*
 * Checks how a camera maps world points to screen and viewport points and back, which camera
 * counts as the main one, and when post-render steps run. Most expected values follow from a
 * 1280x800 screen and a camera 10 units in front of the z 0 plane. The last test renders real
 * frames with a headless renderer and reads a pixel back.
 */
#include "engine/render/Camera.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct CameraFixture : ::testing::Test {
    // The screen size is static, so it is set again before each test.
    void SetUp() override { Camera::SetScreenSize(1280, 800); }
    Camera* MakeCamera(const std::string& name, Vector3 at = {0, 0, -10}) {
        auto* o = h.Create(name);
        o->transform().localPosition = at;
        return o->AddComponent<Camera>();
    }
    engine::testing::Harness h;
};

void ExpectNear(Vector3 got, Vector3 want, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

} // namespace

TEST_F(CameraFixture, OrthographicProjectionMapsTheVisibleWorldOntoTheCanvas) {
    Camera* c = MakeCamera("Cam");
    c->orthographicSize = 5; // 10 units high, 16 wide at 1280x800
    struct Case {
        Vector3 world, screen;
    };
    // 800 pixels for 10 units is 80 pixels a unit: x 4 maps to 640 + 320 = 960. Screen y runs
    // downwards, so world y 5 is row 0. The third value is the distance from the camera, 2 + 10 =
    // 12 for the last case.
    const Case cases[] = {
        {{0, 0, 0}, {640, 400, 10}},
        {{0, 5, 0}, {640, 0, 10}},   // the top edge
        {{-8, -5, 0}, {0, 800, 10}}, // bottom-left corner
        {{4, 0, 2}, {960, 400, 12}}, // depth does not move an orthographic point
    };
    for (auto& k : cases) {
        ExpectNear(c->WorldToScreenPoint(k.world), k.screen);
        ExpectNear(c->ScreenToWorldPoint(k.screen), k.world);
    }
    // Viewport coordinates run upwards from the bottom-left, so the top-right corner is (1, 1),
    // although its screen y is 0.
    ExpectNear(c->WorldToViewportPoint({8, 5, 0}), {1, 1, 10});
}

TEST_F(CameraFixture, ThePlacementAndTurnOfTheCameraMoveTheView) {
    Camera* c = MakeCamera("Cam", {2, 1, -10});
    ExpectNear(c->WorldToScreenPoint({2, 1, 0}), {640, 400, 10});
    // Turned a quarter counter-clockwise, the camera's right looks along world +y.
    c->transform().SetLocalEulerAngles({0, 0, 90});
    // The point is 4 units along the camera's right, and 4 * 80 pixels from the centre gives 960.
    ExpectNear(c->WorldToScreenPoint({2, 5, 0}), {960, 400, 10});
}

TEST_F(CameraFixture, PerspectiveAndCustomProjections) {
    Camera* c = MakeCamera("Cam");
    c->orthographic = false;
    c->fieldOfView = 90;
    // At distance 10 with a 90 degree view the half height is 10.
    ExpectNear(c->WorldToViewportPoint({0, 10, 0}), {0.5f, 1, 10});
    // At distance 20 the half height is 20, so y 10 is halfway from the centre to the top: 0.5 +
    // 0.25.
    ExpectNear(c->WorldToViewportPoint({0, 10, 10}), {0.5f, 0.75f, 20});
    ExpectNear(c->ScreenToWorldPoint({640, 0, 10}), {0, 10, 0});

    // The custom matrix shows one unit either side of the centre, so (1, 1) becomes the top-right
    // corner. Resetting must bring the perspective values back.
    c->SetProjectionMatrix(Matrix4x4::Ortho(-1, 1, -1, 1, 0.3f, 100));
    EXPECT_TRUE(c->hasCustomProjection());
    ExpectNear(c->WorldToViewportPoint({1, 1, 0}), {1, 1, 10});
    c->ResetProjectionMatrix();
    ExpectNear(c->WorldToViewportPoint({0, 10, 0}), {0.5f, 1, 10});
}

TEST_F(CameraFixture, ViewportRectangleAndScreenPoints) {
    Camera* c = MakeCamera("Cam");
    // The rectangle's y counts from the bottom and pixelRect's from the top, hence 0 here and 400
    // there. The centre of the view is then (640 + 320, 400 + 200).
    c->rect = {0.5f, 0, 0.5f, 0.5f}; // the bottom-right quarter
    Rect r = c->pixelRect();
    EXPECT_EQ(r, (Rect{640, 400, 640, 400}));
    EXPECT_FLOAT_EQ(c->aspect(), 1.6f);
    ExpectNear(c->WorldToScreenPoint({0, 0, 0}), {960, 600, 10});
}

TEST_F(CameraFixture, MainCameraAndDepthOrder) {
    Camera* a = MakeCamera("A");
    Camera* b = MakeCamera("B");
    a->depth = 3;
    b->depth = -1;
    EXPECT_EQ(Camera::main(), a); // the first, with no tag
    b->gameObject()->tag = "MainCamera";
    EXPECT_EQ(Camera::main(), b);
    auto all = Camera::allCameras();
    ASSERT_EQ(all.size(), 2u);
    // Sorted by ascending depth, so b at -1 comes before a at 3 although it was made later.
    EXPECT_EQ(all[0], b);
    b->SetEnabled(false);
    // A disabled camera drops out even with the tag, and the untagged fallback applies again.
    EXPECT_EQ(Camera::main(), a);
    EXPECT_EQ(Camera::allCameras().size(), 1u);
}

TEST_F(CameraFixture, PostRenderStepsRunAfterTheOverlayWhileTheirOwnerLives) {
    RendererOptions options;
    options.headless = true;
    auto renderer = Renderer::Create(options);
    ASSERT_TRUE(renderer);
    Camera* c = MakeCamera("Cam");
    c->backgroundColor = {0, 0, 1, 1};
    std::vector<std::string> order;
    // The returned id is what removes this step later. The lambda captures locals by reference
    // while the step list is static, so the step must be gone before the test returns.
    int free = Camera::AddPostRenderStep([&](Renderer& r) {
        order.push_back("post");
        Camera::DrawQuad(r, {0, 0, 1280, 800}, {1, 0, 0, 0.5f});
    });
    auto* owner = h.Create("Owner");
    auto* ownerComp = owner->AddComponent<Camera>();
    ownerComp->depth = -5;
    Camera::AddPostRenderStep([&](Renderer&) { order.push_back("owned"); }, ownerComp);

    FrameRenderer::Render(*renderer, h.world(), [&](Renderer&) { order.push_back("ui"); });
    // The overlay callback comes first, then the steps in the order they were added; the owner's
    // lower camera depth does not move its step forward.
    EXPECT_EQ(order, (std::vector<std::string>{"ui", "post", "owned"}));
    Color32 px = renderer->ReadPixels().GetPixel(10, 10);
    EXPECT_NEAR(px.r, 128, 2); // half red over the blue background
    EXPECT_NEAR(px.b, 127, 2);

    order.clear();
    owner->SetActive(false);
    FrameRenderer::Render(*renderer, h.world());
    // An inactive owner silences its step without removing it, and the ownerless step goes on.
    EXPECT_EQ(order, (std::vector<std::string>{"post"}));
    order.clear();
    // Destroying the owner takes its step away, while the ownerless one needs its id.
    DestroyImmediate(owner);
    Camera::RemovePostRenderStep(free);
    FrameRenderer::Render(*renderer, h.world());
    EXPECT_TRUE(order.empty());
}
