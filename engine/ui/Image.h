#pragma once

#include "engine/render/Sprite.h"
#include "engine/ui/EnumNames.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

#include <memory>

namespace engine {

// A sprite (tinted by the colour) or, without one, a plain colour filling the rectangle. Sliced
// images keep the sprite's borders at their size and stretch the middle; filled images show a part
// of the picture (bars, progress).
class Image : public Graphic, public ILayoutElement {
public:
    enum class Type { Simple = 0, Sliced = 1, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1 };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    bool preserveAspect = false;
    bool fillCenter = true;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    // 0: from the left (or the bottom), 1: from the right (or the top).
    int fillOrigin = 0;
    // Border size on screen per border pixel of the sprite (sliced).
    float pixelsPerUnitMultiplier = 1;

    // Sizes the rectangle to the sprite's own pixel size.
    void SetNativeSize();

    float preferredWidth() const override;
    float preferredHeight(float) const override;

    void Draw(UiDraw& draw, Color color) override;
    static void Register(TypeBuilder<Image>& t);

private:
    void DrawSliced(UiDraw& draw, const Rect& local, Color color);
};

TOVRA_UI_ENUM_NAMES(Image::Type, {"Simple", 0}, {"Sliced", 1}, {"Filled", 3});
TOVRA_UI_ENUM_NAMES(Image::FillMethod, {"Horizontal", 0}, {"Vertical", 1});

} // namespace engine
