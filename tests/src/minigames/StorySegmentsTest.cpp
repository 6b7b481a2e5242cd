/*
 * Drives the story manager, its segments and the typewriter in a small scene built in code, with
 * time stepped by the harness. The manager spawns a segment under the holder, scrolls the holder
 * up, has the description typed and then lets the options pop in; a click on an option starts the
 * same cycle with the next segment. Most checks depend on that timing: about one second of scroll,
 * then a frame and a pause for each letter. A separate test runs the typewriter alone, with its
 * completion handlers.
 */
#include "minigames/stories/SelectionSegment.h"
#include "minigames/stories/TreeGame2MinigameManager.h"
#include "minigames/stories/TypeWriterEffect.h"

#include "engine/core/JsonValue.h"
#include "engine/device/Input.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

namespace Test::Stories {

// Counts the named messages "Stop" and "Ended" its object receives.
struct Probe : engine::Component {
    int stops = 0, ends = 0;
    void Stop() { ++stops; }
    void Ended() { ++ends; }
    // The strings are what senders address: "Stop" arrives when a segment is left, "Ended" is the
    // name a test puts into the manager's end messages. Renaming either here would leave its
    // counter at zero.
    static void Register(engine::TypeBuilder<Probe>& t) {
        t.Base<engine::Component>();
        t.Message("Stop", &Probe::Stop);
        t.Message("Ended", &Probe::Ended);
    }
};
TOVRA_REGISTER_TYPE(Probe, "Test.Stories.Probe");

} // namespace Test::Stories

namespace {

// The parse result is dereferenced directly, so the text has to be valid JSON.
std::shared_ptr<engine::Template> TemplateOf(const std::string& path, const char* json) {
    auto t = std::make_shared<engine::Template>();
    t->path = path;
    t->root = *engine::JsonValue::Parse(json);
    return t;
}

// A segment with two options, each with a collider and a label canvas, as a template.
const char* kSegment = R"({"name": "Segment", "components": [
  {"type": "SelectionSegment", "settings": {"situationDescriptionText": "Hola",
    "option1": {"object": "o1"}, "option2": {"object": "o2"}}}],
 "children": [
  {"id": "o1", "name": "Option1", "transform": {"position": [-2, 0, 0], "scale": [2, 1, 1]},
   "components": [{"type": "SelectionOption"}, {"type": "engine.physics.BoxCollider2D"}],
   "children": [{"name": "Label", "rect": {}, "components": [{"type": "engine.ui.Canvas"}]}]},
  {"id": "o2", "name": "Option2", "transform": {"position": [2, 0, 0]},
   "components": [{"type": "SelectionOption"}, {"type": "engine.physics.BoxCollider2D"}],
   "children": [{"name": "Label", "rect": {}, "components": [{"type": "engine.ui.Canvas"}]}]}]})";

struct StorySegments : ::testing::Test {
    void SetUp() override {
        holder = h.Create("Holder");
        auto* labelObj = h.Create("Description");
        labelObj->EnsureRectTransform();
        label = labelObj->AddComponent<engine::Text>();
        typewriter = labelObj->AddComponent<TypeWriterEffect>();
        typewriter->letterPause = 0.1f;
        auto tmpl = TemplateOf("templates/Segment.json", kSegment);
        auto* managerObj = h.Create("Manager");
        // The object stays inactive until the template, holder and typewriter are set, so that the
        // manager does not start its first segment without them.
        managerObj->SetActive(false);
        manager = managerObj->AddComponent<TreeGame2MinigameManager>();
        manager->sectionSegmentObj.file = tmpl;
        manager->sectionHolder = engine::Ref<engine::SceneObject>(holder);
        manager->imageDescriptionText = engine::Ref<TypeWriterEffect>(typewriter);
        managerObj->SetActive(true);
    }
    // Follows the manager's latest spawn, so the result changes as soon as an option is chosen.
    // Tests that still need the earlier segment or its options keep a pointer first.
    SelectionSegment* Newest() const { return manager->spawnedSegmentRef.get(); }
    engine::Vector3 Scale(int option) const {
        auto* s = Newest();
        return (option == 1 ? s->option1 : s->option2)->transform().localScale;
    }
    bool CanvasOn(int option) const {
        auto* s = Newest();
        return (option == 1 ? s->option1 : s->option2)
            ->GetComponentInChildren<engine::Canvas>(true)
            ->enabled();
    }
    engine::testing::Harness h;
    engine::SceneObject* holder = nullptr;
    engine::Text* label = nullptr;
    TypeWriterEffect* typewriter = nullptr;
    TreeGame2MinigameManager* manager = nullptr;
};

} // namespace

TEST_F(StorySegments, ASegmentScrollsInIsTypedAndItsOptionsPopIn) {
    h.StepFrames(2);
    ASSERT_NE(Newest(), nullptr);
    EXPECT_EQ(holder->childCount(), 1);
    // Each segment sits 10 units below the one before, and the holder rises by the same amount:
    // local y -10 with the holder at 10 puts this one at 0.
    EXPECT_FLOAT_EQ(Newest()->transform().localPosition.y, -10);
    EXPECT_EQ(Scale(1), (engine::Vector3{0, 0, 0}));
    // Option 1 has an uneven scale in the template, which shows that the pop-in returns to the
    // stored scale and not to a plain 1.
    EXPECT_EQ(Newest()->option1OriginalScale, (engine::Vector3{2, 1, 1}));
    h.StepSeconds(0.9);
    EXPECT_EQ(label->text, "") << "nothing typed during the scroll";
    h.StepSeconds(0.2);
    EXPECT_NEAR(holder->transform().position().y, 10, 1e-4);
    EXPECT_EQ(label->text.substr(0, 1), "H");
    // Four letters, each a frame and 0.1 s.
    h.StepSeconds(0.5);
    EXPECT_EQ(label->text, "Hola");
    // About 1.6 s in, option 1 is still growing and its label canvas is off; the canvases are on
    // once both options have reached full size.
    EXPECT_FALSE(CanvasOn(1));
    EXPECT_GT(Scale(1).x, 0) << "option 1 started popping in";
    EXPECT_LT(Scale(1).x, 2);
    h.StepSeconds(1.3);
    EXPECT_NEAR(Scale(1).x, 2, 1e-4);
    EXPECT_NEAR(Scale(2).x, 1, 1e-4);
    EXPECT_TRUE(CanvasOn(1));
    EXPECT_TRUE(CanvasOn(2));
}

TEST_F(StorySegments, ATapWhileTypingShowsTheWholeTextAtTheNextStep) {
    h.StepFrames(2);
    auto* first = Newest();
    // The text can still be replaced here because typing starts only after the scroll.
    first->situationDescriptionText = "Una historia larga de ahorro";
    h.StepSeconds(1.15);
    ASSERT_LT(label->text.size(), 5u);
    engine::Input::InjectPointer({10, 10}, true);
    h.StepFrames(1);
    engine::Input::InjectPointer({10, 10}, false);
    // Longer than the 0.1 s letter pause, so the typewriter reaches its next step and sees the
    // tap.
    h.StepSeconds(0.15);
    EXPECT_EQ(label->text, "Una historia larga de ahorro");
    h.StepFrames(2);
    EXPECT_GT(Scale(1).x, 0) << "the options pop in right after";
}

TEST_F(StorySegments, ChoosingAnOptionBringsTheNextSegmentBelowOnlyOnceAtATime) {
    // Long enough for scroll, typing and both pop-ins, so the options are at full size before the
    // press.
    h.StepSeconds(3.5);
    engine::PointerEventData e;
    auto* option = Newest()->option2->GetComponent<SelectionOption>();
    option->OnPointerDown(e);
    h.StepSeconds(0.6);
    EXPECT_NEAR(option->transform().localScale.x, 0.9, 1e-3);
    option->OnPointerUp(e);
    option->OnPointerClick(e);
    option->OnPointerClick(e); // a second click during the scroll adds nothing
    EXPECT_EQ(holder->childCount(), 2);
    EXPECT_EQ(label->text, "") << "the old text goes with the scroll";
    // The second segment's -20 is matched by the holder ending at 20, which brings it to the same
    // place as the first.
    EXPECT_FLOAT_EQ(Newest()->transform().localPosition.y, -20);
    h.StepSeconds(1.1);
    EXPECT_NEAR(holder->transform().position().y, 20, 1e-4);
    EXPECT_NEAR(option->transform().localScale.x, 1, 1e-3);
    h.StepSeconds(2.5);
    // Option 2 names no segment of its own, so the manager's default template comes again with the
    // same text.
    EXPECT_EQ(label->text, "Hola");
}

// A choice leads where its option says; the segment left falls silent; a segment with nothing to
// choose ends the story once it is typed.
TEST_F(StorySegments, AChoiceLeadsToItsOwnSegmentAndASegmentWithoutOptionsEndsTheStory) {
    auto ending = TemplateOf("templates/End.json", R"({"name": "End", "components": [
        {"type": "SelectionSegment", "settings": {"situationDescriptionText": "Fin"}}]})");
    // The leading :: is needed because inside a fixture the plain name Test finds the gtest base
    // class, not this namespace.
    auto* probe = h.Create("Listener")->AddComponent<::Test::Stories::Probe>();
    Message ended;
    ended.target = engine::Ref<engine::SceneObject>(probe->gameObject());
    ended.activation = EActivation::None;
    ended.message = "Ended";
    manager->storyEndMessages = {ended};
    h.StepSeconds(3.5);
    auto* first = Newest();
    // The probe hangs on a child of the segment, so the stop message has to reach objects below
    // the segment too.
    auto* voice = h.Create("Voice", first->gameObject())->AddComponent<::Test::Stories::Probe>();
    auto* option = first->option1->GetComponent<SelectionOption>();
    option->next.file = ending;
    engine::PointerEventData e;
    option->OnPointerClick(e);
    EXPECT_EQ(voice->stops, 1) << "the segment left is silenced";
    EXPECT_EQ(Newest()->gameObject()->name, "End(Clone)");
    // One second of scroll plus three letters at a little over 0.1 s each ends near 1.35 s.
    h.StepSeconds(1.5);
    EXPECT_EQ(label->text, "Fin");
    EXPECT_EQ(probe->ends, 1);
    // Another second shows that the end message is not sent again while the story rests on its
    // last segment.
    h.StepSeconds(1);
    EXPECT_EQ(probe->ends, 1);
}

TEST(TypeWriterEffect, RaisesItsHandlersOnceAtTheEndAndNotAfterRemoval) {
    engine::testing::Harness h;
    auto* o = h.Create("Label");
    o->EnsureRectTransform();
    auto* label = o->AddComponent<engine::Text>();
    auto* tw = o->AddComponent<TypeWriterEffect>();
    // Without a pause each letter still takes one frame, so the text can be checked frame by
    // frame.
    tw->letterPause = 0;
    int a = 0, b = 0;
    tw->OnComplete.Add([&] { ++a; });
    int idB = tw->OnComplete.Add([&] { ++b; });
    // The ñ takes two bytes in UTF-8, so a step that advanced by bytes would show a broken
    // character in the second frame.
    tw->StartAnimation("año");
    h.StepFrames(1);
    EXPECT_EQ(label->text, "a");
    h.StepFrames(1);
    EXPECT_EQ(label->text, "añ") << "a character is never cut in half";
    h.StepFrames(6);
    EXPECT_EQ(label->text, "año");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    // Only the second handler is removed by its id; the first stays and counts the next run, so a
    // reaches 2 while b stays at 1.
    tw->OnComplete.Remove(idB);
    tw->StartAnimation("x");
    h.StepFrames(6);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}
