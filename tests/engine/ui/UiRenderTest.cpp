/*
 * Draws small canvases with a headless renderer and compares chosen pixels with the colours the
 * layout predicts. The tests load a scene, clear to black, draw and read the frame back, so black
 * in the result means nothing was drawn there. Probe points follow from the centre and size given
 * to At: a 200x100 box at (200, 200) covers x 100..300 and y 150..250. Changes to input or
 * components are followed by a stepped frame before the next draw.
 */
#include "UiFixture.h"

#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

// The tolerance applies to each colour channel and absorbs rounding in blending; alpha is not
// compared.
void ExpectPixel(const Texture& frame, int x, int y, Color32 want, const char* what, int tolerance = 2) {
    Color32 got = frame.GetPixel(x, y);
    EXPECT_NEAR(got.r, want.r, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, tolerance) << what << " at " << x << "," << y;
}

std::string Colour(const char* hex, bool raycast = true) {
    return std::string(R"({"type": "engine.ui.Image", "settings": {"color": ")") + hex +
           "\", \"raycastTarget\": " + (raycast ? "true" : "false") + "}}";
}

} // namespace

TEST_F(UiTest, HeadlessCanvasDrawsInHierarchyOrderWithMasksGroupsAndTints) {
    auto renderer = Renderer::Create({.headless = true});
    ASSERT_TRUE(renderer);
    std::string faded = R"({"type": "engine.ui.CanvasGroup", "settings": {"alpha": 0.5}})";
    std::string mask = R"({"type": "engine.ui.Mask"})";
    // The image is white so that the button's tint shows unmixed, and a fadeDuration of 0 lets the
    // pressed colour arrive within the single frame that Down steps.
    std::string button = Colour("#ffffff") + R"(, {"type": "engine.ui.Button", "settings": {"colors": {
        "normalColor": "#00ff00", "pressedColor": "#ff00ff", "fadeDuration": 0}}})";
    std::string label =
        R"({"type": "engine.ui.Text", "settings": {"text": "Año", "fontSize": 40, "color": "#000000",
        "alignment": 4, "raycastTarget": false}})";
    // Back fills the whole canvas in white, so later probes can tell clipped or faded areas from
    // the black clear colour.
    Load(CanvasJson(ObjectJson("Back", At(640, 400, 1280, 800), Colour("#ffffff")) + "," +
                    ObjectJson("Red", At(200, 200, 200, 100), Colour("#ff0000")) + "," +
                    // Later siblings draw on top.
                    ObjectJson("Blue", At(300, 200, 100, 100), Colour("#0000ff")) + "," +
                    ObjectJson("Faded", At(700, 200, 100, 100), With(Colour("#000000"), faded)) + "," +
                    ObjectJson("Clip", At(1000, 200, 100, 100), With(Colour("#ffff00"), mask),
                               ObjectJson("Wide", R"({"sizeDelta": [300, 50]})", Colour("#0000ff"))) +
                    "," + ObjectJson("Button", At(200, 600, 200, 80), button) + "," +
                    ObjectJson("Label", At(700, 600, 300, 100), label)));
    renderer->Clear(Color32::Black());
    UiRenderer::Draw(*renderer);
    Texture frame = renderer->ReadPixels();
    ExpectPixel(frame, 5, 5, Color32::White(), "background");
    ExpectPixel(frame, 150, 200, {255, 0, 0, 255}, "red");
    // Blue covers x 250..350 and Red ends at 300, so x = 280 lies in both, while the probe at 150
    // lies in Red alone.
    ExpectPixel(frame, 280, 200, {0, 0, 255, 255}, "blue over red");
    // Half of black over white is 255 * 0.5 = 127.5, so rounding may go either way.
    ExpectPixel(frame, 700, 200, {128, 128, 128, 255}, "black at half alpha over white", 3);
    ExpectPixel(frame, 1000, 200, {0, 0, 255, 255}, "inside the mask");
    // Wide is 50 high around y = 200 and starts at 175, so at y = 170 only the mask's yellow image
    // is left.
    ExpectPixel(frame, 1000, 170, {255, 255, 0, 255}, "the mask's own graphic");
    // Wide would reach x = 1150 unclipped, but the mask ends at 1050, so the white background must
    // show at 1080.
    ExpectPixel(frame, 1080, 200, Color32::White(), "clipped outside the mask");
    ExpectPixel(frame, 200, 600, {0, 255, 0, 255}, "button in its normal tint");
    int dark = 0;
    for (int y = 550; y < 650; ++y)
        for (int x = 550; x < 850; ++x)
            dark += frame.GetPixel(x, y).r < 100;
    EXPECT_GT(dark, 100) << "the label's glyphs";
    int darkOutside = 0;
    // Row 540 is 10 px above the label's top edge at 550, so no glyph may reach it.
    for (int x = 550; x < 850; ++x)
        darkOutside += frame.GetPixel(x, 540).r < 100;
    EXPECT_EQ(darkOutside, 0);

    // Pressed, the button's tint changes; the colour code set stays as it was.
    Down({200, 600});
    // Down has already stepped the frame that applies the tint, so drawing again is enough.
    renderer->Clear(Color32::Black());
    UiRenderer::Draw(*renderer);
    ExpectPixel(renderer->ReadPixels(), 200, 600, {255, 0, 255, 255}, "pressed tint");
    EXPECT_EQ(Find("Canvas/Button")->GetComponent<Image>()->color, Color::White());
    Up({200, 600});
}

TEST_F(UiTest, SlicedImageKeepsItsBorders) {
    auto renderer = Renderer::Create({.headless = true});
    ASSERT_TRUE(renderer);
    Load(CanvasJson(ObjectJson("Panel", At(640, 400, 300, 100), Colour("#ffffff"))));
    // A 9x9 picture: a red 3-pixel frame around a green middle.
    auto tex = std::make_shared<Texture>(9, 9, Color32{255, 0, 0, 255});
    for (int y = 3; y < 6; ++y)
        for (int x = 3; x < 6; ++x)
            tex->SetPixel(x, y, {0, 255, 0, 255});
    auto sprite = Sprite::FromTexture(tex);
    // The borders must match the 3-pixel frame painted above, because they decide which parts of
    // the picture keep their size and which stretch.
    sprite->borderLeftBottom = {3, 3};
    sprite->borderRightTop = {3, 3};
    auto* img = Find("Canvas/Panel")->GetComponent<Image>();
    img->sprite = sprite;
    img->type = Image::Type::Sliced;
    h.StepFrames(1);
    renderer->Clear(Color32::Black());
    UiRenderer::Draw(*renderer);
    Texture frame = renderer->ReadPixels();
    // The panel starts at x = 490, so the border fills 490 to 492.
    ExpectPixel(frame, 491, 400, {255, 0, 0, 255}, "left border stays 3 px");
    ExpectPixel(frame, 640, 351, {255, 0, 0, 255}, "top border");
    ExpectPixel(frame, 640, 400, {0, 255, 0, 255}, "stretched middle");
    // With plain stretching the red would take 3/9 of 300, or 100 px, and x = 497 would still be
    // red.
    ExpectPixel(frame, 497, 400, {0, 255, 0, 255}, "middle starts after the border");
}

TEST_F(UiTest, CanvasScalesToTheRenderersLogicalSize) {
    RendererOptions half;
    half.headless = true;
    half.logicalWidth = 640;
    half.logicalHeight = 400;
    auto renderer = Renderer::Create(half);
    ASSERT_TRUE(renderer);
    Load(CanvasJson(ObjectJson("Box", At(200, 100, 100, 50), Colour("#ff0000"))));
    renderer->Clear(Color32::Black());
    UiRenderer::Draw(*renderer);
    // The canvas gets a frame between the two draws, and only the second picture is checked.
    h.StepFrames(1);
    renderer->Clear(Color32::Black());
    UiRenderer::Draw(*renderer);
    Texture frame = renderer->ReadPixels();
    // The screen size is static and outlives this renderer, so it is put back for the measurement
    // at the end and for later tests.
    UiSystem::SetScreenSize({1280, 800});
    // Canvas units stay 1280x800; the picture is half as big.
    ExpectPixel(frame, 100, 50, {255, 0, 0, 255}, "centre");
    // Box covers x 150..250 and y 75..125 in canvas units, which halves to 75..125 and 37.5..62.5
    // in the picture. The probes at 74 and 126 fall just outside.
    ExpectPixel(frame, 76, 38, {255, 0, 0, 255}, "inside near the corner");
    ExpectPixel(frame, 74, 50, Color32::Black(), "left of it");
    ExpectPixel(frame, 126, 50, Color32::Black(), "right of it");
    // Back on the full-size screen, the left edge is 200 - 100 / 2 = 150; at half scale it would
    // be 75.
    EXPECT_NEAR(UiScreenRect(Find("Canvas/Box"))->x, 150, 1e-3);
}
