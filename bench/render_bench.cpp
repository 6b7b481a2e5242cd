// Headless rendering costs: a UI-like frame, text rendering with and without the cache, picture
// resizing and the codecs, so that regressions in the frame budget show up here.
#include "engine/render/Font.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Renderer.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

// The font path is fixed at build time from the source tree, so the benchmarks run from any
// working directory but need that tree on disk.
const std::string kFont = std::string(TOVRA_SOURCE_DIR) + "/content/fonts/DejaVuSans.ttf";

// Fills a texture from a linear congruential generator with a fixed seed, so each run works on the
// same pixels and timings stay comparable. Alpha is 255 throughout, which makes the result fully
// opaque.
Texture Noise(int w, int h) {
    Texture t(w, h);
    std::uint32_t seed = 12345;
    for (Color32& c : t.EditPixels()) {
        // Unsigned overflow wraps, which serves as the generator's modulus of 2^32.
        seed = seed * 1664525u + 1013904223u;
        // Colours come from the top three bytes, because the low bits of such a generator repeat
        // with a very short period.
        c = {static_cast<std::uint8_t>(seed >> 24), static_cast<std::uint8_t>(seed >> 16),
             static_cast<std::uint8_t>(seed >> 8), 255};
    }
    return t;
}

std::unique_ptr<Renderer> Headless() {
    RendererOptions options;
    options.headless = true;
    return Renderer::Create(options);
}

// A busy lesson screen: background, 40 panels with icons, 30 labels, a fade quad.
void BM_HeadlessUiFrame(benchmark::State& state) {
    auto renderer = Headless();
    Texture background = Noise(1280, 800);
    Texture icon = Noise(64, 64);
    auto font = Font::Load(kFont, 28);
    std::vector<std::shared_ptr<const Texture>> labels;
    // Labels are rendered before the timed loop, so the frame pays for drawing them and not for
    // making their glyphs.
    for (int i = 0; i < 30; ++i)
        labels.push_back(font->Render("Etiqueta número " + std::to_string(i), Color32::White()));
    for (auto _ : state) {
        renderer->Clear(Color32::Black());
        renderer->DrawTexture(background, {0, 0, 1280, 800});
        for (int i = 0; i < 40; ++i) {
            // Eight columns by five rows: panel 39 is column 7, row 4, at (1105, 620), and ends at
            // (1245, 750), inside the 1280x800 screen.
            RectF panel{static_cast<float>(20 + (i % 8) * 155), static_cast<float>(20 + (i / 8) * 150), 140,
                        130};
            renderer->FillRect(panel, Color32{30, 60, 120, 200});
            // An offset of 38 centres the 64-wide icon in the 140-wide panel: (140 - 64) / 2.
            renderer->DrawTexture(icon, {panel.x + 38, panel.y + 10, 64, 64}, Color32{255, 255, 255, 230});
        }
        for (int i = 0; i < 30; ++i) {
            const Texture& t = *labels[i];
            // Each label is drawn at its texture's own size, so no scaling is timed here.
            renderer->DrawTexture(
                t, {30.0f + (i % 3) * 400, 40.0f + (i / 3) * 75, float(t.Width()), float(t.Height())});
        }
        // The fade has to come last to blend over everything drawn before it.
        renderer->FillRect({0, 0, 1280, 800}, Color32{0, 0, 0, 64});
        // The same frame every time: drawn anyway, as if each one had moved something.
        renderer->Invalidate();
        renderer->Present();
    }
}
BENCHMARK(BM_HeadlessUiFrame)->Unit(benchmark::kMillisecond);

// The counter gives each iteration a text not rendered before, so a cached result cannot answer
// it. Building the string is timed too.
void BM_TextRenderUncached(benchmark::State& state) {
    auto font = Font::Load(kFont, 28);
    int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(font->Render("Ahorro mensual " + std::to_string(n++), Color32::White()));
}
BENCHMARK(BM_TextRenderUncached)->Unit(benchmark::kMicrosecond);

// The text never changes, so only the first call has to render it.
void BM_TextRenderCached(benchmark::State& state) {
    auto font = Font::Load(kFont, 28);
    for (auto _ : state)
        benchmark::DoNotOptimize(font->Render("Ahorro mensual", Color32::White()));
}
BENCHMARK(BM_TextRenderCached)->Unit(benchmark::kMicrosecond);

void BM_WrapParagraph(benchmark::State& state) {
    auto font = Font::Load(kFont, 28);
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "El presupuesto te ayuda a decidir en qué gastar tu dinero. ";
    for (auto _ : state)
        benchmark::DoNotOptimize(font->Wrap(text, 600));
}
BENCHMARK(BM_WrapParagraph)->Unit(benchmark::kMicrosecond);

void BM_ResizeBilinear1024To512(benchmark::State& state) {
    Texture source = Noise(1024, 1024);
    for (auto _ : state) {
        // Resize changes the texture in place, so each iteration starts from the full-size source;
        // this copy is part of the measured time.
        Texture t = source;
        t.Resize(512, 512);
        benchmark::DoNotOptimize(t.Bytes());
    }
}
BENCHMARK(BM_ResizeBilinear1024To512)->Unit(benchmark::kMillisecond);

void BM_EncodePngFrame(benchmark::State& state) {
    auto renderer = Headless();
    // The noise is stretched four times each way, from 320x200 to 1280x800. Drawing and reading
    // back stay outside the loop, leaving only the encoder timed.
    renderer->DrawTexture(Noise(320, 200), {0, 0, 1280, 800});
    Texture frame = renderer->ReadPixels();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageCodec::EncodePNG(frame));
}
BENCHMARK(BM_EncodePngFrame)->Unit(benchmark::kMillisecond);

// What a screenshot of a plain lesson screen costs (flat colours compress fast; photos do not).
void BM_EncodePngFlatUiFrame(benchmark::State& state) {
    auto renderer = Headless();
    renderer->Clear(Color32{240, 240, 235, 255});
    for (int i = 0; i < 20; ++i)
        renderer->FillRect({float(40 + (i % 5) * 240), float(60 + (i / 5) * 180), 200, 150},
                           Color32{30, 90, 160, 255});
    Texture frame = renderer->ReadPixels();
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageCodec::EncodePNG(frame));
}
BENCHMARK(BM_EncodePngFlatUiFrame)->Unit(benchmark::kMillisecond);

// Nothing clears the target between iterations, so the fills pile up on one another.
void BM_FullScreenTranslucentFill(benchmark::State& state) {
    auto renderer = Headless();
    for (auto _ : state) {
        renderer->FillRect({0, 0, 1280, 800}, Color32{0, 0, 0, 64});
        renderer->Flush();
    }
}
BENCHMARK(BM_FullScreenTranslucentFill)->Unit(benchmark::kMillisecond);

void BM_FullScreenOpaqueCopy(benchmark::State& state) {
    auto renderer = Headless();
    // The source is opaque and matches the destination rectangle, so neither transparency nor
    // scaling is asked for.
    Texture background = Noise(1280, 800);
    for (auto _ : state) {
        renderer->DrawTexture(background, {0, 0, 1280, 800});
        renderer->Flush();
    }
}
BENCHMARK(BM_FullScreenOpaqueCopy)->Unit(benchmark::kMillisecond);

void BM_ReadPixelsFrame(benchmark::State& state) {
    auto renderer = Headless();
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer->ReadPixels());
}
BENCHMARK(BM_ReadPixelsFrame)->Unit(benchmark::kMillisecond);

void BM_JpegRoundTrip640x480(benchmark::State& state) {
    Texture photo = Noise(160, 120);
    // Enlarging 160x120 noise fourfold gives smoother content than noise made per pixel at
    // 640x480.
    photo.Resize(640, 480);
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageCodec::Decode(ImageCodec::EncodeJPG(photo, 75)));
}
BENCHMARK(BM_JpegRoundTrip640x480)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
