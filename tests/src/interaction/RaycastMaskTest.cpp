#include "InteractionFixture.h"

#include "interaction/RaycastMask.h"

#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"

using namespace Test::Interaction;
using engine::Vector2;

namespace {

class Mask : public InteractionTest {
protected:
    // A 200 x 200 picture centred at (640, 400) over a full-screen background, built with its sprite
    // before it wakes (the mask reads the sprite when it wakes).
    engine::SceneObject* Picture(std::shared_ptr<engine::Sprite> sprite) {
        Load(Element("Background", 640, 400, 1280, 800, R"({"type": "engine.ui.Image"})"));
        auto* o = h.Create("Picture", Find(""));
        o->SetActive(false);
        auto& rt = o->EnsureRectTransform();
        rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
        rt.sizeDelta = {200, 200};
        o->AddComponent<engine::Image>()->sprite = std::move(sprite);
        o->AddComponent<RaycastMask>();
        o->SetActive(true);
        h.StepFrames(1);
        return o;
    }
    std::string HitAt(Vector2 p) const {
        auto* hit = engine::EventSystem::RaycastUi(p);
        return hit ? hit->name : "nothing";
    }
};

// Returns a sprite of the given texture whose pixels are opaque only where `opaque` says.
std::shared_ptr<engine::Sprite> SpriteOf(int w, int hgt, const std::function<bool(int x, int y)>& opaque) {
    auto tex = std::make_shared<engine::Texture>(w, hgt);
    for (int y = 0; y < hgt; ++y)
        for (int x = 0; x < w; ++x)
            tex->SetPixel(x, y, opaque(x, y) ? engine::Color32::White() : engine::Color32{255, 255, 255, 0});
    return engine::Sprite::FromTexture(tex);
}

} // namespace

// Only the top-left quarter of the picture is clear (pixels run from the top in the texture, the
// rectangle's fractions from the bottom): a press there falls through to the background.
TEST_F(Mask, APressOnAClearPixelFallsThroughToWhatLiesBeneath) {
    Picture(SpriteOf(4, 4, [](int x, int y) { return !(x < 2 && y < 2); }));
    struct Case {
        Vector2 at;
        const char* hit;
    };
    const Case cases[] = {
        {{590, 350}, "Background"}, // top left
        {{690, 350}, "Picture"},    // top right
        {{590, 450}, "Picture"},    // bottom left
        {{690, 450}, "Picture"},    // bottom right
        {{541, 301}, "Background"}, // the very corner
        {{639, 399}, "Background"}, // just inside the clear quarter
        {{641, 401}, "Picture"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HitAt(c.at), c.hit) << c.at.x << "," << c.at.y;
}

// A sprite that shows only part of its texture is read in that part.
TEST_F(Mask, ASpriteRectangleIsReadWithinItsTexture) {
    // 4 x 2 texture; the sprite is its right half, whose left column is clear.
    auto sprite = SpriteOf(4, 2, [](int x, int) { return x != 2; });
    sprite->rect = {2, 0, 2, 2};
    Picture(sprite);
    EXPECT_EQ(HitAt({590, 400}), "Background");
    EXPECT_EQ(HitAt({690, 400}), "Picture");
}

// A picture whose pixels cannot be read: the error is logged once, the mask removes itself and
// answers no for that one point; from then on the whole rectangle takes hits.
TEST_F(Mask, AnUnreadablePictureIsLoggedOnceAndTheMaskDropped) {
    auto* o = Picture(nullptr);
    engine::Log::ClearCapture();
    EXPECT_EQ(HitAt({640, 400}), "Background");
    EXPECT_EQ(HitAt({640, 400}), "Picture");
    h.StepFrames(1);
    EXPECT_FALSE(o->GetComponent<RaycastMask>());
    EXPECT_EQ(HitAt({600, 400}), "Picture");
    int errors = 0;
    for (auto& e : engine::Log::Captured())
        errors += e.text.find(RaycastMask::kUnreadableError) != std::string::npos;
    EXPECT_EQ(errors, 1);
}
