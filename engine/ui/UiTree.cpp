/*
 * Works out the opacity, interaction flags and clip that reach each UI object. Walk and
 * WalkElement go down depth first, passing the state from parent to child around the enter and
 * leave callbacks, while StateOf computes it for a single object from its ancestors. Both routes
 * share Apply, so they combine groups and masks by the same rules.
 */
#include "engine/ui/UiTree.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"

namespace engine {
namespace {

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Applies the object's own groups and mask to the state inherited from its parent.
void Apply(SceneObject* obj, UiNodeState& s, bool reachedByWalk) {
    s.object = obj;
    s.hideOwnGraphics = false;
    s.clipStartsHere = false;
    for (auto& c : obj->components()) {
        if (!c->IsAlive() || !c->enabled()) continue;
        if (auto* g = dynamic_cast<CanvasGroup*>(c.get())) {
            // Resets only what groups control, before this group's own values are applied; an
            // inherited clip stays. Under a parent alpha of 0.5, a group at 0.4 yields 0.2, or 0.4
            // when it ignores its parents.
            if (g->ignoreParentGroups) {
                s.alpha = 1;
                s.interactable = true;
                s.blocksRaycasts = true;
            }
            s.alpha *= g->alpha;
            s.interactable = s.interactable && g->interactable;
            s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
        } else if (auto* m = dynamic_cast<Mask*>(c.get())) {
            Rect r = UiLayout::WorldBounds(obj);
            s.clip = s.clip ? Intersect(*s.clip, r) : r;
            s.hideOwnGraphics = !m->showMaskGraphic;
            s.clipStartsHere = true;
        }
    }
    (void)reachedByWalk;
}

// The state is taken by value, so changes made for one child don't leak to its siblings. When
// enter returns false, the children and the matching leave are both skipped.
void WalkNode(SceneObject* obj, UiNodeState state, const std::function<bool(const UiNodeState&)>& enter,
              const std::function<void(const UiNodeState&)>& leave) {
    Apply(obj, state, true);
    if (!enter(state)) return;
    for (int i = 0; i < obj->childCount(); ++i) {
        SceneObject* ch = obj->GetChild(i);
        if (ch->IsAlive() && ch->activeInHierarchy()) WalkNode(ch, state, enter, leave);
    }
    if (leave) leave(state);
}

} // namespace

void UiTree::Walk(Canvas* canvas, const std::function<bool(const UiNodeState&)>& enter,
                  const std::function<void(const UiNodeState&)>& leave) {
    if (!canvas || !canvas->isActiveAndEnabled()) return;
    WalkNode(canvas->gameObject(), UiNodeState{}, enter, leave);
}

void UiTree::WalkElement(SceneObject* element, const std::function<bool(const UiNodeState&)>& enter,
                         const std::function<void(const UiNodeState&)>& leave) {
    if (!element || !element->IsAlive() || !element->activeInHierarchy()) return;
    WalkNode(element, UiNodeState{}, enter, leave);
}

// Collects the chain up to the scene root, then applies it root first, since a group that ignores
// its parents must override what came before it. Groups above the canvas count here, unlike in
// Walk.
UiNodeState UiTree::StateOf(const SceneObject* obj) {
    std::vector<SceneObject*> chain;
    for (auto* o = const_cast<SceneObject*>(obj); o; o = o->parent())
        chain.push_back(o);
    UiNodeState s;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        Apply(*it, s, false);
    return s;
}

} // namespace engine
