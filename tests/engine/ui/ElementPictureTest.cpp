// A piece of the screen made into a picture: an element drawn into a camera's target picture,
// as it is laid out, however it is scaled on screen and whatever fades it there.
#include "UiFixture.h"

#include "engine/render/Camera.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureAsset.h"
#include "engine/ui/UiRenderer.h"

using namespace engine;

namespace {

bool Near(Color32 a, Color32 b) {
    return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

std::string Colour(const char* hex) {
    return std::string(R"({"type": "engine.ui.Image", "settings": {"color": ")") + hex + "\"}}";
}

// A 400x250 card: red on its left half, blue on its right, inside a group faded to nothing; its
// picture is 200x125, drawn by a camera that is off.
std::string CardScene() {
    std::string camera = ObjectJson(
        "Camera", At(0, 0, 10, 10),
        R"({"type": "engine.render.Camera", "enabled": false, "settings": {"backgroundColor": "#00ff00"}})",
        "", "camera");
    std::string card = ObjectJson(
        "Card", At(640, 400, 400, 250),
        With(Colour("#ffffff"),
             R"({"type": "engine.ui.ElementPicture", "settings": {"camera": {"object": "camera",
                            "component": "engine.render.Camera"}, "width": 200, "height": 125}})"),
        With(ObjectJson("Left", R"({"anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0]})",
                        Colour("#ff0000")),
             ObjectJson("Right", R"({"anchorMin": [0.5, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]})",
                        Colour("#0000ff"))));
    std::string faded = ObjectJson("Faded", At(640, 400, 1280, 800),
                                   R"({"type": "engine.ui.CanvasGroup", "settings": {"alpha": 0}})", card);
    return CanvasJson(camera + "," + faded);
}

} // namespace

TEST_F(UiTest, ElementPictureDrawsItsElementIntoTheCamerasPictureOnlyWhenAsked) {
    auto renderer = Renderer::Create({.headless = true});
    ASSERT_TRUE(renderer);
    Load(CardScene());
    auto* camera = Find("Canvas/Camera")->GetComponent<Camera>();
    ASSERT_TRUE(camera->targetTexture);
    EXPECT_EQ(camera->targetTexture->width, 200);
    EXPECT_EQ(camera->targetTexture->height, 125);

    // A camera that is off is no part of the frame: its picture stays as it was made.
    FrameRenderer::Render(*renderer, h.world(), [](Renderer& r) { UiRenderer::Draw(r); });
    renderer->Present();
    EXPECT_TRUE(Near(camera->targetTexture->texture.GetPixel(50, 60), Color32::Clear()));

    // Asked, it draws: the card fills the picture, though faded out on screen.
    ASSERT_TRUE(camera->Render());
    const Texture& picture = camera->targetTexture->texture;
    ASSERT_EQ(picture.Width(), 200);
    EXPECT_TRUE(Near(picture.GetPixel(5, 5), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(picture.GetPixel(95, 120), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(picture.GetPixel(105, 5), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(picture.GetPixel(195, 120), {0, 0, 255, 255}));

    // Shrunk on screen to a third, the picture is the same.
    Find("Canvas/Faded/Card")->transform().localScale = {1.0f / 3, 1.0f / 3, 1};
    h.StepFrames(1);
    ASSERT_TRUE(camera->Render());
    EXPECT_TRUE(Near(picture.GetPixel(5, 5), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(picture.GetPixel(195, 120), {0, 0, 255, 255}));

    // Gone from the screen, it is no longer drawn: the camera's own background shows.
    Find("Canvas/Faded/Card")->SetActive(false);
    ASSERT_TRUE(camera->Render());
    EXPECT_TRUE(Near(picture.GetPixel(100, 60), {0, 255, 0, 255}));
}

TEST_F(UiTest, ACameraDrawsNothingOnAskingWithoutARenderer) {
    Load(CardScene());
    auto* camera = Find("Canvas/Camera")->GetComponent<Camera>();
    EXPECT_FALSE(camera->Render());
}
