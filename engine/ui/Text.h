#pragma once

#include "engine/ui/EnumNames.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

#include <memory>
#include <string>

namespace engine {

class Font;

// A UTF-8 label in a TrueType font, aligned in its rectangle, wrapped to its width or not, truncated
// to its height or not. `font` is a path relative to the content folder.
class Text : public Graphic, public ILayoutElement {
public:
    enum class Anchor {
        UpperLeft = 0,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };
    enum class HorizontalOverflow { Wrap = 0, Overflow = 1 };
    enum class VerticalOverflow { Truncate = 0, Overflow = 1 };

    std::string text;
    std::string font = "fonts/DejaVuSans.ttf";
    int fontSize = 14;
    Anchor alignment = Anchor::UpperLeft;
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
    VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;

    // Width of the text on one line (lines only break at "\n"), canvas units.
    float preferredWidth() const override;
    // Height of the text wrapped to the width (or unwrapped, when it overflows).
    float preferredHeight(float width) const override;

    void Draw(UiDraw& draw, Color color) override;
    static void Register(TypeBuilder<Text>& t);

private:
    std::shared_ptr<Font> FontAt(int pixelSize) const;
    mutable std::shared_ptr<Font> cached_;
    mutable std::string failed_; // a font that would not load, so it is reported once
};

TOVRA_UI_ENUM_NAMES(Text::Anchor, {"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
                    {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7},
                    {"LowerRight", 8});
TOVRA_UI_ENUM_NAMES(Text::HorizontalOverflow, {"Wrap", 0}, {"Overflow", 1});
TOVRA_UI_ENUM_NAMES(Text::VerticalOverflow, {"Truncate", 0}, {"Overflow", 1});

} // namespace engine
