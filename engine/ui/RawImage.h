#pragma once

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

#include <memory>

namespace engine {

// A whole texture (a camera picture, a video frame, a photo), tinted by the colour. Code sets
// `texture`; a scene can name a picture as `sprite`, whose texture is shown while `texture` is empty.
class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Sprite> sprite;
    // Normalised part of the texture to show (0,0 top-left).
    Rect uvRect{0, 0, 1, 1};

    const Texture* shownTexture() const;
    void Draw(UiDraw& draw, Color color) override;
    static void Register(TypeBuilder<RawImage>& t);
};

} // namespace engine
