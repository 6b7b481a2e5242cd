#pragma once

#include "engine/render/Color32.h"
#include "engine/render/Texture.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TextAlign { Left, Center, Right };

struct TextSize {
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(const TextSize&, const TextSize&) = default;
};

// A TrueType face at one point size (SDL2_ttf). Text is UTF-8 throughout and is measured, wrapped and
// split by code point, never inside one. "\n" (or "\r\n") always starts a new line. Use from the
// render thread.
class Font {
public:
    // Cached by path and size: the same pair gives the same font. Null (and a logged error) when the
    // file cannot be opened as a font.
    static std::shared_ptr<Font> Load(const std::string& path, int pointSize);
    // Forgets cached fonts and rendered texts (fonts still held elsewhere stay usable).
    static void ClearCache();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& Path() const;
    int PointSize() const;
    int Height() const;   // height of one line of glyphs
    int LineSkip() const; // distance from one line to the next
    int Ascent() const;

    // Lines as Wrap gives them; width of the widest, height of the stack (one line for "").
    TextSize Measure(std::string_view text) const;
    TextSize MeasureWrapped(std::string_view text, int maxWidth) const;
    int LineWidth(std::string_view line) const;
    // Breaks at spaces so each line fits maxWidth, and inside a word (between code points) when the
    // word alone is too wide; the spaces at a break are dropped. maxWidth <= 0 breaks only at "\n".
    std::vector<std::string> Wrap(std::string_view text, int maxWidth) const;

    // The text drawn in the colour on a transparent texture. Cached (bounded, least recently used
    // goes first); the shared texture stays valid for its holders after it leaves the cache.
    // Empty text gives an empty texture.
    std::shared_ptr<const Texture> Render(std::string_view text, Color32 color);
    // Wrapped to maxWidth and aligned within it: the texture is maxWidth wide (wider only when a
    // single code point is wider than that); maxWidth <= 0 aligns within the widest line.
    std::shared_ptr<const Texture> RenderWrapped(std::string_view text, Color32 color, int maxWidth,
                                                 TextAlign align);

    // The rendered-text cache, shared by all fonts.
    static std::size_t CachedTextCount();
    static std::size_t CachedTextBytes();
    static void SetTextCacheLimits(std::size_t maxEntries, std::size_t maxBytes);

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

} // namespace engine
