/*
 * Drives the UI with a simulated pointer and checks which objects get its events, in what order,
 * and what buttons, toggles, sliders and scroll views make of them. A test loads a scene from
 * JSON, finds its components by path, then presses, moves and releases at canvas positions.
 * Recorder components in the scene append "name:event" lines to one shared log, which is compared
 * as a sequence. That log keeps growing through a test, so it is cleared wherever a later step is
 * to be read alone.
 */
#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/UiTree.h"

#include <gmock/gmock.h>

using namespace engine;
using ::testing::ElementsAre;

namespace {

// Counts the calls of its scene-reachable method "Hit".
class HitCounter : public Component {
public:
    int hits = 0;
    std::string lastArgument;
    void Hit() { ++hits; }
    void Say(std::string s) { lastArgument = std::move(s); }
    static void Register(TypeBuilder<HitCounter>& t) {
        t.Base<Component>();
        t.Message("Hit", &HitCounter::Hit);
        t.Message("Say", &HitCounter::Say);
    }
};
// The second argument is the name that scene JSON uses as the component's "type".
TOVRA_REGISTER_TYPE(HitCounter, "Tests.HitCounter");

// Only presses, so a drag over it belongs to the scroll view behind.
class PressRecorder : public Component,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IPointerClickHandler {
public:
    void OnPointerDown(PointerEventData&) override { EventRecorder::Log().push_back(name() + ":down"); }
    void OnPointerUp(PointerEventData&) override { EventRecorder::Log().push_back(name() + ":up"); }
    void OnPointerClick(PointerEventData&) override { EventRecorder::Log().push_back(name() + ":click"); }
    // Has no messages or settings; registering it is needed so that a scene can create it by its
    // type name.
    static void Register(TypeBuilder<PressRecorder>& t) { t.Base<Component>(); }
};
TOVRA_REGISTER_TYPE(PressRecorder, "Tests.PressRecorder");

const char* kImage = R"({"type": "engine.ui.Image"})";
const char* kRecorder = R"({"type": "Tests.EventRecorder"})";

// Joins component descriptions with commas to form the inside of a JSON array. No comma is written
// until some text is there, so the result can't start with one.
std::string With(std::initializer_list<std::string> parts) {
    std::string s;
    for (auto& p : parts)
        s += (s.empty() ? "" : ",") + p;
    return s;
}

// Drops the lines whose event starts with `event`; the part before the colon is not looked at.
// With "drag", "A:drag" goes, while "A:begindrag" and "A:enddrag" stay because the match must
// start right after the colon. "B:drop(A)" stays too.
std::vector<std::string> Without(const std::vector<std::string>& log, const std::string& event) {
    std::vector<std::string> out;
    for (auto& l : log)
        if (l.substr(l.find(':') + 1).rfind(event, 0) != 0) out.push_back(l);
    return out;
}

} // namespace

TEST_F(UiTest, ClickListKeepsSceneActionsWhenCodeRemovesItsOwn) {
    std::string button = With({kImage, R"({"type": "engine.ui.Button", "settings": {"onClick": [
        {"target": {"object": "recv"}, "method": "Hit"},
        {"target": {"object": "recv"}, "method": "Say", "argument": "hola"}]}})"});
    // The receiver is inactive and lies outside the canvas; the button finds it through its id.
    std::string receiver =
        R"({"id": "recv", "name": "Receiver", "active": false, "components": [{"type": "Tests.HitCounter"}]})";
    Load(CanvasJson(ObjectJson("Button", At(200, 200, 100, 40), button)) + "," + receiver);
    auto* b = Find("Canvas/Button")->GetComponent<Button>();
    auto* counter = Find("Receiver")->GetComponent<HitCounter>();
    std::vector<std::string> order;
    // Records the hit count at the moment it runs. "code:1" therefore proves that the scene's Hit
    // came first; the other order would give "code:0".
    b->onClick.AddListener([&] { order.push_back("code:" + std::to_string(counter->hits)); });

    Click({200, 200});
    // Scene actions reach an inactive receiver, and run before the code's.
    EXPECT_EQ(counter->hits, 1);
    EXPECT_EQ(counter->lastArgument, "hola");
    EXPECT_THAT(order, ElementsAre("code:1"));

    // Clears what AddListener added and leaves the two actions from the scene, so the next click
    // still raises the hits but adds nothing to `order`.
    b->onClick.RemoveAllListeners();
    Click({200, 200});
    EXPECT_EQ(counter->hits, 2);
    EXPECT_EQ(order.size(), 1u);
    EXPECT_EQ(b->onClick.GetPersistentEventCount(), 2);

    // Invoking runs a snapshot: a listener added by a listener waits for the next click.
    int late = 0;
    // On its first click the outer listener adds an inner one, too late for that run. On the next
    // click the inner one runs once, and the outer adds another that waits in turn, so `late` is 1
    // and not 2.
    b->onClick.AddListener([&] { b->onClick.AddListener([&] { ++late; }); });
    Click({200, 200});
    EXPECT_EQ(late, 0);
    Click({200, 200});
    EXPECT_EQ(late, 1);

    // Not interactable: nothing runs.
    b->interactable = false;
    Click({200, 200});
    // Four clicks went through while the button was interactable; the fifth leaves the count as it
    // was.
    EXPECT_EQ(counter->hits, 4);
}

// The scene loads with the wrong method name, and the click reports it with the receiver's path
// and the name that was not found.
TEST_F(UiTest, ClickActionNamingNoMethodIsLogged) {
    std::string button = With({kImage, R"({"type": "engine.ui.Button", "settings": {"onClick": [
        {"target": {"object": "recv"}, "method": "Nope"}]}})"});
    Load(CanvasJson(ObjectJson("Button", At(200, 200, 100, 40), button) + "," +
                    ObjectJson("Receiver", At(900, 700, 10, 10), "", "", "recv")));
    Click({200, 200});
    EXPECT_TRUE(h.LogContains("no component of 'Canvas/Receiver' has a method Nope", LogLevel::Error));
}

TEST_F(UiTest, UpAndClickGoToThePressedObject) {
    Load(CanvasJson(ObjectJson("A", At(100, 100, 100, 100), With({kImage, kRecorder})) + "," +
                    ObjectJson("B", At(400, 100, 100, 100), With({kImage, kRecorder}))));
    Down({100, 100});
    Move({110, 100}); // below the drag threshold: no drag yet
    // The drag begins before the hover changes, so A gets "begindrag" ahead of its "exit".
    Move({400, 100});
    Up({400, 100});
    // Enter and exit keep coming while held; the up goes to A, and no one gets a click (A being
    // draggable, B gets A's drop instead).
    EXPECT_THAT(Without(EventRecorder::Log(), "drag"),
                ElementsAre("A:enter", "A:down", "A:begindrag", "A:exit", "B:enter", "A:up", "B:drop(A)",
                            "A:enddrag"));
    EventRecorder::Log().clear();
    // Press and release on the same object, with no move between them, give a click even though B
    // could be dragged.
    Click({400, 100});
    EXPECT_THAT(EventRecorder::Log(), ElementsAre("B:down", "B:up", "B:click"));
}

TEST_F(UiTest, EventsBubbleToTheFirstHandlerAndReachEveryComponent) {
    // The child picture has no handler: its parent, with two recorders, gets everything.
    std::string two = With({kImage, R"({"type": "Tests.EventRecorder", "settings": {"label": "one"}})",
                            R"({"type": "Tests.EventRecorder", "settings": {"label": "two"}})"});
    Load(CanvasJson(ObjectJson("Parent", At(300, 300, 200, 200), two,
                               ObjectJson("Child", R"({"sizeDelta": [50, 50]})", kImage))));
    // The click lands on the child, which is 50x50 in the middle of its parent. Both recorders get
    // one event before the next event is sent, so the log alternates between them and does not
    // finish "one" first.
    Click({300, 300});
    EXPECT_THAT(Without(EventRecorder::Log(), "enter"),
                ElementsAre("one:down", "two:down", "one:up", "two:up", "one:click", "two:click"));
}

TEST_F(UiTest, DropReachesTheTargetBeforeTheDragEnds) {
    // The item stops blocking hits when its drag begins (as draggable items do), so the target
    // under it receives the drop.
    class StopBlocking : public Component, public IBeginDragHandler {
    public:
        void OnBeginDrag(PointerEventData&) override { GetComponent<CanvasGroup>()->blocksRaycasts = false; }
    };
    std::string target = With({kImage, kRecorder});
    std::string item = With({kImage, kRecorder, R"({"type": "engine.ui.CanvasGroup"})"});
    Load(CanvasJson(ObjectJson("Target", At(600, 400, 200, 200), target,
                               ObjectJson("Slot", R"({"sizeDelta": [50, 50]})", kImage)) +
                    "," + ObjectJson("Item", At(100, 100, 50, 50), item)));
    // Added in code after loading, so this local class needs no registration.
    Find("Canvas/Item")->AddComponent<StopBlocking>();

    Down({100, 100});
    Move({105, 100});
    EXPECT_EQ(EventSystem::dragged(), nullptr) << "5 px is below the threshold";
    Move({120, 100});
    EXPECT_EQ(EventSystem::dragged(), Find("Canvas/Item"));
    // The slot has no handler of its own, so the hover and the drop go up to the target around it.
    Move({600, 400}); // over the slot, a child of the target
    Up({600, 400});
    auto log = Without(EventRecorder::Log(), "drag");
    EXPECT_THAT(log, ElementsAre("Item:enter", "Item:down", "Item:begindrag", "Item:exit", "Target:enter",
                                 "Item:up", "Target:drop(Item)", "Item:enddrag"));
    // The moves to (120, 100) and to (600, 400) count; the first one, to (105, 100), was still
    // under the threshold.
    int drags = 0;
    for (auto& l : EventRecorder::Log())
        drags += l == "Item:drag";
    EXPECT_EQ(drags, 2) << "one drag event for each move after the threshold";
}

TEST_F(UiTest, ToggleGroupKeepsOneOn) {
    // Builds a toggle that names its group by the id "g". A starts on, B and C start off.
    auto toggle = [](const std::string& name, float x, bool on) {
        return ObjectJson(
            name, At(x, 100, 40, 40),
            With({kImage,
                  std::string(
                      R"({"type": "engine.ui.Toggle", "settings": {"group": {"object": "g"}, "isOn": )") +
                      (on ? "true" : "false") + "}}"}));
    };
    Load(CanvasJson(
        ObjectJson("Group", At(640, 400, 10, 10), R"({"type": "engine.ui.ToggleGroup"})", "", "g") + "," +
        toggle("A", 100, true) + "," + toggle("B", 200, false) + "," + toggle("C", 300, false)));
    auto* a = Find("Canvas/A")->GetComponent<Toggle>();
    auto* b = Find("Canvas/B")->GetComponent<Toggle>();
    auto* c = Find("Canvas/C")->GetComponent<Toggle>();
    std::vector<std::string> changes;
    a->onValueChanged.push_back([&](bool v) { changes.push_back(std::string("A=") + (v ? "on" : "off")); });
    b->onValueChanged.push_back([&](bool v) { changes.push_back(std::string("B=") + (v ? "on" : "off")); });

    // Turning B on makes the group turn A off, and A's listener hears of it before B's does.
    Click({200, 100});
    EXPECT_FALSE(a->isOn());
    EXPECT_TRUE(b->isOn());
    EXPECT_THAT(changes, ElementsAre("A=off", "B=on"));
    // Without switching off allowed, clicking the one that is on keeps it on.
    Click({200, 100});
    EXPECT_TRUE(b->isOn());
    // The refused click raises no event either, so the two changes from before are still the whole
    // list.
    EXPECT_EQ(changes.size(), 2u);
    auto* group = Find("Canvas/Group")->GetComponent<ToggleGroup>();
    // With switching off allowed, the same click turns B off and leaves the group with none on; a
    // click on C then makes it the single active toggle.
    group->allowSwitchOff = true;
    Click({200, 100});
    EXPECT_FALSE(b->isOn());
    EXPECT_FALSE(group->AnyTogglesOn());
    Click({300, 100});
    EXPECT_THAT(group->ActiveToggles(), ElementsAre(c));
}

TEST_F(UiTest, SliderFollowsThePointerFromThePress) {
    // The slider finds its fill and handle by id, so they may lie at any depth below it, as the
    // handle does inside its area.
    std::string slider = With({R"({"type": "engine.ui.Slider", "settings": {"minValue": 0, "maxValue": 10,
        "handleRect": {"object": "handle"}, "fillRect": {"object": "fill"}}})"});
    std::string stretch = R"({"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]})";
    std::string area = ObjectJson("Fill", stretch, kImage, "", "fill") + "," +
                       ObjectJson("HandleArea", stretch, "",
                                  ObjectJson("Handle", R"({"sizeDelta": [20, 30]})", kImage, "", "handle"));
    Load(CanvasJson(ObjectJson("Slider", At(400, 300, 200, 20), slider,
                               With({ObjectJson("Background", stretch, kImage), area}))));
    auto* s = Find("Canvas/Slider")->GetComponent<Slider>();
    std::vector<float> seen;
    s->onValueChanged.push_back([&](float v) { seen.push_back(v); });

    // The slider is 200 wide around x 400, so it runs from 300 to 500. A press at 350 is 50/200 of
    // the way, or 2.5 on a scale of 10, and 354 gives 54/200, or 2.7.
    Down({350, 300}); // a quarter along
    EXPECT_FLOAT_EQ(s->value(), 2.5f);
    Move({354, 300}); // below the drag threshold, and the slider follows all the same
    EXPECT_FLOAT_EQ(s->value(), 2.7f);
    // Far beyond 500 the value is held at the maximum. Releasing at the same spot changes nothing,
    // so `seen` has three entries and not four.
    Move({900, 320}); // past the end
    Up({900, 320});
    EXPECT_FLOAT_EQ(s->value(), 10.0f);
    EXPECT_THAT(seen, ElementsAre(2.5f, 2.7f, 10.0f));
    h.StepFrames(1);
    // The fill reaches the end and the handle sits there.
    auto fill = UiScreenRect(Find("Canvas/Slider/Fill"));
    EXPECT_NEAR(fill->width, 200, 0.01);
    EXPECT_NEAR(UiScreenRect(Find("Canvas/Slider/HandleArea/Handle"))->center().x, 500, 0.01);

    // Not interactable, the slider ignores a press and keeps its 10. Once it is interactable
    // again, a press 21 px from its left end gives 21/200 of 10, which is 1.05 and rounds to 1.
    s->wholeNumbers = true;
    s->interactable = false;
    Click({320, 300});
    EXPECT_FLOAT_EQ(s->value(), 10.0f);
    s->interactable = true;
    Click({321, 300}); // 0.605 of the range rounds to a whole number
    EXPECT_FLOAT_EQ(s->value(), 1.0f);
}

TEST_F(UiTest, ScrollViewDragsItsContentAndCancelsTheButtonPress) {
    // The content moves vertically only and without inertia, so it rests exactly where the drag
    // leaves it and the positions can be checked as plain numbers.
    std::string scroll =
        With({kImage, R"({"type": "engine.ui.Mask"})",
              R"({"type": "engine.ui.ScrollRect", "settings": {"content": {"object": "content"},
                                   "horizontal": false, "movementType": 2, "inertia": false}})"});
    // Anchored to the view's top edge with its pivot there, so an anchored y of 0 shows the top of
    // the content and larger values scroll further down.
    std::string content =
        R"({"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 600]})";
    std::string button =
        With({kImage, R"({"type": "Tests.PressRecorder"})", R"({"type": "engine.ui.Button"})"});
    Load(CanvasJson(ObjectJson(
        "Scroll", At(640, 400, 200, 200), scroll,
        ObjectJson(
            "Content", content, "",
            ObjectJson(
                "Button",
                R"({"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, -50], "sizeDelta": [100, 40]})",
                button),
            "content"))));
    auto* rt = Find("Canvas/Scroll/Content")->rectTransform();
    // Press on the button inside, drag up by 100.
    DragTo({640, 350}, {640, 250});
    EXPECT_NEAR(rt->anchoredPosition.y, 100, 0.01);
    EXPECT_NEAR(UiScreenRect(Find("Canvas/Scroll/Content/Button"))->center().y, 250, 0.01);
    EXPECT_THAT(Without(EventRecorder::Log(), "enter"), ElementsAre("Button:down", "Button:up"))
        << "the drag cancels the press: no click";
    // Clamped: content 600 high in a 200 view moves at most 400.
    DragTo({640, 450}, {640, 0});
    h.StepFrames(1);
    EXPECT_NEAR(rt->anchoredPosition.y, 400, 0.01);
    DragTo({640, 300}, {640, 790});
    h.StepFrames(1);
    EXPECT_NEAR(rt->anchoredPosition.y, 0, 0.01);
    // A normalized y of 1 means the top of the content, not the bottom.
    EXPECT_NEAR(Find("Canvas/Scroll")->GetComponent<ScrollRect>()->normalizedPosition().y, 1, 1e-3);
}

TEST_F(UiTest, MaskClipsHits) {
    // Hiding the mask's own picture does not stop it from clipping.
    std::string mask =
        With({kImage, R"({"type": "engine.ui.Mask", "settings": {"showMaskGraphic": false}})"});
    std::string inner = With({kImage, kRecorder});
    // The viewport spans x 300..500; the inner element 200..600 sticks out on both sides.
    Load(CanvasJson(
        ObjectJson("Back", At(640, 400, 1280, 800), With({kImage, R"({"type": "Tests.EventRecorder"})"})) +
        "," +
        ObjectJson("View", At(400, 400, 200, 200), mask,
                   ObjectJson("Inner", R"({"sizeDelta": [400, 100]})", inner))));
    // The first click is inside the inner element but left of the viewport, so it falls through to
    // the back picture. The second is inside both and reaches the inner element.
    Click({250, 400});
    Click({450, 400});
    EXPECT_THAT(Without(Without(EventRecorder::Log(), "enter"), "exit"),
                ElementsAre("Back:down", "Back:up", "Back:click", "Inner:down", "Inner:up", "Inner:click"));
    // A disabled mask clips nothing.
    Find("Canvas/View")->GetComponent<Mask>()->SetEnabled(false);
    EventRecorder::Log().clear();
    Click({250, 400});
    EXPECT_EQ(Without(Without(EventRecorder::Log(), "enter"), "exit").front(), "Inner:down");
}

TEST_F(UiTest, CanvasGroupsMultiplyAlphaBlockAndDisable) {
    std::string outer = R"({"type": "engine.ui.CanvasGroup", "settings": {"alpha": 0.5}})";
    std::string inner = R"({"type": "engine.ui.CanvasGroup", "settings": {"alpha": 0.5}})";
    std::string button = With({kImage, kRecorder, R"({"type": "engine.ui.Button"})"});
    Load(CanvasJson(ObjectJson("Back", At(640, 400, 1280, 800), With({kImage, kRecorder})) + "," +
                    ObjectJson("Outer", At(640, 400, 400, 400), outer,
                               ObjectJson("Inner", R"({"sizeDelta": [300, 300]})", inner,
                                          ObjectJson("Button", R"({"sizeDelta": [100, 100]})", button)))));
    auto* buttonObj = Find("Canvas/Outer/Inner/Button");
    // Alpha multiplies down the tree: 0.5 of the outer group times 0.5 of the inner one.
    EXPECT_FLOAT_EQ(UiTree::StateOf(buttonObj).alpha, 0.25f);

    int clicks = 0;
    buttonObj->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
    Click({640, 400});
    EXPECT_EQ(clicks, 1);

    // Not interactable: the button still takes the hit, but its action does not run.
    auto* innerGroup = Find("Canvas/Outer/Inner")->GetComponent<CanvasGroup>();
    // Set on the group, not on the button, so IsInteractable has to look at the groups above it as
    // well.
    innerGroup->interactable = false;
    Click({640, 400});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(buttonObj->GetComponent<Button>()->IsInteractable());
    innerGroup->interactable = true;

    // Not blocking: the press falls through to what lies beneath.
    Find("Canvas/Outer")->GetComponent<CanvasGroup>()->blocksRaycasts = false;
    EventRecorder::Log().clear();
    Click({640, 400});
    EXPECT_EQ(clicks, 1);
    EXPECT_THAT(Without(Without(EventRecorder::Log(), "enter"), "exit"),
                ElementsAre("Back:down", "Back:up", "Back:click"));

    // A group that ignores its parents blocks again below a non-blocking one.
    innerGroup->ignoreParentGroups = true;
    Click({640, 400});
    EXPECT_EQ(clicks, 2);
    EXPECT_FLOAT_EQ(UiTree::StateOf(buttonObj).alpha, 0.5f);
}

TEST_F(UiTest, RaycastTargetOffLetsHitsThrough) {
    std::string top =
        R"({"type": "engine.ui.Image", "settings": {"raycastTarget": false}}, {"type": "Tests.EventRecorder"})";
    Load(CanvasJson(ObjectJson("Under", At(300, 300, 100, 100), With({kImage, kRecorder})) + "," +
                    ObjectJson("Over", At(300, 300, 100, 100), top)));
    // The object later in the hierarchy lies in front, so "Over" would take the hit. With its
    // target flag off it is passed over, even though it has a recorder that could handle events.
    EXPECT_EQ(EventSystem::RaycastUi({300, 300}), Find("Canvas/Under"));
    Find("Canvas/Over")->GetComponent<Graphic>()->raycastTarget = true;
    EXPECT_EQ(EventSystem::RaycastUi({300, 300}), Find("Canvas/Over"));
    // Bare canvas takes no hit: where no picture lies under the point, the result is null.
    EXPECT_EQ(EventSystem::RaycastUi({10, 10}), nullptr);
}

TEST_F(UiTest, AppLoopCallingTheEventSystemTakesOverFromTheHook) {
    Load(CanvasJson(ObjectJson("A", At(100, 100, 100, 100), With({kImage, kRecorder}))));
    // The loop's input hook comes after the UI's: it fills the input, then processes.
    h.world().AddHook(World::Phase::Input, [] {
        Input::InjectPointer({100, 100}, true);
        EventSystem::Process();
    });
    // The pointer is held down in both frames, so the second one brings nothing new. Were the
    // input also processed by the UI's own hook, the log would risk extra entries.
    h.StepFrames(1);
    h.StepFrames(1);
    EXPECT_THAT(EventRecorder::Log(), ElementsAre("A:enter", "A:down"));
}

TEST_F(UiTest, SelectableTintFollowsHoverPressAndInteractable) {
    std::string button =
        With({kImage, R"({"type": "engine.ui.Button", "settings": {"colors": {"normalColor": "#ffffff",
        "highlightedColor": "#ffff00", "pressedColor": "#ff0000", "disabledColor": "#808080", "fadeDuration": 0.1}}})"});
    // The tint is what the button's state adds to the picture, separate from the picture's own
    // colour. Without a pointer over it, the tint starts at the normal colour, white.
    Load(CanvasJson(ObjectJson("B", At(300, 300, 100, 100), button)));
    auto* img = Find("Canvas/B")->GetComponent<Graphic>();
    auto* b = Find("Canvas/B")->GetComponent<Button>();
    EXPECT_EQ(img->tint(), Color::White());
    Move({300, 300});
    h.StepSeconds(0.2); // past the fade
    EXPECT_EQ(img->tint(), Color(1, 1, 0, 1));
    Down({300, 300});
    // Three frames are 0.05 s, about half of the fade. Green goes from 1 in yellow to 0 in red, so
    // it must be clearly between the two.
    h.StepFrames(3);
    Color mid = img->tint(); // three frames into a 0.1 s fade: on the way to red
    EXPECT_GT(mid.g, 0.05f);
    EXPECT_LT(mid.g, 0.95f);
    h.StepSeconds(0.2);
    EXPECT_EQ(img->tint(), Color(1, 0, 0, 1));
    Up({300, 300});
    b->interactable = false; // code flips it; the tint follows within the frame
    h.StepSeconds(0.2);
    // The disabled colour #808080 has 128 of 255 in its channels, about 0.502.
    EXPECT_NEAR(img->tint().r, 128 / 255.0f, 1e-3);
    EXPECT_EQ(img->color, Color::White()) << "the colour itself is the code's";
}

TEST_F(UiTest, NestedWorldLeavesTheOuterOneAlone) {
    Load(CanvasJson(ObjectJson("A", At(100, 100, 100, 100), With({kImage, kRecorder}))));
    Down({100, 100});
    {
        // Made while the pointer is held on A, stepped once and destroyed at the end of the block.
        // The press must survive all of that for the release to give A both "up" and "click".
        World inner;
        auto* c = inner.CreateObject("Canvas");
        c->AddComponent<Canvas>();
        inner.Step(1.0 / 60);
    }
    Up({100, 100});
    EXPECT_THAT(EventRecorder::Log(), ElementsAre("A:enter", "A:down", "A:up", "A:click"));
}

TEST_F(UiTest, CanvasesStackBySortingOrderThenHierarchy) {
    // Builds a root canvas with a picture at the same place as in the others, so the stacking
    // order alone decides which box is hit.
    auto canvas = [](const std::string& name, int order) {
        return "{\"name\": \"" + name +
               R"(", "components": [{"type": "engine.ui.Canvas", "settings": {"sortingOrder": )" +
               std::to_string(order) + "}}], \"children\": [" +
               ObjectJson("Box", At(300, 300, 100, 100), kImage) + "]}";
    };
    Load(canvas("Front", 1) + "," + canvas("Back", 0) + "," + canvas("Middle", 1));
    // Equal orders go by hierarchy: Middle comes after Front, so it is on top.
    EXPECT_EQ(EventSystem::RaycastUi({300, 300}), Find("Middle/Box"));
    // The new order counts in the very next raycast, with no frame stepped in between. An inactive
    // canvas drops out in the same way, whatever its order.
    Find("Back")->GetComponent<Canvas>()->sortingOrder = 5;
    EXPECT_EQ(EventSystem::RaycastUi({300, 300}), Find("Back/Box"));
    Find("Back")->SetActive(false);
    EXPECT_EQ(EventSystem::RaycastUi({300, 300}), Find("Middle/Box"));
}

TEST_F(UiTest, WorldObjectsTakeWhatTheUiLeaves) {
    Load(CanvasJson(ObjectJson("Panel", At(100, 100, 100, 100), With({kImage, kRecorder}))) + "," +
         R"({"name": "Ball", "components": [{"type": "Tests.EventRecorder"}]})");
    SceneObject* ball = Find("Ball");
    // Stands for a ray into the scene: points right of x 600 hit the ball, others hit nothing. The
    // ball needs no rect transform, as its events come through this function and not through
    // layout.
    EventSystem::SetWorldRaycaster([ball](Vector2 p) { return p.x > 600 ? ball : nullptr; });
    Click({700, 400});
    Click({100, 100}); // the UI is in front
    Click({300, 400}); // nothing there
    // The raycaster is set through a static call and holds a pointer to this test's ball, so it is
    // taken out before the ball goes away.
    EventSystem::SetWorldRaycaster(nullptr);
    EXPECT_THAT(Without(Without(EventRecorder::Log(), "enter"), "exit"),
                ElementsAre("Ball:down", "Ball:up", "Ball:click", "Panel:down", "Panel:up", "Panel:click"));
}
