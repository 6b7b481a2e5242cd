/*
 * Checks Texture as a plain picture in memory, with no renderer involved: pixel access, bulk
 * replacement, scaling, and the two numbers that identify it. Version() grows when the content
 * changes, while Id() tells one texture object from another.
 */
#include "engine/render/Texture.h"

#include <gtest/gtest.h>

using engine::Color32;
using engine::Texture;

TEST(Texture, PixelsAreAddressedFromTheTopLeftAndEveryChangeBumpsTheVersion) {
    Texture t(3, 2, Color32{1, 2, 3, 4});
    EXPECT_EQ(t.GetPixel(2, 1), (Color32{1, 2, 3, 4}));
    auto v = t.Version();
    t.SetPixel(2, 1, Color32{9, 8, 7, 6});
    EXPECT_GT(t.Version(), v);
    // Pixels are stored row by row, so (2,1) in a picture 3 wide has index 1 * 3 + 2 = 5.
    EXPECT_EQ(t.GetPixels()[1 * 3 + 2], (Color32{9, 8, 7, 6}));
    // Reads outside clamp to the edge; writes outside are ignored.
    EXPECT_EQ(t.GetPixel(10, 10), (Color32{9, 8, 7, 6}));
    v = t.Version();
    t.SetPixel(-1, 0, Color32::White());
    t.SetPixel(3, 0, Color32::White());
    // An ignored write must not look like a change.
    EXPECT_EQ(t.Version(), v);
}

TEST(Texture, SetPixelsNeedsOneColourPerPixel) {
    Texture t(2, 2);
    // Three colours for four pixels: the call is refused and the content stays as it was.
    EXPECT_FALSE(t.SetPixels(std::vector<Color32>(3, Color32::White())));
    EXPECT_EQ(t.GetPixel(0, 0), Color32::Clear());
    EXPECT_TRUE(t.SetPixels(std::vector<Color32>(4, Color32::White())));
    EXPECT_EQ(t.GetPixel(1, 1), Color32::White());
    EXPECT_FALSE(t.SetPixels(3, 3, std::vector<Color32>(4)));
    // With a size given, the count is checked against the new size: 1 * 4 matches and the shape
    // changes, whereas 3 * 3 above needed nine.
    EXPECT_TRUE(t.SetPixels(1, 4, std::vector<Color32>(4, Color32::Black())));
    EXPECT_EQ(t.Width(), 1);
    EXPECT_EQ(t.Height(), 4);
}

TEST(Texture, ResizeScalesBilinearly) {
    // A black-to-white ramp keeps its ends and gains a smooth middle when doubled.
    Texture ramp(2, 1);
    ramp.SetPixel(0, 0, Color32::Black());
    ramp.SetPixel(1, 0, Color32::White());
    ramp.Resize(4, 2);
    ASSERT_EQ(ramp.Width(), 4);
    ASSERT_EQ(ramp.Height(), 2);
    // Pixel centres are mapped back as (x + 0.5) * 2 / 4 - 0.5, giving -0.25, 0.25, 0.75 and 1.25.
    // The outer two clamp to the ends; the inner two give 64 and 191.
    const int expected[4] = {0, 64, 191, 255};
    for (int x = 0; x < 4; ++x) {
        EXPECT_NEAR(ramp.GetPixel(x, 0).r, expected[x], 1) << x;
        EXPECT_EQ(ramp.GetPixel(x, 1), ramp.GetPixel(x, 0));
    }
    // Halving a 2x2 block of one colour keeps the colour exactly.
    Texture solid(8, 8, Color32{10, 200, 30, 255});
    solid.Resize(3, 5);
    for (const Color32& c : solid.GetPixels())
        EXPECT_EQ(c, (Color32{10, 200, 30, 255}));
}

TEST(Texture, ResizeDoesNotDarkenTowardsTransparentNeighbours) {
    Texture t(2, 1);
    t.SetPixel(0, 0, Color32{255, 0, 0, 255});
    t.SetPixel(1, 0, Color32{0, 0, 0, 0});
    t.Resize(4, 1);
    Color32 mid = t.GetPixel(1, 0);
    // Pixel 1 takes a quarter from the transparent neighbour. Colours are weighted by alpha, so
    // red stays 255 and alpha alone drops to 0.75 * 255 = 191; a plain average would darken red as
    // well.
    EXPECT_EQ(mid.r, 255);
    EXPECT_NEAR(mid.a, 191, 1);
}

TEST(Texture, ReinitializeDropsContentAndEmptySizesCollapse) {
    Texture t(4, 4, Color32::White());
    t.Reinitialize(2, 3, Color32{5, 5, 5, 5});
    EXPECT_EQ(t.Width(), 2);
    EXPECT_EQ(t.Height(), 3);
    EXPECT_EQ(t.GetPixel(1, 2), (Color32{5, 5, 5, 5}));
    // One zero side empties the whole picture, so the height reads 0 and not 7.
    t.Reinitialize(0, 7);
    EXPECT_TRUE(t.Empty());
    EXPECT_EQ(t.Height(), 0);
    EXPECT_EQ(t.GetPixel(0, 0), Color32::Clear());
    t.Resize(5, 5);
    EXPECT_EQ(t.Width(), 5);
}

TEST(Texture, CopiesAreNewIdentitiesMovesKeepTheirs) {
    Texture a(2, 2, Color32::White());
    Texture copy = a;
    EXPECT_NE(copy.Id(), a.Id());
    EXPECT_EQ(copy.GetPixels(), a.GetPixels());
    auto id = a.Id();
    Texture moved = std::move(a);
    EXPECT_EQ(moved.Id(), id);
    // The moved-from texture gives up its id, so two live objects never share one.
    EXPECT_NE(a.Id(), id);
}
