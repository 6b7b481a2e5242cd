#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>

namespace engine {

// A picture for UI images: a texture, the part of it to show and, for sliced drawing, the borders
// that keep their size while the middle stretches. Pictures (".png", ".jpg") load as sprites of the
// whole texture; a JSON asset {"type": "engine.render.Sprite", "settings": {"image": "images/x.png",
// "border": [l, b, r, t]}} adds a rectangle or borders.
class Sprite : public Asset {
public:
    std::string image; // content-relative picture path (JSON sprites)
    // Part of the texture in its pixels, top-left origin; empty means the whole texture.
    Rect rect;
    // Left, bottom, right, top, in texture pixels.
    Vector2 borderLeftBottom;
    Vector2 borderRightTop;
    float pixelsPerUnit = 100;

    std::shared_ptr<Texture> texture;

    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture);
    // The shown part, resolved against the texture size.
    Rect TextureRect() const;
    bool HasBorder() const;

    static void Register(TypeBuilder<Sprite>& t);

private:
    void Loaded();
};

} // namespace engine
