#pragma once

namespace engine {

class Renderer;
class SceneObject;

// Draws every active root canvas of the current world, in sorting order, each in hierarchy order
// (later siblings on top), through the renderer: call it once a frame in the render phase, after the
// world-space pictures and before the post-render steps (fades) and Present.
class UiRenderer {
public:
    static void Draw(Renderer& renderer);
    // One element and everything under it, laid out as on its canvas, into the current target: its
    // bounds (rotation and scale included) fill a picture of that size, centred where the shapes
    // differ. The groups and masks above it do not apply: the picture is of the element itself.
    static void DrawElement(Renderer& renderer, SceneObject* element, int width, int height);
};

} // namespace engine
