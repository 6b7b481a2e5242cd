/*
 * Measures and draws a string with a font loaded on demand. Layout asks for preferred sizes at
 * fontSize, while Draw renders at fontSize times the canvas scale and divides the picture's size
 * back into canvas units. Both get their font from FontAt and treat null as no text: size 0 and
 * nothing drawn.
 */
#include "engine/ui/Text.h"

#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Font.h"

#include <cmath>

namespace engine {

TOVRA_REGISTER_TYPE(Text, "engine.ui.Text");

void Text::Register(TypeBuilder<Text>& t) {
    t.Base<Graphic>();
    t.Setting("text", &Text::text);
    t.Setting("font", &Text::font);
    t.Setting("fontSize", &Text::fontSize);
    t.Setting("alignment", &Text::alignment);
    t.Setting("horizontalOverflow", &Text::horizontalOverflow);
    t.Setting("verticalOverflow", &Text::verticalOverflow);
}

std::shared_ptr<Font> Text::FontAt(int pixelSize) const {
    if (pixelSize < 1) pixelSize = 1;
    std::string path = font.empty() ? std::string("fonts/DejaVuSans.ttf") : font;
    if (path.find("..") != std::string::npos) return nullptr; // content paths only
    std::string full = Content::PathOf(path);
    // Only one font is kept, so asking for another size or path replaces it.
    if (cached_ && cached_->PointSize() == pixelSize && cached_->Path() == full) return cached_;
    // A path that failed is not loaded again until another path has failed in its place.
    if (failed_ == full) return nullptr;
    cached_ = Font::Load(full, pixelSize);
    if (!cached_) failed_ = full;
    return cached_;
}

float Text::preferredWidth() const {
    auto f = FontAt(fontSize);
    return f ? static_cast<float>(f->Measure(text).width) : 0;
}

float Text::preferredHeight(float width) const {
    auto f = FontAt(fontSize);
    if (!f) return 0;
    if (horizontalOverflow == HorizontalOverflow::Wrap)
        return static_cast<float>(f->MeasureWrapped(text, static_cast<int>(std::floor(width))).height);
    return static_cast<float>(f->Measure(text).height);
}

void Text::Draw(UiDraw& draw, Color c) {
    if (text.empty() || c.a <= 0) return;
    float s = draw.canvasScale();
    // Rendered at its size on screen: fontSize 20 at scale 1.5 loads 30 pixels.
    auto f = FontAt(static_cast<int>(std::lround(fontSize * s)));
    if (!f) return;
    Rect local = UiLayout::LocalRect(gameObject());
    // The alignment counts row by row, three to a row: 5 is column 2, row 1, so right and middle.
    int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    TextAlign align = column == 0 ? TextAlign::Left : column == 1 ? TextAlign::Center : TextAlign::Right;
    int wrapWidth =
        horizontalOverflow == HorizontalOverflow::Wrap ? static_cast<int>(std::floor(local.width * s)) : 0;
    // Zero also stands for no wrapping below, so a rectangle too narrow to wrap in must stop here.
    if (horizontalOverflow == HorizontalOverflow::Wrap && wrapWidth <= 0) return;

    std::string shown = text;
    if (verticalOverflow == VerticalOverflow::Truncate) {
        // Only whole lines that fit in the rectangle are drawn.
        auto lines = f->Wrap(text, wrapWidth);
        float room = local.height * s;
        // The first line needs the full Height, each further one a LineSkip: room 50, Height 20
        // and LineSkip 15 fit 1 + 2 = 3 lines.
        int fit =
            room < f->Height() ? 0 : 1 + static_cast<int>((room - f->Height()) / std::max(1, f->LineSkip()));
        if (fit <= 0) return;
        if (static_cast<int>(lines.size()) > fit) {
            shown.clear();
            // Joined with line breaks so the kept lines break in the same places when rendered.
            for (int i = 0; i < fit; ++i)
                shown += (i ? "\n" : "") + lines[static_cast<std::size_t>(i)];
        }
    }
    // Rendered in white, leaving the colour to Picture.
    auto tex = f->RenderWrapped(shown, Color32::White(), wrapWidth, align);
    if (!tex || tex->Empty()) return;
    // Back to canvas units: 300 pixels at scale 1.5 are 200.
    float tw = tex->Width() / s, th = tex->Height() / s;
    float x = column == 0 ? local.x : column == 1 ? local.x + (local.width - tw) / 2 : local.xMax() - tw;
    float y = row == 0 ? local.y : row == 1 ? local.y + (local.height - th) / 2 : local.yMax() - th;
    // Whole logical pixels keep glyphs crisp.
    x = std::round(x * s) / s;
    y = std::round(y * s) / s;
    draw.Picture(gameObject(), *tex, {x, y, tw, th}, std::nullopt, c);
}

} // namespace engine
