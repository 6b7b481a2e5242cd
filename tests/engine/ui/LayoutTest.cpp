/*
 * Loads small scenes from JSON text, changes them in code and compares the screen rectangles that
 * layout gives. Rect data and screen differ in direction: anchored positions count up from the
 * bottom, expected rectangles count down from the top of the 1280x800 canvas. Most checks call
 * UiScreenRect right after a change, without stepping a frame, so the query itself must bring
 * layout up to date. Where the transform and the anchored position have to be brought into line
 * with each other, the test steps a frame first.
 */
#include "UiFixture.h"

#include "engine/core/Template.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RatioFitter.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// One placement and the rectangle it must give. For "offset up and right" the anchor is the
// parent's centre (640, 400); 30 right and 40 up is (670, 360), and taking off half of 100x50
// gives the corner (620, 335). With stretched anchors sizeDelta is added to the parent's size: 400
// - 20 = 380 wide and 200 - 40 = 160 high.
struct AnchorCase {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect expected; // canvas pixels, y down
};

// The parent is 400x200, centred on the 1280x800 canvas: x 440..840, y 300..500 on screen.
const AnchorCase kCases[] = {
    {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {590, 375, 100, 50}},
    {"offset up and right",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {30, 40},
     {100, 50},
     {620, 335, 100, 50}},
    {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {450, 430, 100, 50}},
    {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {730, 320, 100, 50}},
    {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, {450, 320, 380, 160}},
    {"stretched, pivot off centre", {0, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 0}, {440, 300, 400, 200}},
    {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}, {440, 300, 400, 30}},
    {"left column", {0, 0}, {0, 1}, {0, 0.5f}, {5, 0}, {50, -20}, {445, 310, 50, 180}},
    {"pivot top-left at centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 50}, {640, 400, 100, 50}},
};

// Writes the rect fields of a case as scene JSON. %g prints at most six significant digits, which
// is enough for the table's short values and keeps the text well within the buffer.
std::string RectJson(const AnchorCase& c) {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "{\"anchorMin\": [%g, %g], \"anchorMax\": [%g, %g], \"pivot\": [%g, %g], "
                  "\"anchoredPosition\": [%g, %g], \"sizeDelta\": [%g, %g]}",
                  c.anchorMin.x, c.anchorMin.y, c.anchorMax.x, c.anchorMax.y, c.pivot.x, c.pivot.y,
                  c.anchoredPosition.x, c.anchoredPosition.y, c.sizeDelta.x, c.sizeDelta.y);
    return buf;
}

const char* kParent = R"({"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [400, 200]})";

// Compares to a hundredth of a pixel. The assertion leaves this helper before an empty optional is
// read, while the calling test goes on with its next check.
void ExpectRect(const std::optional<Rect>& got, const Rect& want, const std::string& what) {
    ASSERT_TRUE(got.has_value()) << what;
    EXPECT_NEAR(got->x, want.x, 0.01) << what;
    EXPECT_NEAR(got->y, want.y, 0.01) << what;
    EXPECT_NEAR(got->width, want.width, 0.01) << what;
    EXPECT_NEAR(got->height, want.height, 0.01) << what;
}

} // namespace

TEST_F(UiTest, AnchorsPivotsAndStretchPlaceRectangles) {
    std::string children;
    for (std::size_t i = 0; i < std::size(kCases); ++i)
        children += (i ? "," : "") + ObjectJson("E" + std::to_string(i), RectJson(kCases[i]));
    Load(CanvasJson(ObjectJson("Parent", kParent, "", children)));
    ExpectRect(UiScreenRect(Find("Canvas")), {0, 0, 1280, 800}, "canvas");
    ExpectRect(UiScreenRect(Find("Canvas/Parent")), {440, 300, 400, 200}, "parent");
    for (std::size_t i = 0; i < std::size(kCases); ++i)
        ExpectRect(UiScreenRect(Find("Canvas/Parent/E" + std::to_string(i))), kCases[i].expected,
                   kCases[i].what);
}

TEST_F(UiTest, ScaleRotationAndParentResizeFollowTheTransformTree) {
    Load(CanvasJson(ObjectJson("Parent", kParent, "", ObjectJson("Child", RectJson(kCases[0]))) + "," +
                    ObjectJson("Free", At(100, 100, 10, 10))));
    auto* child = Find("Canvas/Parent/Child");
    child->transform().localScale = {2, 2, 1};
    // The pivot is the child's centre (640, 400) and stays put: 100x50 becomes 200x100, so the
    // corner moves to 640 - 100 and 400 - 50.
    ExpectRect(UiScreenRect(child), {540, 350, 200, 100}, "scaled around its pivot");
    child->transform().localScale = {1, 1, 1};
    child->transform().SetLocalEulerAngles({0, 0, 90});
    // UiScreenRect gives the upright box around the turned element, so width and height swap and
    // the centre stays at (640, 400).
    ExpectRect(UiScreenRect(child), {615, 350, 50, 100}, "turned a quarter");
    child->transform().SetLocalEulerAngles({0, 0, 0});
    // A stretched child follows its parent's new size on the next layout.
    auto* parent = Find("Canvas/Parent");
    parent->rectTransform()->sizeDelta = {600, 300};
    child->rectTransform()->anchorMin = {0, 0};
    child->rectTransform()->anchorMax = {1, 1};
    child->rectTransform()->sizeDelta = {0, 0};
    // The parent stays centred, so at 600x300 its corner is (340, 250). With anchors at its
    // corners and a zero sizeDelta, the child covers it exactly.
    ExpectRect(UiScreenRect(child), {340, 250, 600, 300}, "stretched after resize");
}

TEST_F(UiTest, MovingTheTransformMovesTheAnchoredPosition) {
    Load(CanvasJson(ObjectJson("Item", At(100, 100, 40, 40))));
    auto* item = Find("Canvas/Item");
    EXPECT_NEAR(item->transform().position().x, 100, 1e-3);
    EXPECT_NEAR(item->transform().position().y, 100, 1e-3);
    // As a drag does: the pivot goes under the pointer, in canvas pixels.
    item->transform().SetPosition({300, 200, 0});
    h.StepFrames(1);
    EXPECT_NEAR(item->rectTransform()->anchoredPosition.x, 300, 1e-3);
    // The transform's y counts down and the anchored y counts up: 800 - 200 = 600.
    EXPECT_NEAR(item->rectTransform()->anchoredPosition.y, 600, 1e-3);
    ExpectRect(UiScreenRect(item), {280, 180, 40, 40}, "moved by its transform");
    // And code that sets the anchored position moves the transform.
    item->rectTransform()->anchoredPosition = {640, 400};
    h.StepFrames(1);
    EXPECT_NEAR(item->transform().position().x, 640, 1e-3);
    EXPECT_NEAR(item->transform().position().y, 400, 1e-3);
    // Re-parented without keeping the world position, it keeps its rect data in the new parent.
    auto* other = h.Create("Other", Find("Canvas"));
    auto& ort = other->EnsureRectTransform();
    ort.anchorMin = ort.anchorMax = {0, 0};
    ort.pivot = {0, 0};
    ort.sizeDelta = {10, 10};
    // The new parent sits in the canvas's bottom-left corner, so the same anchored position (640,
    // 400) means the same place on screen: the centre is at y 800 - 400 = 400 and the top edge 20
    // above it.
    item->SetParent(other, false);
    ExpectRect(UiScreenRect(item), {620, 780 - 400, 40, 40}, "anchored in its new parent");
}

TEST_F(UiTest, FittersSizeToTextAndAspect) {
    std::string text =
        R"({"type": "engine.ui.Text", "settings": {"text": "Hola señor", "fontSize": 20, "horizontalOverflow": 1}},
           {"type": "engine.ui.ContentSizeFitter", "settings": {"horizontalFit": 2, "verticalFit": 2}})";
    // Mode 1 keeps the width and derives the height: 300 / 2 = 150, centred on y 400, so the top
    // is at 325.
    std::string aspect =
        R"({"type": "engine.ui.AspectRatioFitter", "settings": {"aspectMode": 1, "aspectRatio": 2}})";
    // Mode 3 takes the largest rectangle of the ratio that fits the parent. A square in 1280x800
    // is 800 on a side, with (1280 - 800) / 2 = 240 left free at each end.
    std::string fit =
        R"({"type": "engine.ui.AspectRatioFitter", "settings": {"aspectMode": 3, "aspectRatio": 1}})";
    Load(CanvasJson(ObjectJson("Label", At(640, 100, 10, 10), text) + "," +
                    ObjectJson("Wide", At(640, 400, 300, 10), aspect) + "," +
                    ObjectJson("Square", At(0, 0, 1, 1), fit)));
    auto* label = Find("Canvas/Label");
    float preferred = label->GetComponent<Text>()->preferredWidth();
    EXPECT_GT(preferred, 60);
    EXPECT_NEAR(UiScreenRect(label)->width, preferred, 0.01);
    EXPECT_GT(UiScreenRect(label)->height, 15);
    // The preferred width counts code points: "ñ" is one glyph, not two bytes' worth.
    auto* t = label->GetComponent<Text>();
    t->text = "ñ";
    float one = t->preferredWidth();
    t->text = "n";
    EXPECT_NEAR(one, t->preferredWidth(), 1.0);
    ExpectRect(UiScreenRect(Find("Canvas/Wide")), {490, 325, 300, 150}, "width controls height");
    ExpectRect(UiScreenRect(Find("Canvas/Square")), {240, 0, 800, 800}, "fit in parent");
}

TEST_F(UiTest, NewElementsTakeTheirRectFirstAndCodeMovesAfterwards) {
    Load(CanvasJson(ObjectJson(
        "Panel", At(640, 400, 400, 400), R"({"type": "engine.ui.Image"})",
        ObjectJson(
            "Item",
            R"({"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [50, 50], "sizeDelta": [20, 20]})",
            R"({"type": "engine.ui.Image"})"))));
    auto* panel = Find("Canvas/Panel");
    // A copy made in code, set at the parent's pivot through its Transform in the same frame.
    auto* copy = Instantiate(Find("Canvas/Panel/Item"), panel);
    // Zero is the pivot of the panel, at (640, 400), and it must win over the anchored position
    // (50, 50) copied from the original.
    copy->transform().localPosition = {0, 0, 0};
    // Another copy moved under the canvas without keeping its world position keeps its rect data.
    auto* moved = Instantiate(Find("Canvas/Panel/Item"), panel);
    // The copied rect data now counts from the canvas's corner: 50 right and 50 up is (50, 750) on
    // screen, less half of 20x20.
    moved->SetParent(Find("Canvas"), false);
    // An element made from nothing, placed by its rect data.
    auto* made = h.Create("Made", panel);
    // Adding the Image also gives the object the rect transform that the next line uses. It starts
    // out centred and 100x100, so moving it 100 to the left puts its corner at (490, 350).
    made->AddComponent<Image>();
    made->rectTransform()->anchoredPosition = {-100, 0};
    h.StepFrames(1);
    ExpectRect(UiScreenRect(copy), {630, 390, 20, 20}, "copy placed by its transform");
    ExpectRect(UiScreenRect(moved), {40, 740, 20, 20}, "copy anchored in its new parent");
    ExpectRect(UiScreenRect(made), {490, 350, 100, 100}, "made in code");
}

// The pivot at 0.3 makes the test strict, because a change of size alone would move both edges.
// For a right offset of -10 the width delta is -10 and the anchored x must become -3: the left
// edge is then at -3 + 3 = 0 and the right at -3 - 7 = -10.
TEST_F(UiTest, OffsetsMoveOneEdgeAndKeepTheOther) {
    Load(CanvasJson(ObjectJson(
        "Parent", kParent, "",
        ObjectJson(
            "Field",
            R"({"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.3, 0.5], "sizeDelta": [0, 0]})"))));
    auto* field = Find("Canvas/Parent/Field");
    auto& rt = *field->rectTransform();
    // The right edge 10 inside the parent's, as an input field keeps long text.
    SetOffsetMax(rt, {-10, OffsetMax(rt).y});
    ExpectRect(UiScreenRect(field), {440, 300, 390, 200}, "right edge moved");
    SetOffsetMin(rt, {20, 5});
    ExpectRect(UiScreenRect(field), {460, 300, 370, 195}, "bottom-left moved");
    EXPECT_EQ(OffsetMax(rt), (Vector2{-10, 0}));
    // Axis 0 is the width. The anchors span the parent's whole 400, so a width of 100 needs a
    // sizeDelta of 100 - 400 = -300.
    SetSizeWithCurrentAnchors(rt, 0, 100, {400, 200});
    EXPECT_NEAR(UiScreenRect(field)->width, 100, 1e-3);
}

TEST_F(UiTest, EnumerationSettingsTakeNamesOrNumbers) {
    Load(CanvasJson(ObjectJson("A", At(100, 100, 100, 40),
                               R"({"type": "engine.ui.Text", "settings": {"alignment": "LowerRight"}})") +
                    "," +
                    ObjectJson("B", At(100, 200, 100, 40),
                               R"({"type": "engine.ui.Text", "settings": {"alignment": 5}})")));
    EXPECT_EQ(Find("Canvas/A")->GetComponent<Text>()->alignment, Text::Anchor::LowerRight);
    EXPECT_EQ(Find("Canvas/B")->GetComponent<Text>()->alignment, Text::Anchor::MiddleRight);
    // Drops earlier log lines, so the message checked below can come just from the load that
    // follows.
    Log::ClearCapture();
    h.LoadSceneText(
        R"({"objects": [{"name": "C", "components": [{"type": "engine.ui.Text", "settings": {"alignment": "Middle"}}]}]})");
    EXPECT_TRUE(h.LogContains("'Middle' names no value"));
}
