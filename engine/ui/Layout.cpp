/*
 * Computes sizes and positions for rect transforms under canvases and keeps them in step with the
 * objects' Transforms. A pass starts at a root canvas and goes down parent first, since each child
 * needs its parent's finished size and pivot. LayoutOne stores the results in UiSystem's nodes,
 * which Size, the rectangle queries and hit tests read later, so their answers are as fresh as the
 * last layout. Rect data has y up and Transforms have y down, hence the sign changes where the two
 * meet.
 */
#include "engine/ui/Layout.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RatioFitter.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The size the anchors give against the parent, plus the size delta.
Vector2 RectSize(const RectTransform& rt, Vector2 parentSize) {
    // Anchors from 0 to 1 in a parent 400 wide with a sizeDelta of -20 give 380. When the anchors
    // coincide, sizeDelta is the size itself.
    return {(rt.anchorMax.x - rt.anchorMin.x) * parentSize.x + rt.sizeDelta.x,
            (rt.anchorMax.y - rt.anchorMin.y) * parentSize.y + rt.sizeDelta.y};
}

// Where the anchors put the pivot (before the anchored position), in the parent's space relative to
// its pivot, y up.
Vector2 AnchorReference(const RectTransform& rt, Vector2 parentSize, Vector2 parentPivot) {
    Vector2 a{Lerp(rt.anchorMin.x, rt.anchorMax.x, rt.pivot.x),
              Lerp(rt.anchorMin.y, rt.anchorMax.y, rt.pivot.y)};
    return {(a.x - parentPivot.x) * parentSize.x, (a.y - parentPivot.y) * parentSize.y};
}

// Asks the enabled layout elements for a size and keeps the answer of the highest priority, or the
// larger one on a tie. Negative answers don't compete, so 80 and 120 at priority 0 give 120, while
// a further 50 at priority 1 gives 50. The result is -1 when nobody has a preference.
float ChooseSize(const SceneObject* obj, float (*pick)(const ILayoutElement&, float), float arg) {
    int best = -1 << 30;
    float value = -1;
    for (auto& c : obj->components()) {
        if (!c->IsAlive() || !c->enabled()) continue;
        auto* e = dynamic_cast<const ILayoutElement*>(c.get());
        if (!e) continue;
        float v = pick(*e, arg);
        if (v < 0) continue;
        int p = e->layoutPriority();
        if (p > best) {
            best = p;
            value = v;
        } else if (p == best) {
            value = std::max(value, v);
        }
    }
    return value;
}

// Fitters write their result back into sizeDelta, less the part the anchors supply, so that
// RectSize then yields the wanted size. For a width of 120 with anchors 0 to 1 in a parent 400
// wide, sizeDelta.x becomes -280. The aspect fitter runs second and works from the content-fitted
// size.
void ApplyFitters(SceneObject* obj, RectTransform& rt, Vector2 parentSize) {
    if (auto* f = obj->GetComponent<ContentSizeFitter>(); f && f->enabled()) {
        using M = ContentSizeFitter::FitMode;
        if (f->horizontalFit != M::Unconstrained) {
            float w =
                f->horizontalFit == M::MinSize ? UiLayout::MinWidth(obj) : UiLayout::PreferredWidth(obj);
            rt.sizeDelta.x = w - (rt.anchorMax.x - rt.anchorMin.x) * parentSize.x;
        }
        if (f->verticalFit != M::Unconstrained) {
            // Read after the horizontal fit, because the preferred height depends on the final
            // width.
            float width = RectSize(rt, parentSize).x;
            float h = f->verticalFit == M::MinSize ? UiLayout::MinHeight(obj)
                                                   : UiLayout::PreferredHeight(obj, width);
            rt.sizeDelta.y = h - (rt.anchorMax.y - rt.anchorMin.y) * parentSize.y;
        }
    }
    if (auto* a = obj->GetComponent<AspectRatioFitter>(); a && a->enabled() && a->aspectRatio > 0) {
        using A = AspectRatioFitter::AspectMode;
        float ratio = a->aspectRatio;
        Vector2 size = RectSize(rt, parentSize);
        switch (a->aspectMode) {
        case A::None:
            break;
        case A::WidthControlsHeight:
            rt.sizeDelta.y = size.x / ratio - (rt.anchorMax.y - rt.anchorMin.y) * parentSize.y;
            break;
        case A::HeightControlsWidth:
            rt.sizeDelta.x = size.y * ratio - (rt.anchorMax.x - rt.anchorMin.x) * parentSize.x;
            break;
        case A::FitInParent:
        case A::EnvelopeParent: {
            rt.anchorMin = {0, 0};
            rt.anchorMax = {1, 1};
            rt.anchoredPosition = {};
            Vector2 fit{parentSize.x, parentSize.x / ratio};
            bool tooTall = fit.y > parentSize.y;
            // The first try uses the full parent width. In a 400x200 parent with ratio 1 that is
            // 400x400, too tall: fitting switches to 200x200, while enveloping keeps 400x400. With
            // ratio 4 it is 400x100: fitting keeps it and enveloping switches to 800x200.
            if ((a->aspectMode == A::FitInParent) == tooTall) fit = {parentSize.y * ratio, parentSize.y};
            rt.sizeDelta = {fit.x - parentSize.x, fit.y - parentSize.y};
            break;
        }
        }
    }
}

void LayoutTree(UiSystem& ui, SceneObject* obj, Vector2 parentSize, Vector2 parentPivot);

void LayoutChildren(UiSystem& ui, SceneObject* obj, Vector2 size, Vector2 pivot) {
    for (int i = 0; i < obj->childCount(); ++i) {
        SceneObject* ch = obj->GetChild(i);
        if (ch->IsAlive() && ch->activeSelf()) LayoutTree(ui, ch, size, pivot);
    }
}

// Lays out one element inside its parent's rectangle and keeps its Transform in step.
void LayoutOne(UiSystem& ui, SceneObject* obj, Vector2 parentSize, Vector2 parentPivot) {
    RectTransform& rt = *obj->rectTransform();
    // Comes before the size is read, since fitters may change sizeDelta and even the anchors.
    ApplyFitters(obj, rt, parentSize);
    Vector2 size = RectSize(rt, parentSize);
    Vector2 ref = AnchorReference(rt, parentSize, parentPivot);
    auto& node = ui.NodeOf(obj);
    Vector3& lp = obj->transform().localPosition;
    // Before its first layout an element's rect data is what counts (scene and template files author
    // rects, and copies carry both in step).
    bool moved = node.known && (lp.x != node.lastLocal.x || lp.y != node.lastLocal.y);
    // The inverse of the line below. With ref (200, 0) and a Transform moved to (150, 30), the
    // anchored position becomes (-50, -30), which maps back to (150, 30).
    if (moved) rt.anchoredPosition = {lp.x - ref.x, -lp.y - ref.y};
    Vector2 local{ref.x + rt.anchoredPosition.x, -(ref.y + rt.anchoredPosition.y)};
    lp.x = local.x;
    lp.y = local.y;
    // Records exactly what was written, so the exact comparison above detects outside changes. A
    // changed parent size alone alters ref, not the Transform, and so is not taken for a move.
    node.lastLocal = local;
    node.known = true;
    node.size = size;
}

void LayoutTree(UiSystem& ui, SceneObject* obj, Vector2 parentSize, Vector2 parentPivot) {
    if (auto* rt = obj->rectTransform()) {
        // Nested root canvases are left to LayoutCanvas, which sizes them from the canvas and not
        // from this parent.
        if (auto* c = obj->GetComponent<Canvas>(); c && c->isActiveAndEnabled() && c->isRootCanvas()) return;
        LayoutOne(ui, obj, parentSize, parentPivot);
        // The node's size is read after LayoutOne has stored it.
        LayoutChildren(ui, obj, ui.NodeOf(obj).size, rt->pivot);
    } else {
        // A plain object groups its children at its origin, with no size to anchor to.
        LayoutChildren(ui, obj, {}, {});
    }
}

// Overwrites the canvas object's rect data, rotation and scale on each pass, so values set there
// by other code do not last. Children are laid out once the canvas itself is in place.
void LayoutCanvas(UiSystem& ui, Canvas* canvas) {
    SceneObject* obj = canvas->gameObject();
    RectTransform& rt = obj->EnsureRectTransform();
    Vector2 size = canvas->size();
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.anchoredPosition = {};
    rt.sizeDelta = size;
    auto& tr = obj->transform();
    // Puts the top-left corner at the origin whatever the pivot is: a 1280x800 canvas with a
    // centred pivot sits at (640, 400). The depth is kept.
    Vector3 pos{rt.pivot.x * size.x, (1 - rt.pivot.y) * size.y, tr.position().z};
    tr.SetPosition(pos);
    tr.SetRotation({});
    tr.localScale = {1, 1, 1};
    auto& node = ui.NodeOf(obj);
    node.size = size;
    node.lastLocal = {tr.localPosition.x, tr.localPosition.y};
    node.known = true;
    LayoutChildren(ui, obj, size, rt.pivot);
}

Vector2 LocalToWorld(const SceneObject* obj, Vector2 p) {
    Vector3 w = obj->transform().TransformPoint({p.x, p.y, 0});
    return {w.x, w.y};
}

} // namespace

void UiLayout::Run() {
    auto& ui = UiSystem::Get();
    ui.SweepNodes();
    for (Canvas* c : ui.RootCanvases())
        LayoutCanvas(ui, c);
}

void UiLayout::ForceUpdate(SceneObject* obj) {
    if (!obj) return;
    auto& ui = UiSystem::Get();
    SceneObject* parent = obj->parent();
    if (auto* c = obj->GetComponent<Canvas>(); c && c->isRootCanvas()) {
        LayoutCanvas(ui, c);
        return;
    }
    Vector2 size, pivot;
    if (parent && parent->rectTransform()) {
        // This is the parent's size from its last layout. The parent itself is not laid out again,
        // so a pending change to its rect is not seen here.
        size = Size(parent);
        pivot = parent->rectTransform()->pivot;
    }
    LayoutTree(ui, obj, size, pivot);
}

void UiLayout::Track(SceneObject* obj) {
    if (!obj || !obj->rectTransform() || !RootCanvasOf(obj)) return;
    auto& ui = UiSystem::Get();
    // An element that has had a layout is left alone, so repeated calls neither move it nor absorb
    // a move that the next pass should notice.
    if (auto* n = ui.FindNode(obj); n && n->known) return;
    if (auto* c = obj->GetComponent<Canvas>(); c && c->isRootCanvas()) return;
    SceneObject* parent = obj->parent();
    Vector2 size, pivot;
    if (parent && parent->rectTransform()) {
        size = Size(parent);
        pivot = parent->rectTransform()->pivot;
    }
    LayoutOne(ui, obj, size, pivot);
}

Vector2 UiLayout::Size(const SceneObject* obj) {
    if (!obj) return {};
    auto* n = UiSystem::Get().FindNode(obj);
    return n ? n->size : Vector2{};
}

Rect UiLayout::LocalRect(const SceneObject* obj) {
    auto* rt = obj ? const_cast<SceneObject*>(obj)->rectTransform() : nullptr;
    if (!rt) return {};
    Vector2 s = Size(obj);
    // The pivot counts from the bottom while this rectangle runs downwards, hence 1 - pivot.y. A
    // 100x40 element with pivot (0.5, 0) gives {-50, -40, 100, 40}.
    return {-rt->pivot.x * s.x, -(1 - rt->pivot.y) * s.y, s.x, s.y};
}

void UiLayout::WorldCorners(const SceneObject* obj, Vector2 out[4]) {
    Rect r = LocalRect(obj);
    out[0] = LocalToWorld(obj, {r.x, r.y});
    out[1] = LocalToWorld(obj, {r.xMax(), r.y});
    out[2] = LocalToWorld(obj, {r.xMax(), r.yMax()});
    out[3] = LocalToWorld(obj, {r.x, r.yMax()});
}

Rect UiLayout::WorldBounds(const SceneObject* obj) {
    Vector2 c[4];
    WorldCorners(obj, c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    // After rotation or mirroring any corner may be the outermost, so the four are compared. A
    // 100x100 square turned by 45 degrees has bounds about 141 wide.
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vector2 UiLayout::ScreenToLocal(const SceneObject* obj, Vector2 canvasPoint) {
    Vector3 l = obj->transform().InverseTransformPoint({canvasPoint.x, canvasPoint.y, 0});
    return {l.x, -l.y};
}

bool UiLayout::Contains(const SceneObject* obj, Vector2 canvasPoint) {
    Vector3 l = obj->transform().InverseTransformPoint({canvasPoint.x, canvasPoint.y, 0});
    Rect r = LocalRect(obj);
    // Compares in y-down space like LocalRect, so it must not use ScreenToLocal, which flips y.
    // Edges count as inside, but an element without area is never hit.
    return l.x >= r.x && l.x <= r.xMax() && l.y >= r.y && l.y <= r.yMax() && r.width > 0 && r.height > 0;
}

float UiLayout::PreferredWidth(const SceneObject* obj) {
    float v = ChooseSize(
        obj, [](const ILayoutElement& e, float) { return e.preferredWidth(); }, 0);
    // The minimum wins over a smaller preference, and the 0 turns "no preference" (-1) into a
    // usable size.
    return std::max({v, MinWidth(obj), 0.0f});
}

float UiLayout::PreferredHeight(const SceneObject* obj, float width) {
    float v = ChooseSize(
        obj, [](const ILayoutElement& e, float w) { return e.preferredHeight(w); }, width);
    return std::max({v, MinHeight(obj), 0.0f});
}

float UiLayout::MinWidth(const SceneObject* obj) {
    return std::max(0.0f, ChooseSize(
                              obj, [](const ILayoutElement& e, float) { return e.minWidth(); }, 0));
}

float UiLayout::MinHeight(const SceneObject* obj) {
    return std::max(0.0f, ChooseSize(
                              obj, [](const ILayoutElement& e, float) { return e.minHeight(); }, 0));
}

SceneObject* UiLayout::RootCanvasOf(const SceneObject* obj) {
    SceneObject* found = nullptr;
    for (auto* o = const_cast<SceneObject*>(obj); o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>(); c && c->enabled()) found = o;
    return found;
}

Vector2 OffsetMin(const RectTransform& rt) {
    // The pivot lies at the fraction pivot of the size, so stepping back by that share reaches the
    // lower-left corner. A sizeDelta of -20 with a centred pivot gives +10 here and -10 in
    // OffsetMax, an inset of 10 on both sides.
    return {rt.anchoredPosition.x - rt.sizeDelta.x * rt.pivot.x,
            rt.anchoredPosition.y - rt.sizeDelta.y * rt.pivot.y};
}

Vector2 OffsetMax(const RectTransform& rt) {
    return {rt.anchoredPosition.x + rt.sizeDelta.x * (1 - rt.pivot.x),
            rt.anchoredPosition.y + rt.sizeDelta.y * (1 - rt.pivot.y)};
}

void SetOffsetMin(RectTransform& rt, Vector2 v) {
    Vector2 d = v - OffsetMin(rt);
    // Moving the lower corner by d shrinks the size by d. Shifting the pivot by d * (1 - pivot)
    // cancels that at the upper corner, which stays where it was.
    rt.sizeDelta -= d;
    rt.anchoredPosition += Vector2{d.x * (1 - rt.pivot.x), d.y * (1 - rt.pivot.y)};
}

void SetOffsetMax(RectTransform& rt, Vector2 v) {
    Vector2 d = v - OffsetMax(rt);
    // The mirror case: the size grows by d, and the shift of d * pivot holds the lower corner
    // still.
    rt.sizeDelta += d;
    rt.anchoredPosition += Vector2{d.x * rt.pivot.x, d.y * rt.pivot.y};
}

void SetSizeWithCurrentAnchors(RectTransform& rt, int axis, float size, Vector2 parentSize) {
    // Anchors 0 to 0.5 in a parent 400 wide already supply 200, so a width of 250 sets sizeDelta.x
    // to 50. Any axis other than 0 means height.
    if (axis == 0)
        rt.sizeDelta.x = size - (rt.anchorMax.x - rt.anchorMin.x) * parentSize.x;
    else
        rt.sizeDelta.y = size - (rt.anchorMax.y - rt.anchorMin.y) * parentSize.y;
}

std::optional<Rect> UiScreenRect(const SceneObject* obj) {
    if (!obj || !obj->IsAlive() || !const_cast<SceneObject*>(obj)->rectTransform()) return std::nullopt;
    SceneObject* root = UiLayout::RootCanvasOf(obj);
    if (!root || !root->activeInHierarchy()) return std::nullopt;
    // Runs a full pass over the root canvases, which can write Transforms and rect data, so
    // calling this for many elements repeats that work.
    UiLayout::Run();
    // An element the layout has never reached, for example below an inactive parent, has no node
    // and so no rectangle.
    if (!UiSystem::Get().FindNode(obj)) return std::nullopt;
    return UiLayout::WorldBounds(obj);
}

} // namespace engine
