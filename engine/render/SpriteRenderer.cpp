#include "engine/render/SpriteRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

#include <cmath>

namespace engine {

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

void SpriteRenderer::SetTexture(std::shared_ptr<const Texture> texture) {
    override_ = std::move(texture);
}

const Texture* SpriteRenderer::texture() const {
    if (override_) return override_.get();
    return sprite ? &sprite->texture : nullptr;
}

Vector2 SpriteRenderer::size() const {
    const Texture* t = texture();
    if (!t || pixelsPerUnit <= 0) return {};
    return {t->Width() / pixelsPerUnit, t->Height() / pixelsPerUnit};
}

void SpriteRenderer::Draw(Renderer& renderer, const Camera& camera) const {
    const Texture* t = texture();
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
    Vector2 along = Vector2(br) - Vector2(bl), up = Vector2(tl) - Vector2(bl);
    // Screen y runs down, so an unmirrored picture has its "up" edge turning counter-clockwise.
    bool mirrored = along.x * up.y - along.y * up.x > 0;
    DrawParams p;
    p.angle = std::atan2(along.y, along.x) * kRad2Deg;
    p.pivot = {pivot.x, 1 - pivot.y};
    p.flipX = flipX;
    p.flipY = flipY != mirrored;
    p.tint = Color32::FromFloats(color.r, color.g, color.b, color.a);
    RectF dest{at.x - pivot.x * w, at.y - (1 - pivot.y) * h, w, h};
    renderer.DrawTexture(*t, dest, p);
}

} // namespace engine
