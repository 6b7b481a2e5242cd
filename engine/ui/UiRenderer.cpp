/*
 * Draws the canvases by walking each tree: an element's graphics are drawn on entry, before its
 * children, and its clip is removed on leaving. The screen size is set before the layout runs, and
 * the layout before drawing, so that positions fit this frame.
 */
#include "engine/ui/UiRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTree.h"

namespace engine {

void UiRenderer::Draw(Renderer& renderer) {
    UiSystem::SetScreenSize(
        {static_cast<float>(renderer.LogicalWidth()), static_cast<float>(renderer.LogicalHeight())});
    UiLayout::Run();
    for (Canvas* canvas : UiSystem::Get().RootCanvases()) {
        UiDraw draw(renderer, canvas->scaleFactor());
        UiTree::Walk(
            canvas,
            [&](const UiNodeState& s) {
                if (s.alpha <= 0) return false; // a faded-out group draws nothing below it
                // Stops before PushClip: returning false also skips the leave callback, so a clip
                // pushed first would not be popped.
                if (s.clip && (s.clip->width <= 0 || s.clip->height <= 0)) return false;
                if (s.clipStartsHere) draw.PushClip(*s.clip);
                if (!s.hideOwnGraphics)
                    for (auto& c : s.object->components())
                        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->IsAlive() && g->enabled())
                            g->Draw(draw, g->DrawColor(s.alpha));
                return true;
            },
            [&](const UiNodeState& s) {
                if (s.clipStartsHere) draw.PopClip();
            });
    }
}

} // namespace engine
