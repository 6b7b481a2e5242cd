// The UI toolkit's frame cost on a lesson-like screen (200 images, 30 texts, 10 buttons, 2 scrolling
// masks) on the software renderer at 1280x800: the world's frame (event system, updates, layout)
// and the canvas drawing, separately and together.
#include "engine/core/SceneObject.h"
#include "engine/device/Input.h"
#include "engine/render/Renderer.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRenderer.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// Places an element by its centre, measured from the parent's top-left corner with y growing
// downwards. Both anchors sit on that corner, so y is negated ({640, 400} becomes {640, -400}) and
// sizeDelta is the plain size, not an addition to the parent's.
SceneObject* Element(SceneObject* parent, const std::string& name, Vector2 centre, Vector2 size) {
    auto* o = SceneObject::Create(name, parent);
    auto& rt = o->EnsureRectTransform();
    rt.anchorMin = rt.anchorMax = {0, 1};
    rt.anchoredPosition = {centre.x, -centre.y};
    rt.sizeDelta = size;
    return o;
}

// Building the screen in the constructor keeps its cost out of the timed loops. Members are
// destroyed in reverse order, so the renderer goes before the harness.
struct LessonScreen {
    testing::Harness h;
    std::unique_ptr<Renderer> renderer;

    LessonScreen() {
        renderer = Renderer::Create({.headless = true});
        auto* canvas = h.Create("Canvas");
        canvas->AddComponent<Canvas>();
        auto* back = Element(canvas, "Back", {640, 400}, {1280, 800});
        back->AddComponent<Image>()->color = {0.1f, 0.15f, 0.2f, 1};
        auto tex = std::make_shared<Texture>(64, 64, Color32{200, 120, 40, 255});
        auto sprite = Sprite::FromTexture(tex);
        // Two scroll views, each a mask over a column of pictures.
        SceneObject* contents[2];
        // The views are centred at x 250 and 1030, so they span 50 to 450 and 830 to 1230, and y
        // 100 to 700. The content's pivot is its top edge, so y 0 lines it up with the view's top,
        // and 1500 of height in a 600 view leaves 900 to scroll.
        for (int m = 0; m < 2; ++m) {
            auto* view = Element(canvas, "View" + std::to_string(m), {250.0f + 780 * m, 400}, {400, 600});
            view->AddComponent<Image>()->color = {1, 1, 1, 1};
            view->AddComponent<Mask>();
            auto* content = Element(view, "Content", {200, 0}, {400, 1500});
            content->rectTransform()->pivot = {0.5f, 1};
            view->AddComponent<ScrollRect>()->content = content;
            contents[m] = content;
        }
        // The first 120 images alternate between the views, five to a row: image 37 goes to the
        // second view, column 18 % 5 = 3, row 3, at {270, 250}. The other 80 lie between the
        // views, eight to a row, 35 apart though 64 wide, so they overlap.
        for (int i = 0; i < 200; ++i) {
            SceneObject* parent = i < 120 ? contents[i % 2] : canvas;
            Vector2 at = i < 120 ? Vector2{60.0f + (i / 2 % 5) * 70, 40.0f + (i / 10) * 70}
                                 : Vector2{500.0f + (i % 8) * 35, 60.0f + (i - 120) / 8 * 70};
            auto* img = Element(parent, "Image" + std::to_string(i), at, {64, 64})->AddComponent<Image>();
            img->sprite = sprite;
        }
        for (int i = 0; i < 30; ++i) {
            auto* t = Element(canvas, "Text" + std::to_string(i), {640, 30.0f + i * 25}, {300, 24})
                          ->AddComponent<Text>();
            t->text = "Etiqueta número " + std::to_string(i) + " con ñ";
            t->fontSize = 18;
        }
        for (int i = 0; i < 10; ++i) {
            auto* b = Element(canvas, "Button" + std::to_string(i), {460.0f + i * 36, 760}, {32, 32});
            b->AddComponent<Image>();
            b->AddComponent<Button>();
        }
        // Input is shared by the whole process, so a pointer left by an earlier benchmark is
        // cleared first. The two frames then take the first layout out of the measurement.
        Input::Reset();
        h.StepFrames(2);
    }
};

void BM_UiUpdateAndLayout(benchmark::State& state) {
    LessonScreen s;
    for (auto _ : state)
        s.h.StepFrames(1);
}
BENCHMARK(BM_UiUpdateAndLayout)->Unit(benchmark::kMicrosecond);

// The world is not stepped here, so each pass draws the layout left by the constructor's two
// frames.
void BM_UiDraw(benchmark::State& state) {
    LessonScreen s;
    for (auto _ : state) {
        s.renderer->Clear(Color32::Black());
        UiRenderer::Draw(*s.renderer);
        s.renderer->Invalidate(); // drawn as if it had changed
        s.renderer->Present();
    }
}
BENCHMARK(BM_UiDraw)->Unit(benchmark::kMicrosecond);

// A settled frame: recorded, found equal to the one shown, neither drawn nor presented.
void BM_UiSettledFrame(benchmark::State& state) {
    LessonScreen s;
    for (auto _ : state) {
        s.h.StepFrames(1);
        s.renderer->BeginFrame();
        s.renderer->Clear(Color32::Black());
        UiRenderer::Draw(*s.renderer);
        s.renderer->Present();
    }
}
BENCHMARK(BM_UiSettledFrame)->Unit(benchmark::kMicrosecond);

// The whole frame with the pointer dragging one of the scroll views.
void BM_UiFrameWhileScrolling(benchmark::State& state) {
    LessonScreen s;
    float y = 500;
    // The press lands inside the first view, so the moves that follow drag it.
    Input::InjectPointer({250, y}, true);
    for (auto _ : state) {
        // Runs from 500 down to 149 in steps of 3, then jumps back to 500, which keeps the pointer
        // within the view's 100 to 700.
        y = y > 150 ? y - 3 : 500;
        Input::InjectPointer({250, y}, true);
        s.h.StepFrames(1);
        s.renderer->Clear(Color32::Black());
        UiRenderer::Draw(*s.renderer);
        s.renderer->Present();
    }
    // Lets go of the pointer that was held down, since the input state outlives this function.
    Input::Reset();
}
BENCHMARK(BM_UiFrameWhileScrolling)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
