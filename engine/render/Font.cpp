/*
 * Opens fonts through SDL_ttf, measures and wraps UTF-8 text, and draws it into textures.
 * RenderWrapped is the main path: it looks for a finished picture in a cache shared by every font,
 * and on a miss wraps the text, draws it line by line and stores the result. Measuring uses the
 * same wrapping, so sizes and pictures agree on the line breaks. Loaded fonts are shared by path
 * and point size until ClearCache lets them go. The two mutexes guard the font map and the text
 * cache; measuring and drawing with a font take no lock of their own.
 */
#include "engine/render/Font.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>

namespace engine {

namespace {

bool EnsureTtf() {
    // The initialiser runs once even with several threads, so a failed start is remembered and not
    // tried again.
    static bool ready = [] {
        if (TTF_WasInit() || TTF_Init() == 0) return true;
        Log::Error(std::string("Font: cannot start the font engine: ") + TTF_GetError());
        return false;
    }();
    return ready;
}

// Byte offsets where code points start, plus the end. A malformed byte counts as one code point,
// so the split is always safe and never loops.
std::vector<std::size_t> CodePointStarts(std::string_view s) {
    std::vector<std::size_t> starts;
    std::size_t i = 0;
    while (i < s.size()) {
        starts.push_back(i);
        auto lead = static_cast<unsigned char>(s[i]);
        // The lead byte tells the length: 0xC3 starts a two-byte code point. A stray continuation
        // byte, or a lead of 0xF8 and up, counts as one.
        std::size_t len = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
        std::size_t next = i + 1;
        // Stops early at a byte that is not a continuation, so a cut-off sequence does not swallow
        // the next character: C3 41 gives starts at 0 and 1.
        while (next < s.size() && next < i + len && (static_cast<unsigned char>(s[next]) & 0xC0) == 0x80)
            ++next;
        i = next;
    }
    // With the end included, neighbouring offsets bound each code point: "a" followed by a
    // two-byte letter gives 0, 1, 3. Empty text gives just 0.
    starts.push_back(s.size());
    return starts;
}

// Splits at line feeds and drops a carriage return before them. "a\r\nb\n" gives "a", "b" and an
// empty line, and empty text gives one empty line, so the result is never empty. The views point
// into text, which must outlive them.
std::vector<std::string_view> Paragraphs(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find('\n', start);
        std::string_view line =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

struct CachedText {
    std::string key;
    std::shared_ptr<const Texture> texture;
    std::size_t bytes = 0;
};

// Rendered texts of every font, least recently used at the back.
class TextCache {
public:
    std::shared_ptr<const Texture> Find(const std::string& key) {
        std::lock_guard lock(mutex);
        auto it = index.find(key);
        if (it == index.end()) return nullptr;
        // Marks the entry as most recently used. Splicing moves the list node without invalidating
        // iterators, so the index needs no update.
        entries.splice(entries.begin(), entries, it->second);
        return it->second->texture;
    }

    void Put(std::string key, std::shared_ptr<const Texture> texture) {
        std::lock_guard lock(mutex);
        // Worked out before the key and the texture are moved from below.
        std::size_t size = texture->ByteSize() + key.size();
        auto it = index.find(key);
        // Two threads can miss the same key and both put it. Erasing the older entry first keeps
        // the byte total right and leaves one list node for each key.
        if (it != index.end()) Erase(it->second);
        entries.push_front(CachedText{std::move(key), std::move(texture), size});
        index[entries.front().key] = entries.begin();
        bytes += size;
        Trim();
    }

    void Clear() {
        std::lock_guard lock(mutex);
        entries.clear();
        index.clear();
        bytes = 0;
    }

    void SetLimits(std::size_t entryLimit, std::size_t byteLimit) {
        std::lock_guard lock(mutex);
        // Since trimming keeps the newest entry, a limit of 0 could not be met and is raised to 1.
        maxEntries = std::max<std::size_t>(1, entryLimit);
        maxBytes = byteLimit;
        Trim();
    }

    std::size_t Count() {
        std::lock_guard lock(mutex);
        return entries.size();
    }
    std::size_t Bytes() {
        std::lock_guard lock(mutex);
        return bytes;
    }

private:
    void Erase(std::list<CachedText>::iterator it) {
        bytes -= it->bytes;
        // The key lives inside the list node, so the index entry has to go before the node does.
        index.erase(it->key);
        entries.erase(it);
    }
    // Drops from the least recently used end until both limits hold. A texture that a caller still
    // holds stays alive through its shared_ptr.
    void Trim() {
        // The newest entry always stays, even when it alone is over the byte limit.
        while (entries.size() > 1 && (entries.size() > maxEntries || bytes > maxBytes))
            Erase(std::prev(entries.end()));
    }

    std::mutex mutex;
    std::list<CachedText> entries;
    std::unordered_map<std::string, std::list<CachedText>::iterator> index;
    std::size_t bytes = 0;
    std::size_t maxEntries = 512;
    std::size_t maxBytes = 64u * 1024u * 1024u;
};

TextCache& Texts() {
    static TextCache cache;
    return cache;
}

std::mutex fontsMutex;
// The map holds strong references, so a font stays open after its last user lets go, until
// ClearCache.
std::map<std::pair<std::string, int>, std::shared_ptr<Font>>& Fonts() {
    static std::map<std::pair<std::string, int>, std::shared_ptr<Font>> fonts;
    return fonts;
}

} // namespace

struct Font::Impl {
    TTF_Font* font = nullptr;
    std::string path;
    int pointSize = 0;
    // Distinguishes fonts in the shared text cache, even when one is freed and another takes its address.
    std::uint64_t serial = 0;

    int Width(const std::string& line) const {
        if (line.empty()) return 0;
        int w = 0, h = 0;
        // A line that SDL_ttf cannot measure counts as zero wide, so it takes up no room in the
        // layout.
        if (TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0;
        return w;
    }

    // Longest prefix (at least one code point) of s that fits maxWidth, in bytes.
    std::size_t FittingPrefix(std::string_view s, int maxWidth) const {
        // s must not be empty: there would be a single offset then, and starts[1] would not exist.
        // The search also relies on a longer prefix not being narrower than a shorter one.
        std::vector<std::size_t> starts = CodePointStarts(s);
        // starts[k] is the byte length of the first k code points; find the largest k that fits.
        std::size_t lo = 1, hi = starts.size() - 1;
        while (lo < hi) {
            // Rounds up so that lo = mid makes progress. With lo 1 and hi 2, rounding down would
            // pick 1 again and never end.
            std::size_t mid = (lo + hi + 1) / 2;
            if (Width(std::string(s.substr(0, starts[mid]))) <= maxWidth)
                lo = mid;
            else
                hi = mid - 1;
        }
        return starts[lo];
    }
};

Font::Font(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}

Font::~Font() {
    if (impl->font) TTF_CloseFont(impl->font);
}

std::shared_ptr<Font> Font::Load(const std::string& path, int pointSize) {
    if (pointSize <= 0) {
        Log::Error("Font: invalid point size " + std::to_string(pointSize) + " for " + path);
        return nullptr;
    }
    // Held while the file is opened, so two threads asking for the same font cannot open it twice.
    std::lock_guard lock(fontsMutex);
    auto key = std::make_pair(path, pointSize);
    auto& fonts = Fonts();
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    if (!EnsureTtf()) return nullptr;
    TTF_Font* ttf = TTF_OpenFont(path.c_str(), pointSize);
    // A failure is not stored, so a later call for the same font tries the file again.
    if (!ttf) {
        Log::Error("Font: cannot open " + path + ": " + TTF_GetError());
        return nullptr;
    }
    static std::atomic<std::uint64_t> serials{0};
    auto impl = std::make_unique<Impl>();
    impl->font = ttf;
    impl->path = path;
    impl->pointSize = pointSize;
    // Starts at 1 and grows with each font opened. One loaded again after ClearCache gets a new
    // number, so its cache keys differ from the old ones.
    impl->serial = ++serials;
    std::shared_ptr<Font> font(new Font(std::move(impl)));
    fonts.emplace(key, font);
    return font;
}

// Fonts still held elsewhere keep working; they are just no longer shared with later loads. The
// first lock is released before the text cache takes its own, so the two are never held together.
void Font::ClearCache() {
    {
        std::lock_guard lock(fontsMutex);
        Fonts().clear();
    }
    Texts().Clear();
}

const std::string& Font::Path() const {
    return impl->path;
}
int Font::PointSize() const {
    return impl->pointSize;
}
int Font::Height() const {
    return TTF_FontHeight(impl->font);
}
int Font::LineSkip() const {
    return TTF_FontLineSkip(impl->font);
}
int Font::Ascent() const {
    return TTF_FontAscent(impl->font);
}

int Font::LineWidth(std::string_view line) const {
    return impl->Width(std::string(line));
}

// Fills each line with as many words as fit, then starts the next. With every character 10 wide
// and a limit of 50, "ab cdefgh" first keeps "ab", since the whole would be 90. The second word is
// 60 wide on its own, so it splits into "cdefg" and "h", giving three lines.
std::vector<std::string> Font::Wrap(std::string_view text, int maxWidth) const {
    std::vector<std::string> lines;
    for (std::string_view paragraph : Paragraphs(text)) {
        // Zero or less means no wrapping: each paragraph becomes one line with its spaces kept.
        if (maxWidth <= 0) {
            lines.emplace_back(paragraph);
            continue;
        }
        std::string current;
        bool broke = false; // the paragraph already broke once: spaces at a break are dropped
        std::size_t pos = 0;
        while (pos < paragraph.size()) {
            // Spaces are gathered with the word that follows, so indents and double spaces inside
            // a line survive.
            std::size_t spaceStart = pos;
            while (pos < paragraph.size() && paragraph[pos] == ' ')
                ++pos;
            std::string_view spaces = paragraph.substr(spaceStart, pos - spaceStart);
            std::size_t wordStart = pos;
            while (pos < paragraph.size() && paragraph[pos] != ' ')
                ++pos;
            std::string_view word = paragraph.substr(wordStart, pos - wordStart);
            if (word.empty()) break; // trailing spaces carry nothing visible

            std::string candidate = current;
            if (!(current.empty() && broke)) candidate += spaces;
            candidate += word;
            if (impl->Width(candidate) <= maxWidth) {
                current = std::move(candidate);
                continue;
            }
            std::string rest;
            if (!current.empty()) {
                lines.push_back(std::move(current));
                // A moved-from string has no certain content, so it is emptied explicitly.
                current.clear();
                broke = true;
                rest = std::string(word);
            } else {
                // Nothing to flush: this is the first word of its line, and the candidate keeps
                // any indent in front of it.
                rest = std::move(candidate);
            }
            // The word alone may still be too wide: split it between code points.
            while (impl->Width(rest) > maxWidth) {
                std::size_t cut = impl->FittingPrefix(rest, maxWidth);
                if (cut >= rest.size()) break; // one code point wider than the box: it gets its own line
                lines.push_back(rest.substr(0, cut));
                rest.erase(0, cut);
                broke = true;
            }
            // The remainder stays open, so following words can still join it on the same line.
            current = std::move(rest);
        }
        // Runs for an empty paragraph too, which keeps blank lines and gives the result at least
        // one line.
        lines.push_back(std::move(current));
    }
    return lines;
}

TextSize Font::MeasureWrapped(std::string_view text, int maxWidth) const {
    std::vector<std::string> lines = Wrap(text, maxWidth);
    TextSize size;
    for (const auto& line : lines)
        size.width = std::max(size.width, impl->Width(line));
    // The last line needs its full height, not the line skip: three lines with a skip of 20 and a
    // height of 18 give 58. Wrap returns at least one line, so the subtraction cannot wrap around.
    size.height = static_cast<int>(lines.size() - 1) * LineSkip() + Height();
    return size;
}

TextSize Font::Measure(std::string_view text) const {
    return MeasureWrapped(text, 0);
}

std::shared_ptr<const Texture> Font::Render(std::string_view text, Color32 color) {
    return RenderWrapped(text, color, 0, TextAlign::Left);
}

std::shared_ptr<const Texture> Font::RenderWrapped(std::string_view text, Color32 color, int maxWidth,
                                                   TextAlign align) {
    // Negative widths mean the same as 0, so they share one cache key.
    if (maxWidth < 0) maxWidth = 0;
    std::string key = std::to_string(impl->serial) + '|' + std::to_string(maxWidth) + '|' +
                      std::to_string(static_cast<int>(align)) + '|' +
                      std::to_string((color.r << 24) | (color.g << 16) | (color.b << 8) | color.a) + '|';
    // The text goes last, so a '|' inside it cannot be mistaken for one of the separators.
    key.append(text);
    if (auto cached = Texts().Find(key)) return cached;

    std::vector<std::string> lines = Wrap(text, maxWidth);
    std::vector<int> widths;
    int widest = 0;
    for (const auto& line : lines) {
        widths.push_back(impl->Width(line));
        widest = std::max(widest, widths.back());
    }
    auto texture = std::make_shared<Texture>();
    // Uses the whole box when one is given, so that centred and right-aligned lines have room to
    // shift. A single code point wider than the box makes the texture wider.
    int width = std::max(widest, maxWidth);
    // When no line has any width, nothing is drawn and the texture is cached as it was
    // constructed.
    if (widest > 0) {
        int height = static_cast<int>(lines.size() - 1) * LineSkip() + Height();
        texture->Reinitialize(width, height);
        std::span<Color32> out = texture->EditPixels();
        SDL_Color fg{color.r, color.g, color.b, color.a};
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // SDL_ttf refuses text of zero width. The index still counts the line, so the ones
            // below it keep their place.
            if (lines[i].empty()) continue;
            SDL_Surface* drawn = TTF_RenderUTF8_Blended(impl->font, lines[i].c_str(), fg);
            if (!drawn) {
                Log::Error(std::string("Font: cannot render text: ") + TTF_GetError());
                continue;
            }
            // Fixes the pixel layout that the shifts below depend on: alpha in the top byte, then
            // red, green and blue. The conversion makes a new surface, so the first can be freed
            // at once.
            SDL_Surface* argb = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(drawn);
            if (!argb) continue;
            // In a texture 100 wide, a line of 40 starts at 0, 30 or 60 for left, centre or right.
            int x0 = align == TextAlign::Left     ? 0
                     : align == TextAlign::Center ? (width - argb->w) / 2
                                                  : width - argb->w;
            // A drawn surface may come out wider than the measured width, which would make the
            // offset negative.
            x0 = std::max(0, x0);
            int y0 = static_cast<int>(i) * LineSkip();
            SDL_LockSurface(argb);
            // The bounds on both loops cut off whatever would fall outside the texture.
            for (int y = 0; y < argb->h && y0 + y < height; ++y) {
                // Rows are stepped by pitch in bytes, because SDL may pad them beyond four bytes a
                // pixel.
                const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                                  y * argb->pitch);
                for (int x = 0; x < argb->w && x0 + x < width; ++x) {
                    Uint32 p = row[x];
                    auto a = static_cast<std::uint8_t>(p >> 24);
                    if (a == 0) continue;
                    Color32& dst = out[static_cast<std::size_t>(y0 + y) * width + x0 + x];
                    // Lines never overlap in practice; keep the stronger coverage if they touch.
                    if (a >= dst.a)
                        dst = {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                               static_cast<std::uint8_t>(p), a};
                }
            }
            SDL_UnlockSurface(argb);
            SDL_FreeSurface(argb);
        }
    }
    Texts().Put(std::move(key), texture);
    return texture;
}

std::size_t Font::CachedTextCount() {
    return Texts().Count();
}
std::size_t Font::CachedTextBytes() {
    return Texts().Bytes();
}
// The limits cover the texts of all fonts together and apply at once, dropping the least recently
// used when needed.
void Font::SetTextCacheLimits(std::size_t maxEntries, std::size_t maxBytes) {
    Texts().SetLimits(maxEntries, maxBytes);
}

} // namespace engine
