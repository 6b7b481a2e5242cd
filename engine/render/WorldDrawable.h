#pragma once

#include "engine/core/Math.h"

namespace engine {

class Camera;
class Renderer;

// A component drawn among the world's sprites that is not a SpriteRenderer (particles): the frame
// sorts it with them by sorting order, then by distance from the camera.
struct IWorldDrawable {
    virtual ~IWorldDrawable() = default;
    virtual bool ShouldDraw() const = 0;
    virtual int DrawSortingOrder() const = 0;
    virtual Vector3 DrawPosition() const = 0;
    virtual void DrawWorld(Renderer& renderer, const Camera& camera) const = 0;
};

} // namespace engine
