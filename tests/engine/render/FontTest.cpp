/*
 * Checks font loading, text measuring, wrapping and rendering with real font files. Rendered text
 * is judged by its pixels: helpers find where there is ink, and the last test draws through a
 * headless renderer and reads the frame back. Fonts and rendered texts are cached in static state
 * shared by all tests, so tests that count cache entries clear the cache and load the font again
 * first.
 */
#include "engine/render/Font.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// The fonts are read from the source tree, whose path comes from the TOVRA_SOURCE_DIR macro.
const std::string kRegular = std::string(TOVRA_SOURCE_DIR) + "/content/fonts/DejaVuSans.ttf";
const std::string kBold = std::string(TOVRA_SOURCE_DIR) + "/content/fonts/DejaVuSans-Bold.ttf";

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = Font::Load(kRegular, 24);
        // A fatal failure in SetUp skips the test body, so the tests can use the font without
        // checking it.
        ASSERT_TRUE(font);
    }
    std::shared_ptr<Font> font;
};

// Partly covered edge pixels count as ink as well.
int InkedPixels(const Texture& t) {
    int n = 0;
    for (const Color32& c : t.GetPixels())
        n += c.a > 0;
    return n;
}

// Leftmost and rightmost columns with ink in rows [y0, y1).
std::pair<int, int> InkColumns(const Texture& t, int y0, int y1) {
    // Starting from the far ends makes the first inked pixel set both bounds. Rows without ink
    // return left greater than right.
    int left = t.Width(), right = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < t.Width(); ++x)
            if (t.GetPixel(x, y).a > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

// Checks the shape of the sequences only, which is enough to notice a cut inside a character: "ñ"
// is C3 B1, and C3 alone announces two bytes but runs past the end.
bool ValidUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The leading bits give the length: 110 means two bytes, 1110 three and 11110 four. A
        // stray continuation byte matches none of them, gets 0 and is rejected.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

} // namespace

TEST_F(FontTest, FontsAreCachedByPathAndSize) {
    // Comparing the pointers shows that the same object comes back, not an equal copy.
    EXPECT_EQ(Font::Load(kRegular, 24), font);
    auto bigger = Font::Load(kRegular, 36);
    ASSERT_TRUE(bigger);
    EXPECT_NE(bigger, font);
    EXPECT_GT(bigger->Height(), font->Height());
    auto bold = Font::Load(kBold, 24);
    ASSERT_TRUE(bold);
    EXPECT_NE(bold, font);
    EXPECT_GT(bold->Measure("Ahorro mensual").width, font->Measure("Ahorro mensual").width);
}

TEST_F(FontTest, MissingFileOrBadSizeFails) {
    // Emptied first so that the message found below comes from this test.
    Log::ClearCapture();
    EXPECT_FALSE(Font::Load(std::string(TOVRA_SOURCE_DIR) + "/content/fonts/Missing.ttf", 24));
    EXPECT_TRUE(Log::Contains("Font: cannot open", LogLevel::Error));
    EXPECT_FALSE(Font::Load(kRegular, 0));
}

TEST_F(FontTest, MeasuresLongerTextWiderAndLinesTaller) {
    TextSize one = font->Measure("Hola");
    TextSize two = font->Measure("Hola mundo");
    EXPECT_GT(one.width, 0);
    EXPECT_EQ(one.height, font->Height());
    EXPECT_GT(two.width, one.width);
    TextSize stacked = font->Measure("Hola\nmundo");
    // Only the step between lines uses the line skip; the last line adds its full height. A "\r"
    // before the break must not add width.
    EXPECT_EQ(stacked.height, font->LineSkip() + font->Height());
    EXPECT_EQ(font->Measure("Hola\r\nmundo"), stacked);
    // Empty text still takes up one line, so a layout keeps its height.
    EXPECT_EQ(font->Measure(""), (TextSize{0, font->Height()}));
}

TEST_F(FontTest, SpanishLettersAreWholeGlyphs) {
    // "ñá" is four bytes but two glyphs, each about as wide as its base letter.
    int accented = font->Measure("ñá").width;
    int plain = font->Measure("na").width;
    EXPECT_NEAR(accented, plain, 2);
    auto texture = font->Render("ñá", Color32::White());
    EXPECT_GT(InkedPixels(*texture), 0);
    // The tilde and accent sit above the x-height: there is ink above the top of a plain "na".
    auto base = font->Render("na", Color32::White());
    // Returns the first row with ink, counted from the top, or the height if there is none. A
    // smaller result means taller letters.
    auto inkTop = [](const Texture& t) {
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x)
                if (t.GetPixel(x, y).a > 0) return y;
        return t.Height();
    };
    EXPECT_LT(inkTop(*texture), inkTop(*base));
}

TEST_F(FontTest, RenderDrawsInTheColourAndCaches) {
    // Clearing makes the entry count below start from zero.
    Font::ClearCache();
    font = Font::Load(kRegular, 24);
    auto red = font->Render("Ahorro", Color32{255, 0, 0, 255});
    ASSERT_FALSE(red->Empty());
    EXPECT_EQ(red->Height(), font->Height());
    EXPECT_NEAR(red->Width(), font->Measure("Ahorro").width, 1);
    bool solid = false;
    for (const Color32& c : red->GetPixels()) {
        // Transparent pixels carry no meaningful colour. In the others the red stays at 255 even
        // on soft edges, since coverage goes into alpha alone.
        if (c.a == 0) continue;
        EXPECT_EQ(c.r, 255);
        EXPECT_EQ(c.g, 0);
        solid |= c.a == 255;
    }
    EXPECT_TRUE(solid);
    // The colour is part of the cache key: red twice is one texture and blue another, which makes
    // the two entries counted below.
    EXPECT_EQ(font->Render("Ahorro", Color32{255, 0, 0, 255}), red);
    EXPECT_NE(font->Render("Ahorro", Color32{0, 0, 255, 255}), red);
    EXPECT_EQ(Font::CachedTextCount(), 2u);
    EXPECT_TRUE(font->Render("", Color32::White())->Empty());
}

TEST_F(FontTest, TextCacheIsBoundedAndDropsTheLeastRecentlyUsed) {
    Font::ClearCache();
    font = Font::Load(kRegular, 24);
    // The byte limit is far above what these small textures need, so only the limit of 3 entries
    // takes effect.
    Font::SetTextCacheLimits(3, 64u * 1024u * 1024u);
    auto first = font->Render("uno", Color32::White());
    font->Render("dos", Color32::White());
    font->Render("tres", Color32::White());
    // The order of use goes from uno, dos, tres to dos, tres, uno, which makes "dos" the oldest
    // when the fourth text arrives.
    EXPECT_EQ(font->Render("uno", Color32::White()), first); // touched: now the most recent
    font->Render("cuatro", Color32::White());                // evicts "dos"
    EXPECT_EQ(Font::CachedTextCount(), 3u);
    EXPECT_EQ(font->Render("uno", Color32::White()), first);
    EXPECT_FALSE(first->Empty()); // evicted or not, a held texture stays whole
    // A byte limit applies as well.
    Font::SetTextCacheLimits(100, 1);
    // Lowering the limits evicts at once, without another render. One entry stays even though a
    // single texture is larger than the 1 byte allowed.
    EXPECT_EQ(Font::CachedTextCount(), 1u);
    // The limits are static, so workable values are put back for the tests that follow.
    Font::SetTextCacheLimits(512, 64u * 1024u * 1024u);
}

TEST_F(FontTest, WrapBreaksAtSpacesAndInsideOverlongWordsByCodePoint) {
    const std::string text = "El ahorro es guardar una parte del dinero";
    // The 2 spare pixels let the first three words fit but leave no room for the fourth.
    int width = font->Measure("El ahorro es").width + 2;
    std::vector<std::string> lines = font->Wrap(text, width);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "El ahorro es");
    std::string joined;
    for (const auto& line : lines) {
        EXPECT_LE(font->LineWidth(line), width) << line;
        EXPECT_FALSE(line.starts_with(' ') || line.ends_with(' ')) << line;
        // Wrapping drops the space at each break, so joining with one space must give the original
        // back.
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, text);

    // A word wider than the box breaks between code points, never inside "ñ" or "á".
    const std::string word = "ñáñáñáñáñáñáñáñá";
    int narrow = font->Measure("ñáñ").width;
    std::vector<std::string> parts = font->Wrap(word, narrow);
    // The width fits about three glyphs, so the long word has to be cut several times. These cuts
    // drop nothing, and the parts are joined without a space.
    EXPECT_GE(parts.size(), 5u);
    std::string rebuilt;
    for (const auto& part : parts) {
        EXPECT_TRUE(ValidUtf8(part)) << part;
        EXPECT_FALSE(part.empty());
        EXPECT_LE(font->LineWidth(part), narrow);
        rebuilt += part;
    }
    EXPECT_EQ(rebuilt, word);

    // Narrower than one glyph: still one code point a line, and no endless loop.
    EXPECT_EQ(font->Wrap("ñá", 1), (std::vector<std::string>{"ñ", "á"}));
    // Explicit line breaks stay, empty lines included; no width means no wrapping.
    EXPECT_EQ(font->Wrap("uno\n\ndos tres", 0), (std::vector<std::string>{"uno", "", "dos tres"}));
    // Malformed bytes are kept, each counted as one unit.
    std::vector<std::string> odd = font->Wrap("ab\xff\xfe"
                                              "cd",
                                              1);
    std::string back;
    for (const auto& part : odd)
        back += part;
    // The literal is split because "c" and "d" are hex digits and would otherwise be read as part
    // of the \xfe escape.
    EXPECT_EQ(back, "ab\xff\xfe"
                    "cd");
}

TEST_F(FontTest, WrappedRenderAlignsWithinTheWidth) {
    const int width = 400;
    const std::string text = "Hola\nmundo financiero";
    auto left = font->RenderWrapped(text, Color32::White(), width, TextAlign::Left);
    auto centre = font->RenderWrapped(text, Color32::White(), width, TextAlign::Center);
    auto right = font->RenderWrapped(text, Color32::White(), width, TextAlign::Right);
    for (auto* t : {left.get(), centre.get(), right.get()}) {
        // The texture takes the full box width whatever the text needs, which is what leaves room
        // to align.
        EXPECT_EQ(t->Width(), width);
        EXPECT_EQ(t->Height(), font->LineSkip() + font->Height());
    }
    // Limits the ink search to the first line, "Hola", much narrower than the box, so the three
    // alignments end up clearly apart.
    int firstLine = font->Height();
    auto [l0, l1] = InkColumns(*left, 0, firstLine);
    auto [c0, c1] = InkColumns(*centre, 0, firstLine);
    auto [r0, r1] = InkColumns(*right, 0, firstLine);
    // A few pixels of tolerance allow for the blank margin a glyph has at its sides.
    EXPECT_LE(l0, 3);
    EXPECT_GE(r1, width - 4);
    EXPECT_NEAR((c0 + c1) / 2, width / 2, 4);
    // Alignment must only shift the line, not stretch or clip it.
    EXPECT_NEAR(l1 - l0, r1 - r0, 1);
    // The second line starts one line skip down.
    auto [s0, s1] = InkColumns(*left, font->LineSkip(), left->Height());
    // The second line is longer, so its ink reaches further right; this fails if that line is
    // missing or drawn elsewhere.
    EXPECT_GT(s1, l1);
}

TEST_F(FontTest, TextTexturesDrawThroughTheRenderer) {
    RendererOptions options;
    options.headless = true;
    auto renderer = Renderer::Create(options);
    ASSERT_TRUE(renderer);
    renderer->Clear(Color32::Black());
    auto text = font->Render("Tovra", Color32{255, 255, 0, 255});
    // The target rectangle has the texture's own size, so the text is drawn without scaling.
    renderer->DrawTexture(*text,
                          {100, 100, static_cast<float>(text->Width()), static_cast<float>(text->Height())});
    Texture frame = renderer->ReadPixels();
    int yellow = 0;
    for (int y = 100; y < 100 + text->Height(); ++y)
        for (int x = 100; x < 100 + text->Width(); ++x) {
            Color32 c = frame.GetPixel(x, y);
            // Over black, an edge pixel's red and green shrink with its coverage, so this counts
            // pixels that are nearly fully covered.
            yellow += c.r > 200 && c.g > 200 && c.b < 30;
        }
    EXPECT_GT(yellow, 50);
    // A pixel outside the rectangle must keep the clear colour.
    EXPECT_EQ(frame.GetPixel(50, 50), Color32::Black());
}
