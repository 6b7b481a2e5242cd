// The vector blends give SDL's software renderer's pixels exactly, tails of rows included.
#include "engine/render/PixelBlend.h"
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace engine;

namespace {

// Low bits of each value steer the edge alphas: about one pixel in four has both low bits clear,
// and its bit 2 then picks alpha 255 or 0. The mask keeps the low 24 bits, so the colour is
// untouched. With edgeAlphas set, the override runs after the opaque step and can put alpha 0 into
// an opaque row.
std::vector<std::uint32_t> Random(std::mt19937& rng, int n, bool opaque, bool edgeAlphas) {
    std::vector<std::uint32_t> v(static_cast<std::size_t>(n));
    for (auto& p : v) {
        p = rng();
        if (opaque) p |= 0xFF000000u;
        // Whole runs of alpha 0 and 255 take the vector code's short cut.
        if (edgeAlphas && (p & 3) == 0) p = (p & 0x00FFFFFFu) | ((p & 4) ? 0xFF000000u : 0u);
    }
    return v;
}

TEST(PixelBlend, BlendOverIsSdlsUnscaledBlend) {
    std::mt19937 rng(7);
    for (int width : {1, 3, 4, 7, 8, 9, 16, 31, 64, 333}) {
        for (bool opaqueBelow : {true, false}) {
            const int height = 8;
            // Odd widths mix in alphas 0 and 255; even widths keep plain random alphas.
            auto src = Random(rng, width * height, false, width % 2 == 1);
            auto dst = Random(rng, width * height, opaqueBelow, false);
            // The surface wraps src's memory without copying it, so src must outlive s and keep
            // its size.
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(src.data(), width, height, 32, width * 4,
                                                                SDL_PIXELFORMAT_ARGB8888);
            SDL_Surface* d = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
            ASSERT_TRUE(s && d);
            // SDL gets its own copy of the destination before BlendOver changes dst in place. One
            // block copy is enough because a 32-bit row takes exactly width * 4 bytes, with no
            // padding.
            std::memcpy(d->pixels, dst.data(), dst.size() * 4);
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
            ASSERT_EQ(SDL_BlitSurface(s, nullptr, d, nullptr), 0);
            // One call per row makes each row end in its own tail: at width 7, a single call over
            // all 56 pixels would hide it.
            for (int y = 0; y < height; ++y)
                pixels::BlendOver(dst.data() + y * width, src.data() + y * width, width);
            const auto* want = static_cast<const std::uint32_t*>(d->pixels);
            for (int i = 0; i < width * height; ++i)
                ASSERT_EQ(dst[i], want[i])
                    << "width " << width << " pixel " << i << " source " << std::hex << src[i];
            SDL_FreeSurface(s);
            SDL_FreeSurface(d);
        }
    }
}

TEST(PixelBlend, FillOverRoundsEachChannelToTheNearest) {
    std::mt19937 rng(3);
    for (int width : {1, 5, 8, 13, 1280}) {
        auto row = Random(rng, width, false, false);
        const std::uint8_t r = 200, g = 17, b = 90;
        for (std::uint8_t a : {std::uint8_t(1), std::uint8_t(64), std::uint8_t(128), std::uint8_t(254)}) {
            // Each alpha starts from the untouched row, which also serves as the "below" value in
            // the check.
            auto got = row;
            pixels::FillOver(got.data(), width, r, g, b, a);
            for (int i = 0; i < width; ++i) {
                for (int shift = 0; shift < 32; shift += 8) {
                    // The alpha channel blends as if the fill's own value there were 255, so an
                    // opaque pixel stays opaque.
                    const double c = shift == 24 ? 255 : shift == 16 ? r : shift == 8 ? g : b;
                    const double below = (row[i] >> shift) & 255;
                    // For red 200 at alpha 64 over 101: (200 * 64 + 101 * 191) / 255 = 125.85, so
                    // 126, where truncation would give 125. Ties can't occur, as 255 is odd.
                    const int want = static_cast<int>(std::lround((c * a + below * (255 - a)) / 255.0));
                    ASSERT_EQ(static_cast<int>((got[i] >> shift) & 255), want)
                        << "width " << width << " alpha " << int(a) << " pixel " << i << " shift " << shift;
                }
            }
        }
    }
}

// The renderer's own paths (unscaled and cached smooth copies, translucent fills) against SDL drawing
// the same frame: fractional and negative positions, scaled and clipped copies, opaque and translucent
// pictures, all to the pixel.
TEST(PixelBlend, TheRenderersFastPathsDrawSdlsPixels) {
    std::mt19937 rng(11);
    Texture photo(37, 23), glass(16, 16);
    for (auto& p : photo.EditPixels())
        p = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
             static_cast<std::uint8_t>(rng()), 255};
    for (auto& p : glass.EditPixels())
        p = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
             static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng() % 3 == 0 ? 255 : rng())};
    // Runs once per renderer and draws no random numbers itself, so both get identical input.
    // Order matters: later translucent draws blend over earlier results.
    auto draw = [&](Renderer& r) {
        r.BeginFrame();
        r.Clear(Color32{20, 30, 40, 255});
        r.DrawTexture(photo, {0, 0, 1280, 800}); // a backdrop stretched to the screen
        r.FillRect({100.5f, 50.25f, 300, 200}, Color32{255, 255, 255, 90});
        r.DrawTexture(glass, {10.7f, 20.2f, 16, 16});
        r.DrawTexture(glass, {-5.5f, 700.9f, 16, 16});
        r.DrawTexture(glass, {1270, 790, 16, 16});            // off the edges
        r.DrawTexture(glass, {300.3f, 300.6f, 90.4f, 61.8f}); // scaled, smooth
        r.DrawTexture(glass, {500, 300, 64, 64}, Color32{255, 128, 0, 200});
        DrawParams part;
        part.source = RectF{4, 4, 8, 8};
        r.DrawTexture(glass, {600.5f, 100, 24, 30}, part);
        // The target has the photo's own size, but the source is only 8 by 8, so this is still a
        // scaled copy.
        r.DrawTexture(photo, {700, 500, 37, 23}, part);
        r.PushClip({320, 310, 40, 30});
        r.DrawTexture(glass, {300.3f, 300.6f, 90.4f, 61.8f}); // scaled and clipped: SDL draws it
        // Unscaled, and cut only on the right: it spans x 330 to 367 while the clip ends at 360.
        r.DrawTexture(photo, {330, 315, 37, 23});
        r.FillRect({0, 0, 1280, 800}, Color32{0, 0, 80, 100});
        r.PopClip();
        DrawParams nearest;
        nearest.smooth = false;
        r.DrawTexture(glass, {800, 600, 48, 32}, nearest);
        r.FillRect({0, 0, 1280, 800}, Color32{0, 0, 0, 64});
    };
    // The two renderers differ only in fastPaths; the other one keeps its default.
    RendererOptions sdl;
    sdl.headless = true;
    sdl.fastPaths = false;
    auto fast = Renderer::Create({.headless = true});
    auto slow = Renderer::Create(sdl);
    ASSERT_TRUE(fast && slow);
    draw(*fast);
    draw(*slow);
    Texture a = fast->ReadPixels(), b = slow->ReadPixels();
    ASSERT_EQ(a.Width(), b.Width());
    // Counts every differing pixel but prints just the first five, so a broad mismatch doesn't
    // flood the log.
    int differ = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (Color32 p = a.GetPixel(x, y), q = b.GetPixel(x, y); p != q && differ++ < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(p.r) << " " << int(p.g) << " "
                              << int(p.b) << " against SDL's " << int(q.r) << " " << int(q.g) << " "
                              << int(q.b);
    EXPECT_EQ(differ, 0);
}

} // namespace
