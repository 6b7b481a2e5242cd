// A screen that has settled is neither drawn nor presented again, and the loop may rest until the
// next timed thing; whatever changes what is seen (a tween, a text, input) is drawn in the frame that
// changes it.
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/device/Input.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiTweens.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

SceneObject* Element(SceneObject* parent, const std::string& name, Vector2 centre, Vector2 size) {
    auto* o = SceneObject::Create(name, parent);
    auto& rt = o->EnsureRectTransform();
    rt.anchorMin = rt.anchorMax = {0, 1};
    rt.anchoredPosition = {centre.x, -centre.y};
    rt.sizeDelta = size;
    return o;
}

// A waiting component: a routine that sleeps, as a lesson's narration does between cues.
class Sleeper : public Component {
public:
    double seconds = 0;
    bool woke = false;
    void Start() override { StartRoutine(Sleep(), "Sleep"); }
    Routine Sleep() {
        co_await Seconds(seconds);
        woke = true;
    }
    static void Register(TypeBuilder<Sleeper>& t) { t.Base<Component>(); }
};
TOVRA_REGISTER_TYPE(Sleeper, "tests.Sleeper");

// The app's frame: the world, the UI over it, shown in a window (here the headless frame).
class SettledFrame : public ::testing::Test {
protected:
    void SetUp() override {
        renderer = Renderer::Create({.headless = true});
        ASSERT_TRUE(renderer);
        h.world().AddHook(World::Phase::Render, [this] {
            FrameRenderer::Render(*renderer, h.world(), [](Renderer& r) { UiRenderer::Draw(r); });
            renderer->Present();
        });
        auto* canvas = h.Create("Canvas");
        canvas->AddComponent<Canvas>();
        Element(canvas, "Back", {640, 400}, {1280, 800})->AddComponent<Image>()->color = {0.1f, 0.2f, 0.3f,
                                                                                          1};
        panel = Element(canvas, "Panel", {200, 200}, {100, 100})->AddComponent<Image>();
        panel->color = {1, 0, 0, 1};
        label = Element(canvas, "Label", {640, 600}, {600, 60})->AddComponent<Text>();
        label->text = "Hola";
        label->fontSize = 32;
        auto* buttonObj = Element(canvas, "Button", {1000, 200}, {120, 80});
        buttonObj->AddComponent<Image>();
        button = buttonObj->AddComponent<Button>();
        Input::Reset();
        h.StepFrames(3);
    }
    void TearDown() override { Input::Reset(); }

    std::uint64_t Presented() const { return renderer->GetStats().framesPresented; }
    std::uint64_t Drawn() const { return renderer->GetStats().framesDrawn; }
    // Steps one frame; true when that frame drew and showed a new picture.
    bool StepShows() {
        auto drawn = Drawn(), presented = Presented();
        h.StepFrames(1);
        EXPECT_EQ(Drawn() - drawn, Presented() - presented) << "a frame drawn is a frame shown";
        return Presented() > presented;
    }
    Color32 PanelPixel() { return renderer->ReadPixels().GetPixel(200, 200); }

    engine::testing::Harness h;
    std::unique_ptr<Renderer> renderer;
    Image* panel = nullptr;
    Text* label = nullptr;
    Button* button = nullptr;
};

TEST_F(SettledFrame, ASettledScreenIsNotRedrawnAndNothingIsDue) {
    for (int i = 0; i < 30; ++i)
        EXPECT_FALSE(StepShows()) << "frame " << i;
    EXPECT_TRUE(std::isinf(h.world().SecondsUntilDue()));
    // What the screen shows is still the whole picture.
    EXPECT_EQ(PanelPixel(), (Color32{255, 0, 0, 255}));
}

TEST_F(SettledFrame, ChangesAreDrawnInTheFrameThatMakesThem) {
    // A text.
    label->text = "Adiós";
    EXPECT_TRUE(StepShows());
    EXPECT_FALSE(StepShows());

    // A tween: every frame it moves is shown as it moves, and the world stays awake meanwhile.
    UiTweens::Colour(*panel, {0, 0, 1, 1}, 0.25f);
    EXPECT_EQ(h.world().SecondsUntilDue(), 0);
    int shown = 0;
    Color32 last = PanelPixel();
    for (int i = 0; i < 20; ++i) {
        if (StepShows()) {
            ++shown;
            Color32 now = PanelPixel();
            EXPECT_NE(now, last) << "frame " << i << " was shown unchanged";
            last = now;
        }
    }
    EXPECT_GE(shown, 14);
    EXPECT_EQ(last, (Color32{0, 0, 255, 255}));
    EXPECT_FALSE(StepShows());
    EXPECT_TRUE(std::isinf(h.world().SecondsUntilDue()));

    // Input: a click whose handler hides the panel is drawn in the click's frame.
    button->onClick.AddListener([this] { panel->gameObject()->SetActive(false); });
    Input::InjectPointer({1000, 200}, true);
    h.StepFrames(1);
    Input::InjectPointer({1000, 200}, false);
    EXPECT_TRUE(StepShows());
    EXPECT_EQ(PanelPixel(), (Color32{26, 51, 77, 255}));
}

TEST_F(SettledFrame, ARestingWorldIsDueAtItsNextTimedThing) {
    auto* sleeper = h.Create("Sleeper")->AddComponent<Sleeper>();
    sleeper->seconds = 2;
    h.StepFrames(2); // its start, then a frame with nothing new
    EXPECT_NEAR(h.world().SecondsUntilDue(), 2 - h.step(), 1e-6);
    // Frozen time brings no scaled wait due; a wake-up in real time still comes.
    Time::SetTimeScale(0);
    h.StepFrames(1);
    EXPECT_TRUE(std::isinf(h.world().SecondsUntilDue()));
    h.world().WakeIn(0.5, true);
    EXPECT_NEAR(h.world().SecondsUntilDue(), 0.5, 1e-6);
    Time::SetTimeScale(1);
    h.StepFrames(1);
    EXPECT_NEAR(h.world().SecondsUntilDue(), 0.5 - h.step(), 1e-6);
    // Jumping to the due time, as a resting loop does, wakes the routine in that frame.
    h.world().Step(2);
    EXPECT_TRUE(sleeper->woke);
}

TEST(RecordedFrames, AnEqualFrameIsNotDrawnAgainUnlessTheWindowLostIt) {
    auto renderer = Renderer::Create({.headless = true});
    ASSERT_TRUE(renderer);
    Texture picture(8, 8, Color32{0, 200, 0, 255});
    auto frame = [&] {
        renderer->BeginFrame();
        renderer->Clear(Color32::Black());
        renderer->DrawTexture(picture, {10, 10, 8, 8});
    };
    frame();
    EXPECT_TRUE(renderer->Present());
    frame();
    EXPECT_FALSE(renderer->FrameChanged());
    EXPECT_FALSE(renderer->Present());
    renderer->Invalidate();
    frame();
    EXPECT_TRUE(renderer->Present());
    // Edited pixels are a new frame, drawn with the pixels the texture had when it was recorded.
    picture.Fill(Color32{0, 0, 200, 255});
    frame();
    EXPECT_TRUE(renderer->FrameChanged());
    picture.Fill(Color32{200, 0, 0, 255});
    EXPECT_TRUE(renderer->Present());
    EXPECT_EQ(renderer->ReadPixels().GetPixel(12, 12), (Color32{0, 0, 200, 255}));
    EXPECT_EQ(renderer->GetStats().framesPresented, 3u);
}

} // namespace
