/*
 * Checks a camera's fade overlay, view offset, shake and off-screen test, partly from the
 * component's state and partly from pixels read back from a headless renderer. The fixture's Make
 * builds the camera and steps one frame, so the tests start after the component's first frame, and
 * fades and shakes then follow the stepped clock. BaseCamera2 offers the same fades but leaves
 * projection and rotation alone.
 */
#include "core/SceneLoading.h"
#include "cues/BaseCamera.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

namespace {

struct CameraEffects : ::testing::Test {
    // Fixes the aspect ratio at 1.6, on which the view widths in these tests depend.
    void SetUp() override { engine::Camera::SetScreenSize(1280, 800); }

    template <class T = BaseCamera>
    T* Make(bool fadeAtStart = false) {
        auto* o = h.Create("Main Camera");
        o->transform().localPosition = {0, 0, -10};
        camera = o->AddComponent<engine::Camera>();
        camera->orthographic = false;
        camera->backgroundColor = {0, 0, 0, 1};
        T* b = o->AddComponent<T>();
        // These fields are set after AddComponent but before the first frame, which is early
        // enough for a fade at start to begin on that frame.
        b->FadeAtStart = fadeAtStart;
        b->fadeColor = engine::Color::White();
        b->fadeMaterial = std::make_shared<engine::Material>();
        h.StepFrames(1);
        return b;
    }
    engine::Color32 Pixel() {
        // Created on first use, so tests that read no pixel need no renderer.
        if (!renderer) {
            engine::RendererOptions o;
            o.headless = true;
            renderer = engine::Renderer::Create(o);
        }
        engine::FrameRenderer::Render(*renderer, h.world());
        return renderer->ReadPixels().GetPixel(100, 100);
    }
    engine::testing::Harness h;
    engine::Camera* camera = nullptr;
    std::unique_ptr<engine::Renderer> renderer;
};

} // namespace

TEST_F(CameraEffects, FadesInFromFullCoverOnItsFirstFrame) {
    auto* b = Make(true);
    EXPECT_EQ(BaseCamera::current.get(), b);
    EXPECT_EQ(b->GetFade(), 1.0f);
    EXPECT_EQ(Pixel(), engine::Color32::White());
    h.StepSeconds(0.25);
    // One more frame, in case the summed frame times fall just short of 0.25 s.
    h.StepFrames(1);
    EXPECT_EQ(b->GetFade(), 0.0f);
    EXPECT_EQ(Pixel(), engine::Color32::Black());
}

TEST_F(CameraEffects, ZeroDurationsCoverAndClearInTheCall) {
    auto* b = Make();
    b->FadeOut(0);
    EXPECT_EQ(b->GetFade(), 1.0f);
    b->FadeIn(0);
    EXPECT_EQ(b->GetFade(), 0.0f);
    // A negative duration counts as zero and covers at once.
    b->FadeOut(-1);
    EXPECT_EQ(b->GetFade(), 1.0f);
}

TEST_F(CameraEffects, AFadeInDoesNotStopARunningFadeOut) {
    auto* b = Make();
    b->FadeOut(1);
    h.StepSeconds(0.5);
    EXPECT_NEAR(b->GetFade(), 0.5f, 0.02f);
    b->FadeIn(1);
    // The fade-out ends at 1 s and the fade-in, three quarters through, writes after it.
    h.StepSeconds(0.75);
    EXPECT_NEAR(b->GetFade(), 0.25f, 0.03f);
    h.StepSeconds(0.3);
    EXPECT_EQ(b->GetFade(), 0.0f);
}

TEST_F(CameraEffects, FlashCoversAtHalfTimeAndClearsAtTheEnd) {
    auto* b = Make();
    b->FlashFade(1);
    EXPECT_EQ(b->GetFade(), 0.0f);
    h.StepSeconds(0.25);
    // Half of the flash covers and half clears, so a quarter of the way through it is half
    // covered. One frame changes the fade by 1/30, which the tolerance of 0.04 just allows.
    EXPECT_NEAR(b->GetFade(), 0.5f, 0.04f);
    h.StepSeconds(0.25);
    h.StepFrames(1);
    EXPECT_NEAR(b->GetFade(), 1.0f, 0.04f);
    h.StepSeconds(0.5);
    h.StepFrames(2);
    EXPECT_EQ(b->GetFade(), 0.0f);
}

TEST_F(CameraEffects, OverlayAlphaIsSmoothAndDrawnOverTheFrame) {
    struct Case {
        float fade, alpha;
    };
    // Inside 0..1 the alpha is 3s^2 - 2s^3, so 0.25 gives 0.1875 - 0.03125 = 0.15625. Values
    // outside are clamped first: 2 gives 1 and -1 gives 0.
    for (auto c : {Case{0, 0}, Case{0.25f, 0.15625f}, Case{0.5f, 0.5f}, Case{1, 1}, Case{2, 1}, Case{-1, 0}})
        EXPECT_FLOAT_EQ(BaseCamera::OverlayAlpha(c.fade), c.alpha) << c.fade;

    auto* b = Make();
    b->fadeColor = {1, 0, 0, 0.1f}; // its own alpha is not used
    b->SetFade(0.5f);
    engine::Color32 p = Pixel();
    // Red at alpha 0.5 over black is about 255 x 0.5, give or take rounding.
    EXPECT_NEAR(p.r, 128, 2);
    EXPECT_EQ(p.g, 0);
    EXPECT_FLOAT_EQ(b->fadeMaterial->GetColor("_Color").a, 0.5f);
    b->SetFade(0);
    EXPECT_EQ(Pixel(), engine::Color32::Black());
}

TEST_F(CameraEffects, WithoutAMaterialTheOverlayIsSkippedWithAnError) {
    auto* b = Make();
    b->fadeMaterial.reset();
    // Full cover is asked for, so a black pixel shows that the overlay was left out and the frame
    // still drawn.
    b->SetFade(1);
    EXPECT_EQ(Pixel(), engine::Color32::Black());
    EXPECT_TRUE(engine::Log::Contains("No fade material was set in this camera", engine::LogLevel::Error));
}

TEST_F(CameraEffects, ViewOffsetShiftsTheViewWindow) {
    auto* b = Make();
    float n = camera->nearClipPlane, f = camera->farClipPlane;
    engine::Matrix4x4 p = camera->projectionMatrix();
    // With no offset, the camera's projection must equal the ordinary symmetric one.
    engine::Matrix4x4 symmetric = engine::Matrix4x4::Perspective(camera->fieldOfView, camera->aspect(), n, f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(p(r, c), symmetric(r, c), 1e-5f);
    b->viewOffset = {0.5f, 0};
    h.StepFrames(1);
    p = camera->projectionMatrix();
    // left = 0 and right = 2w: (right + left) / (right - left) = 1, and 2n / 2w.
    float w = n * std::tan(camera->fieldOfView * 0.5f * engine::kDeg2Rad) * camera->aspect();
    EXPECT_NEAR(p(0, 2), 1.0f, 1e-5f);
    EXPECT_NEAR(p(0, 0), n / w, 1e-4f);
    EXPECT_NEAR(p(1, 2), 0.0f, 1e-5f);
    // The camera's centre line now meets the left edge of the view.
    EXPECT_NEAR(camera->WorldToViewportPoint({0, 0, 0}).x, 0.0f, 1e-4f);
}

TEST_F(CameraEffects, ShakeTurnsTheCameraThenDiesOut) {
    auto* b = Make();
    auto& t = b->transform();
    engine::Quaternion start = t.rotation();
    h.StepSeconds(0.5);
    EXPECT_EQ(t.rotation(), start); // intensity 0: never a turn
    int calls = 0;
    b->afterLateUpdateDelegate = [&] { ++calls; };
    b->Shake(0.3f);
    EXPECT_EQ(b->shakeIntensity, 1.0f);
    h.StepSeconds(0.3);
    EXPECT_NE(t.rotation(), start);
    // One call for each of the 18 frames in 0.3 s.
    EXPECT_EQ(calls, 18);
    h.StepSeconds(0.25);
    // The shake does not stop dead after its 0.3 s: 0.25 s later half the intensity is left, and
    // after another 0.3 s none.
    EXPECT_NEAR(b->shakeIntensity, 0.5f, 0.05f);
    h.StepSeconds(0.3);
    EXPECT_EQ(b->shakeIntensity, 0.0f);
    // Compared with the resting rotation rather than with start, so the test demands stillness,
    // not a return to the first pose.
    engine::Quaternion settled = t.rotation();
    h.StepSeconds(0.2);
    EXPECT_EQ(t.rotation(), settled);
}

TEST_F(CameraEffects, BaseCamera2KeepsTheProjectionAndNeverShakesButFades) {
    auto* b = Make<BaseCamera2>();
    // Asked of a fresh component, because Make overwrites FadeAtStart.
    EXPECT_TRUE(BaseCamera2().FadeAtStart);
    b->viewOffset = {0.5f, 0};
    // Offset and intensity are both set to values that would visibly move a BaseCamera; here they
    // must have no effect.
    b->shakeIntensity = 1;
    engine::Quaternion start = b->transform().rotation();
    h.StepSeconds(0.5);
    EXPECT_FALSE(camera->hasCustomProjection());
    EXPECT_EQ(b->transform().rotation(), start);
    b->FlashFade(0.5f);
    h.StepSeconds(0.25);
    h.StepFrames(1);
    // Each half of this flash lasts 15 frames, so one frame is worth 1/15, about 0.067.
    EXPECT_NEAR(b->GetFade(), 1.0f, 0.07f);
}

TEST_F(CameraEffects, TimeScaleZeroHoldsAFadeAndDisablingStopsIt) {
    auto* b = Make();
    b->FadeOut(1);
    h.StepSeconds(0.5);
    float held = b->GetFade();
    engine::Time::SetTimeScale(0);
    // Frames still run at time scale 0, but they carry no scaled time for the fade to use.
    h.StepSeconds(1);
    EXPECT_EQ(b->GetFade(), held);
    engine::Time::SetTimeScale(1);
    b->gameObject()->SetActive(false);
    // Activating the object again does not resume the fade.
    b->gameObject()->SetActive(true);
    h.StepSeconds(1);
    EXPECT_EQ(b->GetFade(), held); // the routine stopped where it was
}

TEST_F(CameraEffects, SceneChangesFadeTheFirstCamera) {
    auto* b = Make();
    // No camera is passed in; the fade has to find b by itself.
    SceneFades::FadeOut(0.25f);
    h.StepSeconds(0.25);
    h.StepFrames(1);
    EXPECT_EQ(b->GetFade(), 1.0f);
}

TEST_F(CameraEffects, OffScreenIsOutsideTheViewportByMoreThanTheMargin) {
    auto* b = Make<BaseCamera2>();
    camera->orthographic = true;
    camera->orthographicSize = 5; // x -8..8, y -5..5
    struct Case {
        engine::Vector3 at;
        float margin;
        bool off;
    };
    // The margin is a fraction of the viewport. x = 8.5 lies at (8.5 + 8) / 16 = 1.03, which is
    // outside 0..1 but inside -0.1..1.1; y = -5.5 lies at -0.05 and behaves the same way.
    const Case cases[] = {
        {{0, 0, 0}, 0, false},       {{7.9f, 4.9f, 0}, 0, false}, {{8.5f, 0, 0}, 0, true},
        {{8.5f, 0, 0}, 0.1f, false}, {{0, -5.5f, 0}, 0, true},    {{0, -5.5f, 0}, 0.1f, false},
    };
    for (auto& c : cases)
        EXPECT_EQ(b->IsOffScreen(c.at, c.margin), c.off) << c.at.x << "," << c.at.y << " " << c.margin;
}
