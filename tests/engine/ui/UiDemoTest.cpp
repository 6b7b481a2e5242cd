/*
 * Loads the "UI Demo" scene and checks it by behaviour and by picture. One test sends pointer
 * gestures through the fixture and reads the widgets' state after each; they share one loaded
 * scene, and every press, move or release also steps a frame. The other draws the untouched scene
 * and counts the pixels that differ from a stored PNG. Both step one frame after loading, before
 * they measure or draw.
 */
#include "UiFixture.h"

#include "engine/render/ImageCodec.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiRenderer.h"

#include <cstdlib>

using namespace engine;

// The demo scene, driven as a person would: a click, a toggle, a slider drag, a scroll.
TEST_F(UiTest, DemoSceneWorksByPointer) {
    ASSERT_TRUE(h.LoadScene("UI Demo"));
    h.StepFrames(1);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
    // Without a screen rectangle this fails the expectation but returns the origin, so the test
    // carries on.
    auto centre = [&](const std::string& path) {
        auto r = UiScreenRect(Find(path));
        EXPECT_TRUE(r) << path;
        return r ? r->center() : Vector2{};
    };
    auto* clicked = Find("Canvas/Widgets/Clicked");
    ASSERT_TRUE(clicked);
    EXPECT_FALSE(clicked->activeSelf());
    Click(centre("Canvas/Widgets/ClickButton"));
    EXPECT_TRUE(clicked->activeSelf());

    Click(centre("Canvas/Widgets/Gasto"));
    EXPECT_TRUE(Find("Canvas/Widgets/Gasto")->GetComponent<Toggle>()->isOn());
    EXPECT_FALSE(Find("Canvas/Widgets/Ahorro")->GetComponent<Toggle>()->isOn());

    auto* slider = Find("Canvas/Widgets/Slider")->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 25);
    // Three quarters along the handle area must read 75, as a quarter reads 25 on a 0 to 100
    // scale.
    Rect area = *UiScreenRect(Find("Canvas/Widgets/Slider/HandleArea"));
    DragTo(centre("Canvas/Widgets/Slider/HandleArea/Handle"), {area.x + area.width * 0.75f, area.center().y});
    EXPECT_FLOAT_EQ(slider->value(), 75);

    auto* scroll = Find("Canvas/Views/Scroll")->GetComponent<ScrollRect>();
    Vector2 s = centre("Canvas/Views/Scroll");
    // The pointer travels 150 up the screen, from 100 below the centre to 50 above, hence the
    // lower limit of 150 for the content.
    DragTo(s + Vector2{0, 100}, s - Vector2{0, 50});
    h.StepSeconds(2); // the fling runs on and the elastic view settles inside its bounds
    float y = Find("Canvas/Views/Scroll/Content")->rectTransform()->anchoredPosition.y;
    EXPECT_GE(y, 150);
    EXPECT_LE(y, 300.5);
    EXPECT_EQ(scroll->velocity(), Vector2{});
    EXPECT_LT(scroll->normalizedPosition().y, 1);

    auto renderer = Renderer::Create({.headless = true});
    ASSERT_TRUE(renderer);
    renderer->Clear(Color32::Black());
    UiRenderer::Draw(*renderer);
    // The background colour shows between the panels.
    EXPECT_EQ(renderer->ReadPixels().GetPixel(640, 790), (Color32{0x1d, 0x27, 0x33, 255}));
    if (const char* shot = std::getenv("TOVRA_UI_DEMO_SHOT")) renderer->SaveScreenshot(shot);
}

// The demo as it first appears, against a stored picture: catches drawing regressions while
// allowing small differences of font rasterising and blending.
TEST_F(UiTest, DemoSceneMatchesItsGoldenPicture) {
    const std::string golden = std::string(TOVRA_SOURCE_DIR) + "/tests/engine/ui/golden/ui_demo.png";
    ASSERT_TRUE(h.LoadScene("UI Demo"));
    h.StepFrames(1);
    auto renderer = Renderer::Create({.headless = true});
    ASSERT_TRUE(renderer);
    renderer->Clear(Color32::Black());
    UiRenderer::Draw(*renderer);
    Texture frame = renderer->ReadPixels();
    if (std::getenv("TOVRA_UPDATE_GOLDEN")) {
        // The comparison below still runs, now against the picture just written.
        ASSERT_TRUE(ImageCodec::SavePNG(frame, golden));
    }
    auto want = ImageCodec::LoadFile(golden);
    ASSERT_TRUE(want) << "no golden picture; run with TOVRA_UPDATE_GOLDEN=1 to make it";
    ASSERT_EQ(want->Width(), frame.Width());
    ASSERT_EQ(want->Height(), frame.Height());
    int off = 0;
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x) {
            Color32 a = frame.GetPixel(x, y), b = want->GetPixel(x, y);
            // A pixel counts once however many channels are off; a gap of exactly 24 passes.
            off += std::abs(a.r - b.r) > 24 || std::abs(a.g - b.g) > 24 || std::abs(a.b - b.b) > 24;
        }
    // For 1280x800 the limit is 1,024,000 / 200 = 5120, so 5119 differing pixels still pass.
    EXPECT_LT(off, frame.Width() * frame.Height() / 200) << off << " pixels differ";
}
