/*
 * Checks the texture scaler against a slow reference written in this file, for several sizes and
 * thread counts. Pattern() supplies a source, the scaler changes a copy in place, and MaxDiff()
 * measures the distance from Reference(). Further tests fix the choice of thread count, the
 * handling of unusable sizes and the way rows are divided. The processor count is shared static
 * state, so the fixture resets it after each test.
 */
#include "media/TextureScale.h"

#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::Color32;
using engine::Texture;

namespace {

// Each channel follows a different formula, so swapped channels, swapped axes or a shifted row
// show up as wrong values. Alpha varies too, between 192 and 255.
Texture Pattern(int w, int h) {
    Texture t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t.SetPixel(x, y,
                       Color32{static_cast<std::uint8_t>((x * 53 + y * 17) % 256),
                               static_cast<std::uint8_t>((x * 7 + y * 91) % 256),
                               static_cast<std::uint8_t>((x * y * 13) % 256),
                               static_cast<std::uint8_t>(255 - (x + y) % 64)});
    return t;
}

// The scale written plainly, in double precision, from the definitions: bilinear samples the
// source at x * (W - 1) / W2 (so the last result pixel stays inside it), nearest pixel at
// x * W / W2.
Color32 Reference(const Texture& src, int w2, int h2, int x, int y, bool bilinear) {
    const int w = src.Width(), h = src.Height();
    // Integer division rounds down: from 4 to 7 pixels wide, x = 6 reads source column 24 / 7 = 3.
    if (!bilinear) return src.GetPixel(x * w / w2, y * h / h2);
    // From 4 to 7 pixels wide, x = 6 gives 6 * 3 / 7 = 2.57: columns 2 and 3 are blended, with
    // weight 0.57 on column 3.
    double sx = x * double(w - 1) / w2, sy = y * double(h - 1) / h2;
    int x0 = int(sx), y0 = int(sy);
    double fx = sx - x0, fy = sy - y0;
    auto at = [&](int px, int py, int c) {
        // The clamp matters for sources one pixel wide or high, where x0 + 1 or y0 + 1 lies
        // outside. In larger ones the sample position stays below W - 1, so the right-hand
        // neighbour exists.
        Color32 p = src.GetPixel(std::min(px, w - 1), std::min(py, h - 1));
        return (c == 0 ? p.r : c == 1 ? p.g : c == 2 ? p.b : p.a) / 255.0;
    };
    double out[4];
    for (int c = 0; c < 4; ++c) {
        double top = at(x0, y0, c) + (at(x0 + 1, y0, c) - at(x0, y0, c)) * fx;
        double bottom = at(x0, y0 + 1, c) + (at(x0 + 1, y0 + 1, c) - at(x0, y0 + 1, c)) * fx;
        out[c] = top + (bottom - top) * fy;
    }
    return Color32::FromFloats(float(out[0]), float(out[1]), float(out[2]), float(out[3]));
}

// The largest difference in one channel, not a sum, so a limit of 1 means one level in each of the
// four.
int MaxDiff(Color32 a, Color32 b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
}

struct TextureScaleTest : ::testing::Test {
    // Zero drops a count set by hand. Without this, a test that relies on the automatic choice
    // would depend on which test ran before it.
    void TearDown() override { TextureScale::SetProcessorCount(0); }
};

} // namespace

TEST_F(TextureScaleTest, MatchesThePlainScaleForEverySplit) {
    struct Case {
        int w, h, w2, h2;
    };
    // The sizes cover growing, shrinking, an unchanged size, and sources one pixel wide or high.
    // With 8 threads most results have fewer rows than threads.
    const Case cases[] = {{4, 3, 7, 5}, {9, 6, 4, 3}, {5, 5, 5, 5},
                          {1, 4, 3, 2}, {6, 1, 3, 1}, {2, 2, 16, 9}};
    for (bool bilinear : {false, true})
        for (const Case& c : cases) {
            const Texture src = Pattern(c.w, c.h);
            std::vector<Color32> first;
            for (int threads : {1, 2, 3, 8}) {
                TextureScale::SetProcessorCount(threads);
                Texture t = src;
                if (bilinear)
                    TextureScale::Bilinear(t, c.w2, c.h2);
                else
                    TextureScale::Point(t, c.w2, c.h2);
                ASSERT_EQ(t.Width(), c.w2);
                ASSERT_EQ(t.Height(), c.h2);
                // The single-threaded result comes first and becomes the standard that the other
                // splits must equal exactly, even where bilinear may differ from the reference.
                if (first.empty()) first = t.GetPixels();
                EXPECT_EQ(t.GetPixels(), first) << "threads " << threads << " changed the result";
                int worst = 0;
                for (int y = 0; y < c.h2; ++y)
                    for (int x = 0; x < c.w2; ++x)
                        worst = std::max(
                            worst, MaxDiff(t.GetPixel(x, y), Reference(src, c.w2, c.h2, x, y, bilinear)));
                // Single-precision steps against the double reference: at most one level off.
                EXPECT_LE(worst, bilinear ? 1 : 0) << (bilinear ? "bilinear " : "point ") << c.w << "x" << c.h
                                                   << " -> " << c.w2 << "x" << c.h2;
            }
        }
}

TEST_F(TextureScaleTest, ThreadsOnlyForWorkThatPaysForThem) {
    // The photo (a camera frame to 256x144) is too little work for a thread of its own.
    EXPECT_EQ(TextureScale::ThreadsFor(256 * 144, false), 1);
    EXPECT_EQ(TextureScale::ThreadsFor(256 * 144, true), 1);
    // The min() lets this hold on a machine with one processor, where two threads cannot be
    // expected.
    EXPECT_GE(TextureScale::ThreadsFor(4096 * 4096, true), std::min(2, TextureScale::ProcessorCount()));
    EXPECT_LE(TextureScale::ThreadsFor(4096 * 4096, true), TextureScale::ProcessorCount());
    TextureScale::SetProcessorCount(3);
    EXPECT_EQ(TextureScale::ThreadsFor(10, false), 3); // a count set by hand splits every scale
}

TEST_F(TextureScaleTest, BilinearKeepsTheCornerAndBlendsBetweenPixels) {
    Texture t(2, 1);
    t.SetPixel(0, 0, Color32{0, 0, 0, 255});
    t.SetPixel(1, 0, Color32{200, 100, 52, 255});
    TextureScale::Bilinear(t, 4, 1);
    // Steps of a quarter of the one source interval: 0, 0.25, 0.5, 0.75.
    EXPECT_EQ(t.GetPixel(0, 0), (Color32{0, 0, 0, 255}));
    // A quarter of the way from 0 to 200, 100 and 52 is 50, 25 and 13, so no rounding enters these
    // expectations.
    EXPECT_EQ(t.GetPixel(1, 0), (Color32{50, 25, 13, 255}));
    EXPECT_EQ(t.GetPixel(2, 0), (Color32{100, 50, 26, 255}));
    // The last pixel stops at three quarters and does not reach the right source pixel, because
    // the step is (2 - 1) / 4.
    EXPECT_EQ(t.GetPixel(3, 0), (Color32{150, 75, 39, 255}));
}

TEST_F(TextureScaleTest, CameraFramesScaleToThePhotoSizeAndBadSizesChangeNothing) {
    TextureScale::SetProcessorCount(8);
    Texture wide = Pattern(640, 480);
    TextureScale::Bilinear(wide, 256, 256 * 480 / 640);
    EXPECT_EQ(wide.Width(), 256);
    EXPECT_EQ(wide.Height(), 192);
    Texture tall = Pattern(480, 640);
    // The height is cut to a whole number: 256 * 640 / 480 = 341.33 gives 341.
    TextureScale::Bilinear(tall, 256, 256 * 640 / 480);
    EXPECT_EQ(tall.Height(), 341);

    Texture keep = Pattern(3, 3);
    auto before = keep.GetPixels();
    // A zero or negative target size must leave the pixels as they were, in both scalers.
    TextureScale::Bilinear(keep, 0, 5);
    TextureScale::Point(keep, 4, -1);
    EXPECT_EQ(keep.GetPixels(), before);
    Texture empty;
    TextureScale::Bilinear(empty, 4, 4);
    EXPECT_TRUE(empty.Empty());
}

// Each slice is a half-open row range. Ten rows on four processors give 10 / 4 = 2 rows each, and
// the last slice takes the two left over as well, ending as 6 to 10. With fewer rows than
// processors there is one slice per row, so none is empty.
TEST_F(TextureScaleTest, RowsAreSplitOnePerProcessorWithTheRemainderLast) {
    struct Case {
        int rows, processors;
        std::vector<std::pair<int, int>> slices;
    };
    const Case cases[] = {
        {192, 8, {{0, 24}, {24, 48}, {48, 72}, {72, 96}, {96, 120}, {120, 144}, {144, 168}, {168, 192}}},
        {1, 8, {{0, 1}}},
        {10, 4, {{0, 2}, {2, 4}, {4, 6}, {6, 10}}},
        {3, 8, {{0, 1}, {1, 2}, {2, 3}}},
        {50, 1, {{0, 50}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> got;
        for (auto& s : TextureScale::Slices(c.rows, c.processors))
            got.emplace_back(s.start, s.end);
        EXPECT_EQ(got, c.slices) << c.rows << " rows on " << c.processors;
    }
}
