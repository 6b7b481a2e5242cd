/*
 * Moves a content element under a viewport as it is dragged, then lets it coast or settle once
 * released. Geometry is measured in the viewport's local space, and CalculateOffset turns it into
 * the correction that puts the content back over the view. OnBeginDrag records the starting
 * points, OnDrag places the content relative to them, and LateUpdate applies springing, inertia
 * and clamping before it notifies listeners. Moves go through SetContentPosition, which refreshes
 * the layout for the next measurement.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/SceneObject.h"
#include "engine/core/SmoothDamp.h"
#include "engine/core/World.h"
#include "engine/ui/Layout.h"

#include <cmath>

namespace engine {

TOVRA_REGISTER_TYPE(ScrollRect, "engine.ui.ScrollRect");

void ScrollRect::Register(TypeBuilder<ScrollRect>& t) {
    t.Base<Component>();
    t.Setting("content", &ScrollRect::content);
    t.Setting("viewport", &ScrollRect::viewport);
    t.Setting("horizontal", &ScrollRect::horizontal);
    t.Setting("vertical", &ScrollRect::vertical);
    t.Setting("movementType", &ScrollRect::movementType);
    t.Setting("elasticity", &ScrollRect::elasticity);
    t.Setting("inertia", &ScrollRect::inertia);
    t.Setting("decelerationRate", &ScrollRect::decelerationRate);
}

namespace {

// Damps an overshoot so that the pull gets stiffer with distance and stays below the view's size.
// In a 400 unit view, an overshoot of 100 gives (1 - 1 / 1.1375) * 400, about 48, with the sign
// kept.
float RubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return 0;
    float s = over < 0 ? -1.0f : 1.0f;
    return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * s;
}

} // namespace

SceneObject* ScrollRect::View() const {
    SceneObject* v = viewport.get();
    return v && v->rectTransform() ? v : gameObject();
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    SceneObject* v = View();
    Vector2 size = UiLayout::Size(v);
    Vector2 pivot = v->rectTransform() ? v->rectTransform()->pivot : Vector2{0.5f, 0.5f};
    Vector2 min{-pivot.x * size.x, -pivot.y * size.y};
    return {min, min + size};
}

// The content's rectangle in the viewport's space (y up); content smaller than the view counts as
// the view's size, placed by the content's pivot, so it settles where its pivot says.
ScrollRect::Bounds ScrollRect::ContentBounds() const {
    SceneObject* c = content.get();
    if (!c || !c->rectTransform()) return ViewBounds();
    SceneObject* v = View();
    Vector2 corners[4];
    UiLayout::WorldCorners(c, corners);
    Bounds b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (auto& w : corners) {
        Vector2 l = UiLayout::ScreenToLocal(v, w);
        b.min = {std::min(b.min.x, l.x), std::min(b.min.y, l.y)};
        b.max = {std::max(b.max.x, l.x), std::max(b.max.y, l.y)};
    }
    Bounds view = ViewBounds();
    Vector2 size = b.size(), center = (b.min + b.max) * 0.5f;
    Vector2 excess = view.size() - size;
    Vector2 pivot = c->rectTransform()->pivot;
    // Grows the box away from the pivot side. Content 100 high in a 400 high view with pivot y 1
    // has an excess of 300, so the centre drops by 150 and the top edge stays put.
    if (excess.x > 0) {
        center.x -= excess.x * (pivot.x - 0.5f);
        size.x = view.size().x;
    }
    if (excess.y > 0) {
        center.y -= excess.y * (pivot.y - 0.5f);
        size.y = view.size().y;
    }
    return {center - size * 0.5f, center + size * 0.5f};
}

// Returns the shift that closes a gap after a move by delta. With a view from 0 to 400 and content
// from -50 to 550, a delta of 80 puts the left edge at 30, so the offset is -30. ContentBounds is
// at least as large as the view, so both sides can't have a gap at once.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Bounds view = ViewBounds(), c = ContentBounds();
    Vector2 min = c.min, max = c.max;
    if (horizontal) {
        min.x += delta.x;
        max.x += delta.x;
        if (min.x > view.min.x)
            offset.x = view.min.x - min.x;
        else if (max.x < view.max.x)
            offset.x = view.max.x - max.x;
    }
    if (vertical) {
        min.y += delta.y;
        max.y += delta.y;
        if (max.y < view.max.y)
            offset.y = view.max.y - max.y;
        else if (min.y > view.min.y)
            offset.y = view.min.y - min.y;
    }
    return offset;
}

void ScrollRect::SetContentPosition(Vector2 p) {
    SceneObject* c = content.get();
    if (!c || !c->rectTransform()) return;
    auto& rt = *c->rectTransform();
    if (!horizontal) p.x = rt.anchoredPosition.x;
    if (!vertical) p.y = rt.anchoredPosition.y;
    if (p == rt.anchoredPosition) return;
    rt.anchoredPosition = p;
    // Bounds are read from the transforms, which must follow at once.
    UiLayout::ForceUpdate(c);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&, bool&) {
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content) return;
    // From the press, so the content stays under the finger rather than jumping by the threshold.
    pointerStart_ = UiLayout::ScreenToLocal(View(), e.pressPosition);
    contentStart_ = content->EnsureRectTransform().anchoredPosition;
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || !isActiveAndEnabled() || !content) return;
    Vector2 local = UiLayout::ScreenToLocal(View(), e.position);
    Vector2 position = contentStart_ + (local - pointerStart_);
    Vector2 current = content->EnsureRectTransform().anchoredPosition;
    Vector2 offset = CalculateOffset(position - current);
    position += offset;
    if (movementType == MovementType::Elastic) {
        Vector2 view = ViewBounds().size();
        // The offset has put the content at the edge; this gives back a damped part of the
        // overshoot. Working from the drag's start keeps the damping from building up between
        // events.
        if (offset.x != 0) position.x -= RubberDelta(offset.x, view.x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, view.y);
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::LateUpdate() {
    SceneObject* c = content.get();
    if (!c || !c->rectTransform()) return;
    float dt = Time::unscaledDeltaTime();
    auto& rt = *c->rectTransform();
    Vector2 position = rt.anchoredPosition;
    Vector2 offset = CalculateOffset({});
    if (!dragging_ && (offset != Vector2{} || velocity_ != Vector2{})) {
        for (int axis = 0; axis < 2; ++axis) {
            float& p = axis ? position.y : position.x;
            float& v = axis ? velocity_.y : velocity_.x;
            float o = axis ? offset.y : offset.x;
            if (movementType == MovementType::Elastic && o != 0) {
                // The spring takes precedence over inertia while the content is out of bounds, and
                // runs even with inertia off.
                p = SmoothDamp(p, p + o, v, elasticity, dt);
                if (std::fabs(v) < 1) v = 0;
            } else if (inertia) {
                // Raising to dt makes the decay independent of frame rate: at 0.135, a speed of
                // 1000 falls to 135 after one second, however many frames that took.
                v *= std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                p += v * dt;
            } else {
                v = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            // The move is applied first because the correction is measured from the updated
            // transforms.
            SetContentPosition(position);
            position += CalculateOffset({});
        }
        SetContentPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        Vector2 speed = (rt.anchoredPosition - prevPosition_) / dt;
        // Smooths the release speed over recent frames: a 0.02 s frame moves it 20% towards the
        // latest value, and one of 0.1 s or more replaces it.
        velocity_ = Vector2::Lerp(velocity_, speed, std::min(1.0f, dt * 10));
    }
    prevPosition_ = rt.anchoredPosition;
    Vector2 n = normalizedPosition();
    if (n != lastNormalized_) {
        lastNormalized_ = n;
        // Iterating over a copy lets a listener add or remove entries during the calls.
        auto listeners = onValueChanged;
        for (auto& l : listeners)
            l(n);
    }
}

Vector2 ScrollRect::normalizedPosition() const {
    Bounds view = ViewBounds(), c = ContentBounds();
    auto axis = [](float vmin, float cmin, float csize, float vsize) {
        float room = csize - vsize;
        if (room <= 0.001f) return vmin > cmin ? 1.0f : 0.0f;
        return (vmin - cmin) / room;
    };
    return {axis(view.min.x, c.min.x, c.size().x, view.size().x),
            axis(view.min.y, c.min.y, c.size().y, view.size().y)};
}

// Inverse of normalizedPosition: with the view starting at 0 and 600 units of room, 0.25 puts the
// content's left edge at -150. Values outside 0..1 are not clamped here.
void ScrollRect::SetNormalizedPosition(Vector2 n) {
    SceneObject* c = content.get();
    if (!c || !c->rectTransform()) return;
    Bounds view = ViewBounds(), b = ContentBounds();
    Vector2 delta;
    delta.x = (view.min.x - n.x * (b.size().x - view.size().x)) - b.min.x;
    delta.y = (view.min.y - n.y * (b.size().y - view.size().y)) - b.min.y;
    SetContentPosition(c->rectTransform()->anchoredPosition + delta);
}

} // namespace engine
