#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/TextureAsset.h"

#include <memory>

namespace engine {

class Camera;
class Renderer;

// A picture in the world (the minigames): drawn at its object's transform, pixelsPerUnit texture
// pixels to a world unit, tinted by its colour, seen through every camera. Higher sortingOrder draws
// later; within one order the farther picture draws first.
class SpriteRenderer : public Component {
public:
    // A picture asset: a TextureAsset, or a Sprite (whose part of the texture and
    // pixels per unit then count).
    std::shared_ptr<Asset> sprite;
    Color color = Color::White();
    // For pictures that carry none of their own.
    float pixelsPerUnit = 100;
    // Within the picture, (0, 0) bottom-left, (1, 1) top-right: the point at the transform's position.
    Vector2 pivot{0.5f, 0.5f};
    bool flipX = false;
    bool flipY = false;
    int sortingOrder = 0;

    // Shows a picture made by code (a render target, a photo) instead of the asset.
    void SetTexture(std::shared_ptr<const Texture> texture);
    const Texture* texture() const;
    // The picture's size in world units before the transform's scale.
    Vector2 size() const;

    // Draws it as this camera sees it onto the renderer's current target.
    void Draw(Renderer& renderer, const Camera& camera) const;

    static void Register(TypeBuilder<SpriteRenderer>& t);

private:
    std::shared_ptr<const Texture> override_;
};

} // namespace engine
