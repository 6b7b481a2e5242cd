/*
 * Holds the tint fade shared by graphics and the drawing calls that put them on the renderer. A
 * fade stores only its endpoints, start time and duration; tint() works out the present value on
 * demand, so nothing has to tick. UiDraw turns an element's local rectangle into a rotated
 * rectangle in logical pixels, which the renderer then fills or textures.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Layout.h"

#include <cmath>

namespace engine {

TOVRA_REGISTER_TYPE(Graphic, "engine.ui.Graphic");

void Graphic::Register(TypeBuilder<Graphic>& t) {
    t.Base<Component>();
    t.Setting("color", &Graphic::color);
    t.Setting("raycastTarget", &Graphic::raycastTarget);
}

Color32 ToColor32(Color c) {
    return Color32::FromFloats(c.r, c.g, c.b, c.a);
}

void Graphic::Awake() {
    gameObject()->EnsureRectTransform();
    UiLayout::Track(gameObject());
}

namespace {
double Now(bool realTime) {
    auto* w = World::Current();
    if (!w) return 0;
    return realTime ? w->clock().unscaledTime : w->clock().time;
}
} // namespace

// Without a current world the time reads 0. A zero duration returns the target before the
// division.
Color Graphic::tint() const {
    if (fadeDuration_ <= 0) return fadeTo_;
    float t = static_cast<float>((Now(fadeRealTime_) - fadeStart_) / fadeDuration_);
    return t >= 1 ? fadeTo_ : Color::Lerp(fadeFrom_, fadeTo_, Clamp01(t));
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale) {
    // Must come first: tint() still reads the old fade's fields. A fade from alpha 1 to 0
    // interrupted halfway therefore continues from 0.5 without a jump.
    fadeFrom_ = tint();
    fadeTo_ = target;
    fadeRealTime_ = ignoreTimeScale;
    fadeStart_ = Now(ignoreTimeScale);
    fadeDuration_ = std::max(0.0f, duration);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // Starts from the running fade's target, not the present tint, so a colour fade in progress
    // still reaches its colour, now over the new duration.
    Color target = fadeTo_;
    target.a = alpha;
    CrossFadeColor(target, duration, ignoreTimeScale);
}

Color Graphic::DrawColor(float groupAlpha) const {
    Color c = color * tint();
    c.a *= groupAlpha;
    return c;
}

// ---- UiDraw ----

namespace {

struct Quad {
    RectF rect;  // axis-aligned before rotation, logical pixels
    float angle; // degrees clockwise
    bool mirrored;
};

// Recovers size, angle and mirroring from three transformed corners. A 100x20 element turned 90
// degrees gives edges (0,100) and (-20,0): width 100, height 20, angle 90.
Quad MapQuad(const SceneObject* obj, const Rect& local, float scale, Vector2 origin) {
    auto& tr = obj->transform();
    const Vector3 o{origin.x, origin.y, 0};
    Vector3 p0 = tr.TransformPoint({local.x, local.y, 0}) - o;
    Vector3 p1 = tr.TransformPoint({local.xMax(), local.y, 0}) - o;
    Vector3 p3 = tr.TransformPoint({local.x, local.yMax(), 0}) - o;
    Vector2 ex{p1.x - p0.x, p1.y - p0.y}, ey{p3.x - p0.x, p3.y - p0.y};
    float w = ex.Magnitude(), h = ey.Magnitude();
    // With y down, the cross product is positive for an unmirrored element. A left-right flip
    // gives a 180 degree angle and a negative product; turning by 180 and flipping vertically adds
    // up to that same flip.
    float cross = ex.x * ey.y - ex.y * ey.x;
    Quad q;
    q.mirrored = cross < 0;
    q.angle = (w > 0) ? std::atan2(ex.y, ex.x) * kRad2Deg : 0.0f;
    if (std::fabs(q.angle) < 1e-3f && !q.mirrored) {
        q.rect = {p0.x * scale, p0.y * scale, w * scale, h * scale};
        q.angle = 0;
    } else {
        // The midpoint of opposite corners is the element's centre, which rotation about it leaves
        // in place, so the unrotated rectangle is built around it.
        Vector2 c{(p1.x + p3.x) * 0.5f, (p1.y + p3.y) * 0.5f};
        q.rect = {(c.x - w / 2) * scale, (c.y - h / 2) * scale, w * scale, h * scale};
    }
    return q;
}

} // namespace

void UiDraw::Fill(const SceneObject* obj, const Rect& local, Color color) {
    if (color.a <= 0 || local.width <= 0 || local.height <= 0) return;
    Quad q = MapQuad(obj, local, scale_, origin_);
    renderer_.FillRect(q.rect, ToColor32(color), q.angle);
}

void UiDraw::Picture(const SceneObject* obj, const Texture& texture, const Rect& local,
                     std::optional<Rect> source, Color tint) {
    if (tint.a <= 0 || local.width <= 0 || local.height <= 0 || texture.Empty()) return;
    Quad q = MapQuad(obj, local, scale_, origin_);
    DrawParams p;
    if (source) p.source = RectF{source->x, source->y, source->width, source->height};
    p.tint = ToColor32(tint);
    p.angle = q.angle;
    p.flipY = q.mirrored;
    renderer_.DrawTexture(texture, q.rect, p);
}

void UiDraw::PushClip(const Rect& r) {
    renderer_.PushClip(
        RectF{(r.x - origin_.x) * scale_, (r.y - origin_.y) * scale_, r.width * scale_, r.height * scale_});
}

void UiDraw::PopClip() {
    renderer_.PopClip();
}

} // namespace engine
