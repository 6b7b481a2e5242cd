/*
 * Paints UI trees by handing UiTree a pair of callbacks: Enter draws an object's graphics before
 * its children are visited, and Leave undoes its clip afterwards. Layout runs before each walk, so
 * drawing uses current sizes.
 */
#include "engine/ui/UiRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTree.h"

#include <algorithm>

namespace engine {

namespace {

// Both early exits come before PushClip because a false result also skips Leave, which would leave
// the clip stack unbalanced. The clip is pushed before the object's own graphics, so a mask's
// picture is clipped too.
bool Enter(UiDraw& draw, const UiNodeState& s) {
    if (s.alpha <= 0) return false; // a faded-out group draws nothing below it
    if (s.clip && (s.clip->width <= 0 || s.clip->height <= 0)) return false;
    if (s.clipStartsHere) draw.PushClip(*s.clip);
    if (!s.hideOwnGraphics)
        for (auto& c : s.object->components())
            if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->IsAlive() && g->enabled())
                g->Draw(draw, g->DrawColor(s.alpha));
    return true;
}

void Leave(UiDraw& draw, const UiNodeState& s) {
    if (s.clipStartsHere) draw.PopClip();
}

} // namespace

void UiRenderer::Draw(Renderer& renderer) {
    UiSystem::SetScreenSize(
        {static_cast<float>(renderer.LogicalWidth()), static_cast<float>(renderer.LogicalHeight())});
    UiLayout::Run();
    for (Canvas* canvas : UiSystem::Get().RootCanvases()) {
        UiDraw draw(renderer, canvas->scaleFactor());
        UiTree::Walk(
            canvas, [&](const UiNodeState& s) { return Enter(draw, s); },
            [&](const UiNodeState& s) { Leave(draw, s); });
    }
}

void UiRenderer::DrawElement(Renderer& renderer, SceneObject* element, int width, int height) {
    if (!element || width <= 0 || height <= 0) return;
    UiLayout::Run();
    Rect b = UiLayout::WorldBounds(element);
    if (b.width <= 0 || b.height <= 0) return;
    // The smaller ratio fits the whole element. For 200x100 bounds in a 100x100 picture the scale
    // is 0.5, the picture spans 200x200 units, and the origin moves up by 50 to centre it.
    float scale = std::min(width / b.width, height / b.height);
    Vector2 origin{b.x - (width / scale - b.width) / 2, b.y - (height / scale - b.height) / 2};
    UiDraw draw(renderer, scale, origin);
    UiTree::WalkElement(
        element, [&](const UiNodeState& s) { return Enter(draw, s); },
        [&](const UiNodeState& s) { Leave(draw, s); });
}

} // namespace engine
