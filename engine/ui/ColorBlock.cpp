/*
 * Registers the tints, the multiplier and the fade time as settings a scene can name; the struct
 * only holds these values and does no fading itself.
 */
#include "engine/ui/ColorBlock.h"

namespace engine {

TOVRA_REGISTER_TYPE(ColorBlock, "engine.ui.ColorBlock");

void ColorBlock::Register(TypeBuilder<ColorBlock>& t) {
    t.Setting("normalColor", &ColorBlock::normalColor);
    t.Setting("highlightedColor", &ColorBlock::highlightedColor);
    t.Setting("pressedColor", &ColorBlock::pressedColor);
    t.Setting("disabledColor", &ColorBlock::disabledColor);
    t.Setting("colorMultiplier", &ColorBlock::colorMultiplier);
    t.Setting("fadeDuration", &ColorBlock::fadeDuration);
}

} // namespace engine
