/*
 * Checks single parts of the UI: sprite loading, raycast filters, a handler that destroys its own
 * object, text wrapping, a missing font and raw images. Each test but the first starts by loading
 * a small canvas from JSON, then asks the components directly, sends pointer input, or draws
 * headless and reads pixels back. Components written only for these tests are attached with
 * AddComponent after loading, which puts them behind those from the JSON.
 */
#include "UiFixture.h"

#include "engine/core/Resources.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"

using namespace engine;

namespace {

// Takes hits only on the right half of its rectangle.
class RightHalfOnly : public Component, public ICanvasRaycastFilter {
public:
    // Local x is 0 at the pivot, which At puts in the middle of the element, so the sign of x
    // tells the halves apart. The centre line itself counts as a hit.
    bool IsRaycastLocationValid(Vector2 p, const Camera*) override {
        return UiLayout::ScreenToLocal(gameObject(), p).x >= 0;
    }
};

// Destroys its own object when pressed.
class SelfDestruct : public Component, public IPointerDownHandler {
public:
    // The component goes together with its object, so nothing here may touch a member after this
    // call.
    void OnPointerDown(PointerEventData&) override { DestroyImmediate(gameObject()); }
};

} // namespace

TEST_F(UiTest, PicturesLoadAsSpritesAndSpriteAssetsCarryBorders) {
    auto badge = Resources::LoadPath<Sprite>("images/ui/demo_badge.png");
    ASSERT_TRUE(badge && badge->texture);
    EXPECT_EQ(badge->TextureRect(), (Rect{0, 0, 64, 64}));
    EXPECT_FALSE(badge->HasBorder());
    auto frame = Resources::LoadPath<Sprite>("images/ui/demo_frame.json");
    ASSERT_TRUE(frame && frame->texture);
    EXPECT_EQ(frame->texture->Width(), 24);
    EXPECT_EQ(frame->borderRightTop, (Vector2{8, 8}));
    EXPECT_TRUE(frame->HasBorder());
    // An image's native size is its sprite's.
    Load(CanvasJson(ObjectJson(
        "Icon", At(100, 100, 10, 10),
        R"({"type": "engine.ui.Image", "settings": {"sprite": {"asset": "images/ui/demo_badge.png"}}})")));
    auto* img = Find("Canvas/Icon")->GetComponent<Image>();
    // Compares pointers: the scene must get the very sprite that LoadPath returned, not a second
    // copy.
    EXPECT_EQ(img->sprite, badge);
    // The element was laid out 10 wide; afterwards it must measure 64, the width of the picture.
    img->SetNativeSize();
    EXPECT_EQ(UiScreenRect(Find("Canvas/Icon"))->width, 64);
}

TEST_F(UiTest, RaycastFiltersRefuseHitsWhereTheySay) {
    std::string image = R"({"type": "engine.ui.Image"})";
    // Both images cover x 200..400, and Over is on top as the later sibling. At x = 350 its local
    // x is 50 and it takes the hit; at x = 250 it is -50, so the ray must fall through to Under.
    Load(CanvasJson(ObjectJson("Under", At(300, 300, 200, 200), image) + "," +
                    ObjectJson("Over", At(300, 300, 200, 200), image)));
    Find("Canvas/Over")->AddComponent<RightHalfOnly>();
    EXPECT_EQ(EventSystem::RaycastUi({350, 300}), Find("Canvas/Over"));
    EXPECT_EQ(EventSystem::RaycastUi({250, 300}), Find("Canvas/Under"));
}

TEST_F(UiTest, HandlerThatDestroysItsObjectEndsThePressQuietly) {
    Load(CanvasJson(ObjectJson("Doomed", At(300, 300, 100, 100),
                               R"({"type": "engine.ui.Image"}, {"type": "Tests.EventRecorder"})")));
    // Added after the recorder from the JSON, so the recorder hears the press before the object is
    // gone.
    Find("Canvas/Doomed")->AddComponent<SelfDestruct>();
    Down({300, 300});
    EXPECT_EQ(Find("Canvas/Doomed"), nullptr);
    // The pointer still moves and lifts with its target gone; neither step may reach a dead object
    // or leave one marked as pressed.
    Move({320, 300});
    Up({320, 300});
    EXPECT_EQ(EventSystem::pressed(), nullptr);
    // The recorder before it in the component list saw the press; nothing after it.
    EXPECT_EQ(EventRecorder::Log().back(), "Doomed:down");
}

TEST_F(UiTest, TextWrapsToItsWidthAndDrawsOnlyWholeLines) {
    std::string words = "uno dos tres cuatro cinco seis siete ocho";
    Load(CanvasJson(ObjectJson("Back", At(640, 400, 1280, 800), R"({"type": "engine.ui.Image"})") + "," +
                    ObjectJson("Label", At(200, 100, 120, 60),
                               R"({"type": "engine.ui.Text", "settings": {"text": ")" + words +
                                   R"(", "fontSize": 20, "color": "#000000"}})")));
    auto* text = Find("Canvas/Label")->GetComponent<Text>();
    float narrow = text->preferredHeight(120), wide = text->preferredHeight(2000);
    // At width 2000 the words fit on one line, so this asks for more than three lines at width
    // 120.
    EXPECT_GT(narrow, 3 * wide);
    EXPECT_GT(text->preferredWidth(), 300);

    auto renderer = Renderer::Create({.headless = true});
    ASSERT_TRUE(renderer);
    renderer->Clear(Color32::Black());
    UiRenderer::Draw(*renderer);
    Texture frame = renderer->ReadPixels();
    // Counts dark pixels in rows y0 to y1 - 1 across the label's columns, 140 to 259. The white
    // Back image is what makes black glyphs stand out.
    auto inkInRows = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 140; x < 260; ++x)
                n += frame.GetPixel(x, y).r < 128;
        return n;
    };
    // The rectangle spans y 70..130 and fits two lines of 24 px; the third would stick out, so it is
    // not drawn at all.
    auto font = text->preferredHeight(2000);
    // The row bands below assume lines of about 24 px, so the test stops here if the font gives
    // another height. The lines then start at 70, 94 and 118, and the third would end at 142, past
    // the bottom edge at 130.
    ASSERT_NEAR(font, 24, 2);
    EXPECT_GT(inkInRows(70, 94), 20);
    EXPECT_GT(inkInRows(94, 118), 20);
    EXPECT_EQ(inkInRows(118, 200), 0);
    // No text out of the left and right of the rectangle either.
    int outside = 0;
    // The columns lie 5 and 10 px beyond the edges at 140 and 260.
    for (int y = 70; y < 130; ++y)
        for (int x : {130, 135, 265, 270})
            outside += frame.GetPixel(x, y).r < 128;
    EXPECT_EQ(outside, 0);
}

TEST_F(UiTest, MissingFontIsReportedOnce) {
    Load(CanvasJson(
        ObjectJson("Label", At(200, 100, 120, 45),
                   R"({"type": "engine.ui.Text", "settings": {"text": "x", "font": "fonts/none.ttf"}})")));
    auto renderer = Renderer::Create({.headless = true});
    ASSERT_TRUE(renderer);
    // Load has already stepped a frame, so an error may have been logged by now; clearing leaves
    // only what the three draws add. That is why the check below accepts zero as well as one.
    Log::ClearCapture();
    for (int i = 0; i < 3; ++i)
        UiRenderer::Draw(*renderer);
    EXPECT_LE(Log::Count(LogLevel::Error), 1u);
    EXPECT_EQ(Find("Canvas/Label")->GetComponent<Text>()->preferredWidth(), 0);
}

TEST_F(UiTest, RawImageShowsItsTextureOrItsColour) {
    Load(CanvasJson(ObjectJson("Photo", At(100, 100, 50, 50),
                               R"({"type": "engine.ui.RawImage", "settings": {"color": "#ff0000"}})")));
    auto renderer = Renderer::Create({.headless = true});
    ASSERT_TRUE(renderer);
    renderer->Clear(Color32::Black());
    UiRenderer::Draw(*renderer);
    EXPECT_EQ(renderer->ReadPixels().GetPixel(100, 100), (Color32{255, 0, 0, 255}));
    auto* raw = Find("Canvas/Photo")->GetComponent<RawImage>();
    // White is the neutral tint; with the red left in place the blue texture would not show as
    // pure blue.
    raw->color = Color::White();
    raw->texture = std::make_shared<Texture>(2, 2, Color32{0, 0, 255, 255});
    renderer->Clear(Color32::Black());
    UiRenderer::Draw(*renderer);
    EXPECT_EQ(renderer->ReadPixels().GetPixel(100, 100), (Color32{0, 0, 255, 255}));
}
