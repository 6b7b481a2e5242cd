#pragma once

namespace engine {

class Renderer;

// Draws every active root canvas of the current world, in sorting order, each in hierarchy order
// (later siblings on top), through the renderer: call it once a frame in the render phase, after the
// world-space pictures and before the post-render steps (fades) and Present.
class UiRenderer {
public:
    static void Draw(Renderer& renderer);
};

} // namespace engine
