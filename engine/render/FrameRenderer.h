#pragma once

#include <functional>

namespace engine {

class Camera;
class Renderer;
class World;

// Draws one frame of the world: cameras with a target texture first (each into its picture), then
// the screen, cleared with the main camera's background colour, with every screen camera's sprites
// in camera depth order; then the overlay (the UI); then the post-render steps (fades, flashes).
// The frame is recorded, not yet drawn: the caller flushes or presents it. A frame that differs from
// the one before keeps the world awake.
class FrameRenderer {
public:
    using Overlay = std::function<void(Renderer&)>;
    static void Render(Renderer& renderer, World& world, const Overlay& overlay = {});
    // The sprites one camera sees, onto the renderer's current target (no clearing).
    static void DrawSprites(Renderer& renderer, World& world, const Camera& camera);
    // Renders one camera into its target texture now (a picture taken by code); false without one.
    static bool RenderToTarget(Renderer& renderer, World& world, Camera& camera);
};

} // namespace engine
