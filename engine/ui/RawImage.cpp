/*
 * Draws a texture, or the part of it chosen by uvRect, over the whole of the element's rectangle
 * without keeping its proportions.
 */
#include "engine/ui/RawImage.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Layout.h"

namespace engine {

TOVRA_REGISTER_TYPE(RawImage, "engine.ui.RawImage");

void RawImage::Register(TypeBuilder<RawImage>& t) {
    t.Base<Graphic>();
    t.Setting("sprite", &RawImage::sprite);
    t.Setting("uvRect", &RawImage::uvRect);
}

const Texture* RawImage::shownTexture() const {
    // A texture set from code wins over the sprite's.
    if (texture) return texture.get();
    return sprite && sprite->texture ? sprite->texture.get() : nullptr;
}

void RawImage::Draw(UiDraw& draw, Color c) {
    const Texture* tex = shownTexture();
    Rect local = UiLayout::LocalRect(gameObject());
    if (!tex || tex->Empty()) {
        draw.Fill(gameObject(), local, c); // no picture yet: a plain quad of the colour
        return;
    }
    float w = static_cast<float>(tex->Width()), h = static_cast<float>(tex->Height());
    // Normalised to texture pixels: uvRect {0.5, 0, 0.5, 1} of a 640x480 texture gives {320, 0,
    // 320, 480}.
    Rect src{uvRect.x * w, uvRect.y * h, uvRect.width * w, uvRect.height * h};
    draw.Picture(gameObject(), *tex, local, src, c);
}

} // namespace engine
