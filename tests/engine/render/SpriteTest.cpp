/*
 * Renders small worlds of sprites and checks the resulting pixels. The fixture sets up a camera in
 * a harness world; a test adds sprites, and Frame() has FrameRenderer draw the world into a
 * headless renderer and reads it back. Since Frame() draws afresh on every call, tests change a
 * component and call it again. The world origin lands on pixel (640,400), so expected positions
 * follow from the scale of 80 pixels a unit.
 */
#include "engine/core/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextureAsset.h"

#include "engine/testing/Harness.h"
#include <filesystem>

#include <gtest/gtest.h>

using namespace engine;

namespace {

const Color32 kRed{255, 0, 0, 255};
const Color32 kBlue{0, 0, 255, 255};
const Color32 kGreen{0, 255, 0, 255};

struct SpriteFixture : ::testing::Test {
    void SetUp() override {
        // The screen size is static in Camera, so it is set for each test and must agree with the
        // renderer's logical frame.
        Camera::SetScreenSize(1280, 800);
        RendererOptions options;
        options.headless = true;
        renderer = Renderer::Create(options);
        ASSERT_TRUE(renderer);
        auto* camObj = h.Create("Camera");
        // The camera looks along positive z from here, so a larger z is farther away.
        camObj->transform().localPosition = {0, 0, -10};
        camera = camObj->AddComponent<Camera>();
        // The orthographic size is half the visible height: 800 / (2 * 5) = 80.
        camera->orthographicSize = 5; // 80 pixels a world unit
        camera->backgroundColor = {0, 0, 0, 1};
    }
    // A picture of 100x100 pixels (one world unit): left half `left`, right half `right`.
    static std::shared_ptr<TextureAsset> Picture(Color32 left, Color32 right) {
        auto a = std::make_shared<TextureAsset>();
        a->texture = Texture(100, 100, left);
        for (int y = 0; y < 100; ++y)
            for (int x = 50; x < 100; ++x)
                a->texture.SetPixel(x, y, right);
        return a;
    }
    // The object belongs to the harness world; the pointer returned is for changing the component
    // and must not be deleted.
    SpriteRenderer* Sprite(const std::string& name, std::shared_ptr<Asset> pic, Vector3 at = {}) {
        auto* o = h.Create(name);
        o->transform().localPosition = at;
        auto* s = o->AddComponent<SpriteRenderer>();
        s->sprite = std::move(pic);
        return s;
    }
    Texture Frame() {
        FrameRenderer::Render(*renderer, h.world());
        return renderer->ReadPixels();
    }
    // Declared before the renderer and so destroyed after it: the world and its sprites outlive
    // the renderer that drew them.
    engine::testing::Harness h;
    std::unique_ptr<Renderer> renderer;
    Camera* camera = nullptr;
};

} // namespace

TEST_F(SpriteFixture, DrawsAtItsTransformInWorldUnits) {
    Sprite("S", Picture(kRed, kRed), {1, 0, 0});
    Texture f = Frame();
    // One unit right of centre: x 680..760, y 360..440.
    EXPECT_EQ(f.GetPixel(720, 400), kRed);
    // The samples keep two or three pixels away from the edges at 680, 760 and 440, so the test
    // does not depend on how an edge pixel is rounded.
    EXPECT_EQ(f.GetPixel(682, 362), kRed);
    EXPECT_EQ(f.GetPixel(677, 400), Color32::Black());
    EXPECT_EQ(f.GetPixel(763, 400), Color32::Black());
    EXPECT_EQ(f.GetPixel(720, 443), Color32::Black());
}

TEST_F(SpriteFixture, ScaleMirrorsAndTurnsThePicture) {
    auto* s = Sprite("S", Picture(kRed, kBlue));
    s->transform().localScale = {2, 2, 1};
    Texture f = Frame();
    EXPECT_EQ(f.GetPixel(600, 400), kRed); // 160 pixels wide, red on the left
    EXPECT_EQ(f.GetPixel(680, 400), kBlue);

    // A negative x scale swaps left and right around the object's centre.
    s->transform().localScale = {-2, 2, 1};
    f = Frame();
    EXPECT_EQ(f.GetPixel(600, 400), kBlue);
    EXPECT_EQ(f.GetPixel(680, 400), kRed);

    // A half turn counter-clockwise also puts red on the right, without mirroring.
    s->transform().localScale = {2, 2, 1};
    s->transform().SetLocalEulerAngles({0, 0, 180});
    f = Frame();
    EXPECT_EQ(f.GetPixel(600, 400), kBlue);
    EXPECT_EQ(f.GetPixel(680, 400), kRed);
}

// At equal sorting order the sprite nearer the camera wins: 10 units away against 15. A higher
// sorting order then beats distance.
TEST_F(SpriteFixture, SortingOrderThenDistanceDecideWhatIsOnTop) {
    auto* near = Sprite("Near", Picture(kRed, kRed), {0, 0, 0});
    auto* far = Sprite("Far", Picture(kBlue, kBlue), {0, 0, 5});
    EXPECT_EQ(Frame().GetPixel(640, 400), kRed);
    far->sortingOrder = 1;
    EXPECT_EQ(Frame().GetPixel(640, 400), kBlue);
    far->SetEnabled(false);
    // With the far sprite disabled and this one at alpha 0, the background shows through.
    near->color = {1, 1, 1, 0};
    EXPECT_EQ(Frame().GetPixel(640, 400), Color32::Black());
}

TEST_F(SpriteFixture, ACameraWithATargetRendersIntoItsPicture) {
    Sprite("S", Picture(kGreen, kGreen));
    auto* o = h.Create("Offscreen");
    o->transform().localPosition = {0, 0, -10};
    auto* off = o->AddComponent<Camera>();
    // The target is 32 pixels high and shows 2 units, so a unit is 16 pixels and the sprite covers
    // x 24..40, y 8..24. The centre is green and (2,2) is background.
    off->orthographicSize = 1; // the one-unit sprite fills half the height
    off->backgroundColor = {0, 0, 1, 1};
    off->targetTexture = std::make_shared<RenderTexture>(64, 32);
    camera->gameObject()->tag = "MainCamera";
    Texture f = Frame();
    EXPECT_EQ(f.GetPixel(640, 400), kGreen); // the screen camera still draws
    const Texture& t = off->targetTexture->texture;
    ASSERT_EQ(t.Width(), 64);
    ASSERT_EQ(t.Height(), 32);
    EXPECT_EQ(t.GetPixel(32, 16), kGreen);
    EXPECT_EQ(t.GetPixel(2, 2), kBlue);
}

TEST_F(SpriteFixture, PicturesFromTheContentDrawAsSprites) {
    std::string dir = h.dataDir() + "/content";
    std::filesystem::create_directories(dir + "/images");
    Texture pic(100, 100, kRed);
    ASSERT_TRUE(ImageCodec::SavePNG(pic, dir + "/images/p.png"));
    Content::SetRoot(dir);
    auto a = Resources::LoadPath<Asset>("images/p.png");
    // Put back before the assertion, so a failed load cannot leave later tests with the temporary
    // root.
    Content::SetRoot(std::string(TOVRA_SOURCE_DIR) + "/content");
    ASSERT_TRUE(a);
    auto* s = Sprite("S", nullptr);
    s->sprite = a;
    // 100 pixels at 100 pixels a unit make one world unit.
    EXPECT_EQ(s->size(), (Vector2{1, 1}));
    EXPECT_EQ(Frame().GetPixel(640, 400), kRed);
}
