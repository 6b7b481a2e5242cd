/*
 * Finds the object under the pointer each frame and compares the mouse button with the frame
 * before to send press, release, hover and drag events. RunFrame updates the layout, raycasts the
 * canvases, asks the world raycaster if no UI was hit, then goes through Press, Release,
 * EnterAndExit and Drag in that order. These steps share one PointerState, which remembers the
 * pressed, dragged and entered objects between frames. Process and ProcessFromHook are the two
 * ways in, and once Process has been called the hook does nothing.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/World.h"
#include "engine/device/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTree.h"

#include <algorithm>

namespace engine {
namespace {

// One value for the whole program, kept apart from the pointer state that the UI system holds.
float& Threshold() {
    static float t = 10;
    return t;
}

std::function<SceneObject*(Vector2)>& WorldRaycaster() {
    static std::function<SceneObject*(Vector2)> f;
    return f;
}

// What must last from one frame to the next. Objects are held through Ref and fetched again before
// use, because a handler may destroy them between two steps.
struct PointerState {
    std::uint64_t processedFrame = 0;     // by either caller
    std::uint64_t loopProcessedFrame = 0; // by the app loop's own call
    bool loopDrives = false;              // the loop has called Process: the hook stands down
    bool held = false;
    bool haveLast = false;
    Vector2 lastPosition;
    bool lastDownFlag = false, lastUpFlag = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    double lastClickTime = -1;
    PointerEventData data;
    std::vector<Ref<SceneObject>> hovered; // the entered object and its entered ancestors
};

// Made on first use. The UI system holds it through a pointer that does not know this type, so the
// cast must name the same type that is made here.
PointerState& State() {
    auto& ui = UiSystem::Get();
    if (!ui.pointerState) ui.pointerState = std::make_shared<PointerState>();
    return *static_cast<PointerState*>(ui.pointerState.get());
}

// Asks the filters on the object and on its ancestors; a single refusal is enough to reject the
// hit.
bool PassesFilters(SceneObject* obj, Vector2 p) {
    for (auto* o = obj; o; o = o->parent()) {
        for (auto& c : o->components()) {
            if (!c->IsAlive() || !c->enabled()) continue;
            if (auto* f = dynamic_cast<ICanvasRaycastFilter*>(c.get()))
                if (!f->IsRaycastLocationValid(p, nullptr)) return false;
        }
        if (o->GetComponent<Canvas>() && !o->parent()) break;
    }
    return true;
}

// Goes backwards through the canvases and through each one's graphics, so the last one in draw
// order that accepts the point wins.
SceneObject* Raycast(Vector2 p) {
    auto canvases = UiSystem::Get().RootCanvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        struct Candidate {
            Graphic* g;
            std::optional<Rect> clip;
        };
        std::vector<Candidate> list;
        UiTree::Walk(*it, [&](const UiNodeState& s) {
            if (!s.blocksRaycasts) return true; // nothing under a non-blocking group takes hits
            for (auto& c : s.object->components())
                if (auto* g = dynamic_cast<Graphic*>(c.get());
                    g && g->IsAlive() && g->enabled() && g->raycastTarget)
                    list.push_back({g, s.clip});
            return true;
        });
        for (auto c = list.rbegin(); c != list.rend(); ++c) {
            SceneObject* obj = c->g->gameObject();
            if (c->clip && !c->clip->Contains(p)) continue;
            if (!UiLayout::Contains(obj, p)) continue;
            // Filters come last, so they are only asked about points inside both the clip and the
            // object's rectangle.
            if (!PassesFilters(obj, p)) continue;
            return obj;
        }
    }
    return nullptr;
}

// Finds the nearest object that is a or b itself or an ancestor of both. The result is null when
// either is null or they share no root.
SceneObject* CommonRoot(SceneObject* a, SceneObject* b) {
    for (auto* x = a; x; x = x->parent())
        for (auto* y = b; y; y = y->parent())
            if (x == y) return x;
    return nullptr;
}

// Moves the hover from the entered object to the target, leaving shared ancestors alone. Going
// from A/B/C to A/D, C and B get exit and D gets enter, while A gets neither.
void EnterAndExit(PointerState& st, SceneObject* target) {
    auto& e = st.data;
    SceneObject* current = e.pointerEnter.get();
    if (!target || !current) {
        // The list is copied and cleared before handlers run, so they cannot disturb the loop. It
        // also lets the ancestors get their exit when the entered object itself has been
        // destroyed.
        auto leaving = st.hovered;
        st.hovered.clear();
        for (auto& h : leaving)
            if (h) EventSystem::Execute<IPointerExitHandler>(h.get(), e, &IPointerExitHandler::OnPointerExit);
        if (!target) {
            e.pointerEnter = nullptr;
            return;
        }
        current = nullptr;
    }
    if (current == target) return;
    SceneObject* common = CommonRoot(current, target);
    for (auto* t = current; t && t != common; t = t->parent()) {
        EventSystem::Execute<IPointerExitHandler>(t, e, &IPointerExitHandler::OnPointerExit);
        std::erase_if(st.hovered, [t](const Ref<SceneObject>& r) { return !r || r.get() == t; });
    }
    e.pointerEnter = target;
    for (auto* t = target; t && t != common; t = t->parent()) {
        EventSystem::Execute<IPointerEnterHandler>(t, e, &IPointerEnterHandler::OnPointerEnter);
        st.hovered.emplace_back(t);
    }
}

void Press(PointerState& st, SceneObject* hit, double now) {
    auto& e = st.data;
    e.used = false;
    e.pressPosition = e.position;
    e.dragging = false;
    e.rawPointerPress = hit;
    st.eligibleForClick = true;
    // A press starts where the pointer is, so the press and the hover agree.
    EnterAndExit(st, hit);
    SceneObject* pressed =
        EventSystem::ExecuteHierarchy<IPointerDownHandler>(hit, e, &IPointerDownHandler::OnPointerDown);
    // With no handler for the down event, the object that would take the click counts as pressed,
    // so a component that handles only clicks still works.
    if (!pressed) pressed = EventSystem::GetEventHandler<IPointerClickHandler>(hit);
    if (pressed && pressed == e.pointerPress.get() && now - st.lastClickTime < 0.3)
        ++e.clickCount;
    else
        e.clickCount = 1;
    st.lastClickTime = now;
    e.pointerPress = pressed;
    e.pointerDrag = EventSystem::GetEventHandler<IDragHandler>(hit);
    // Set again for each press, since a handler may have turned it off for the press before.
    st.useDragThreshold = true;
    if (auto* d = e.pointerDrag.get()) {
        for (auto& c : d->components())
            if (c->IsAlive() && c->enabled())
                if (auto* h = dynamic_cast<IInitializePotentialDragHandler*>(c.get()))
                    h->OnInitializePotentialDrag(e, st.useDragThreshold);
    }
}

void Release(PointerState& st, SceneObject* hit) {
    auto& e = st.data;
    if (auto* p = e.pointerPress.get())
        EventSystem::Execute<IPointerUpHandler>(p, e, &IPointerUpHandler::OnPointerUp);
    // Looked up from what is under the pointer now: pressing a button's label and releasing on its
    // icon both lead to the button and click it, while releasing elsewhere does not.
    SceneObject* clickHandler = EventSystem::GetEventHandler<IPointerClickHandler>(hit);
    if (e.pointerPress && e.pointerPress.get() == clickHandler && st.eligibleForClick) {
        EventSystem::Execute<IPointerClickHandler>(e.pointerPress.get(), e,
                                                   &IPointerClickHandler::OnPointerClick);
    } else if (e.pointerDrag && e.dragging) {
        // The drop comes before the end of the drag: the target sees the item still being dragged.
        EventSystem::ExecuteHierarchy<IDropHandler>(hit, e, &IDropHandler::OnDrop);
    }
    st.eligibleForClick = false;
    e.pointerPress = nullptr;
    e.rawPointerPress = nullptr;
    // The drag fields are cleared only after this call, so the handler still sees the drag as
    // running.
    if (e.pointerDrag && e.dragging)
        EventSystem::Execute<IEndDragHandler>(e.pointerDrag.get(), e, &IEndDragHandler::OnEndDrag);
    e.dragging = false;
    e.pointerDrag = nullptr;
    if (hit != e.pointerEnter.get()) EnterAndExit(st, hit);
}

void Drag(PointerState& st, bool moving) {
    auto& e = st.data;
    if (!moving || !e.pointerDrag) return;
    if (!e.dragging) {
        float dist = Vector2::Distance(e.pressPosition, e.position);
        // With a threshold of 10, moving from (100,100) to (106,107) is about 9.2 pixels and
        // waits; (106,108) is exactly 10 and begins the drag.
        if (st.useDragThreshold && dist < Threshold()) return;
        EventSystem::Execute<IBeginDragHandler>(e.pointerDrag.get(), e, &IBeginDragHandler::OnBeginDrag);
        e.dragging = true;
    }
    // The begin handler may have destroyed the dragged object, so it is checked again.
    if (!e.pointerDrag) return;
    if (e.pointerPress && e.pointerPress.get() != e.pointerDrag.get()) {
        // Dragging something else than what was pressed (a list under a button) cancels the press.
        EventSystem::Execute<IPointerUpHandler>(e.pointerPress.get(), e, &IPointerUpHandler::OnPointerUp);
        st.eligibleForClick = false;
        e.pointerPress = nullptr;
        e.rawPointerPress = nullptr;
    }
    if (e.pointerDrag) EventSystem::Execute<IDragHandler>(e.pointerDrag.get(), e, &IDragHandler::OnDrag);
}

} // namespace

void EventSystem::ProcessFromHook() {
    auto* w = World::Current();
    if (!w) return;
    auto& st = State();
    if (st.loopDrives || st.processedFrame == w->clock().frameCount) return;
    RunFrame();
}

void EventSystem::Process() {
    auto* w = World::Current();
    if (!w) return;
    auto& st = State();
    st.loopDrives = true;
    // Compares with the loop's own mark, not processedFrame, so a hook run earlier in this frame
    // does not block the loop's first call.
    if (st.loopProcessedFrame == w->clock().frameCount) return;
    st.loopProcessedFrame = w->clock().frameCount;
    RunFrame();
}

void EventSystem::RunFrame() {
    auto* w = World::Current();
    auto& st = State();
    st.processedFrame = w->clock().frameCount;
    // Layout comes first so that the raycast tests this frame's rectangles.
    UiLayout::Run();

    Vector2 pos = Input::mousePosition();
    bool held = Input::GetMouseButton(0);
    bool downFlag = Input::GetMouseButtonDown(0), upFlag = Input::GetMouseButtonUp(0);
    // A press and release inside one frame; flags seen unchanged from the last frame are leftovers
    // of a loop that does not clear them, not a new tap.
    bool tap = !held && !st.held && downFlag && upFlag && !(st.lastDownFlag && st.lastUpFlag);
    st.lastDownFlag = downFlag;
    st.lastUpFlag = upFlag;

    auto& e = st.data;
    e.pointerId = Input::touchCount() > 0 ? 0 : -1;
    // The first frame has no earlier position, so it counts as no movement and cannot start a
    // drag.
    e.delta = st.haveLast ? pos - st.lastPosition : Vector2{};
    e.position = pos;
    bool moving = st.haveLast && (e.delta.x != 0 || e.delta.y != 0);
    st.haveLast = true;
    st.lastPosition = pos;

    SceneObject* hit = Raycast(pos);
    if (!hit && WorldRaycaster()) hit = WorldRaycaster()(pos);
    double now = w->clock().unscaledTime;

    // Handlers may destroy or hide what was hit; each step looks again.
    Ref<SceneObject> hitRef(hit);
    auto current = [&]() -> SceneObject* {
        SceneObject* o = hitRef.get();
        return o && o->activeInHierarchy() ? o : nullptr;
    };
    // A tap takes both branches in one frame, press first. Since held is false before and after,
    // the comparisons alone would miss it.
    if ((held && !st.held) || tap) Press(st, current(), now);
    if ((!held && st.held) || tap) Release(st, current());
    st.held = held;
    // Enter and exit keep coming while the pointer is held.
    EnterAndExit(st, current());
    if (held) Drag(st, moving);
}

SceneObject* EventSystem::RaycastUi(Vector2 canvasPoint) {
    UiLayout::Run();
    return Raycast(canvasPoint);
}

bool EventSystem::IsPointerOverUi() {
    return RaycastUi(Input::mousePosition()) != nullptr;
}

// This can also be a world object, because hits from the world raycaster go through the same hover
// step; IsPointerOverUi asks the canvases only.
SceneObject* EventSystem::hovered() {
    return State().data.pointerEnter.get();
}
SceneObject* EventSystem::pressed() {
    return State().data.pointerPress.get();
}
SceneObject* EventSystem::dragged() {
    auto& e = State().data;
    // A press already sets pointerDrag, so the object counts as dragged only once the drag has
    // begun.
    return e.dragging ? e.pointerDrag.get() : nullptr;
}

float EventSystem::dragThreshold() {
    return Threshold();
}
void EventSystem::SetDragThreshold(float pixels) {
    // Negative values become 0, which lets the first movement begin a drag.
    Threshold() = std::max(0.0f, pixels);
}
void EventSystem::SetWorldRaycaster(std::function<SceneObject*(Vector2)> raycaster) {
    WorldRaycaster() = std::move(raycaster);
}

} // namespace engine
