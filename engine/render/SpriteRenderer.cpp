/*
 * Turns a picture asset, or a texture set by code, into one draw call. PictureOf reduces either
 * kind of asset to a texture, an optional part of it and a scale, while a texture given to
 * SetTexture wins over the asset. Draw takes the world size from size(), sends the corners through
 * the transform and the camera, and rebuilds position, size, angle and flip from the resulting
 * screen points.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

#include <cmath>
#include <optional>

#include "engine/render/Sprite.h"

namespace engine {

namespace {

// Only borrows the texture: its owner must stay alive while the Picture is in use.
struct Picture {
    const Texture* texture = nullptr;
    std::optional<RectF> source; // the part shown, in texture pixels; all of it when empty
    float pixelsPerUnit = 100;
};

// A null asset, one of another type or a Sprite without a texture gives a null texture, which
// callers must test for.
Picture PictureOf(const Asset* asset, float fallbackPixelsPerUnit) {
    Picture p;
    p.pixelsPerUnit = fallbackPixelsPerUnit;
    if (auto* t = dynamic_cast<const TextureAsset*>(asset)) {
        p.texture = &t->texture;
    } else if (auto* s = dynamic_cast<const Sprite*>(asset); s && s->texture) {
        p.texture = s->texture.get();
        p.pixelsPerUnit = s->pixelsPerUnit;
        Rect r = s->TextureRect();
        // An empty part, or one as large as the texture, leaves source empty. A 64 x 64 part of a
        // 256 x 64 texture is narrower, so it is set.
        if (r.width > 0 && r.height > 0 && (r.width < p.texture->Width() || r.height < p.texture->Height()))
            p.source = RectF{r.x, r.y, r.width, r.height};
    }
    return p;
}

} // namespace

TOVRA_REGISTER_TYPE(SpriteRenderer, "engine.render.SpriteRenderer");

void SpriteRenderer::Register(TypeBuilder<SpriteRenderer>& t) {
    t.Base<Component>();
    t.Setting("sprite", &SpriteRenderer::sprite);
    t.Setting("color", &SpriteRenderer::color);
    t.Setting("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit);
    t.Setting("pivot", &SpriteRenderer::pivot);
    t.Setting("flipX", &SpriteRenderer::flipX);
    t.Setting("flipY", &SpriteRenderer::flipY);
    t.Setting("sortingOrder", &SpriteRenderer::sortingOrder);
}

// A null texture brings the asset's picture back.
void SpriteRenderer::SetTexture(std::shared_ptr<const Texture> texture) {
    override_ = std::move(texture);
}

const Texture* SpriteRenderer::texture() const {
    if (override_) return override_.get();
    return PictureOf(sprite.get(), pixelsPerUnit).texture;
}

Vector2 SpriteRenderer::size() const {
    Picture p =
        override_ ? Picture{override_.get(), {}, pixelsPerUnit} : PictureOf(sprite.get(), pixelsPerUnit);
    // Guards the division below; the zero size also makes Draw stop at its minimum size test.
    if (!p.texture || p.pixelsPerUnit <= 0) return {};
    float w = p.source ? p.source->w : static_cast<float>(p.texture->Width());
    float h = p.source ? p.source->h : static_cast<float>(p.texture->Height());
    // 200 x 100 pixels at 100 per unit make 2 x 1 world units.
    return {w / p.pixelsPerUnit, h / p.pixelsPerUnit};
}

void SpriteRenderer::Draw(Renderer& renderer, const Camera& camera) const {
    Picture pic =
        override_ ? Picture{override_.get(), {}, pixelsPerUnit} : PictureOf(sprite.get(), pixelsPerUnit);
    const Texture* t = pic.texture;
    if (!t || t->Empty() || color.a <= 0) return;
    Vector2 s = size();
    const Transform& tr = transform();
    // Three corners of the picture through the camera give its size, turn and mirroring on screen.
    float left = -pivot.x * s.x, right = (1 - pivot.x) * s.x;
    float bottom = -pivot.y * s.y, top = (1 - pivot.y) * s.y;
    Vector3 bl = camera.WorldToScreenPoint(tr.TransformPoint({left, bottom, 0}));
    Vector3 br = camera.WorldToScreenPoint(tr.TransformPoint({right, bottom, 0}));
    Vector3 tl = camera.WorldToScreenPoint(tr.TransformPoint({left, top, 0}));
    Vector3 at = camera.WorldToScreenPoint(tr.position());
    if (at.z <= 0) return; // behind the camera
    float w = Vector2::Distance(bl, br), h = Vector2::Distance(bl, tl);
    if (w < 0.01f || h < 0.01f) return;
    // Upright, along is (10, 0) and up is (0, -10), so the product below is -100; mirrored left to
    // right, along is (-10, 0) and the product is 100.
    Vector2 along = Vector2(br) - Vector2(bl), up = Vector2(tl) - Vector2(bl);
    // Screen y runs down, so an unmirrored picture has its "up" edge turning counter-clockwise.
    bool mirrored = along.x * up.y - along.y * up.x > 0;
    DrawParams p;
    p.source = pic.source;
    p.angle = std::atan2(along.y, along.x) * kRad2Deg;
    // Our pivot counts up from the bottom, the screen down from the top, so y is turned over.
    p.pivot = {pivot.x, 1 - pivot.y};
    p.flipX = flipX;
    // Mirroring left to right shows up as a turn of 180 degrees; one flip in y on top of that
    // leaves just x reversed. With flipY also set the two flips cancel.
    p.flipY = flipY != mirrored;
    p.tint = Color32::FromFloats(color.r, color.g, color.b, color.a);
    // Places the unturned rectangle so that its pivot lies on the transform's position: with pivot
    // (0.5, 0) and h 40 its top is at.y - 40.
    RectF dest{at.x - pivot.x * w, at.y - (1 - pivot.y) * h, w, h};
    renderer.DrawTexture(*t, dest, p);
}

} // namespace engine
