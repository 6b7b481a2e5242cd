#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Matrix4x4.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class Renderer;
class RenderTexture;

// A camera over the world-space pictures (minigames) and the canvas behind them: orthographic size
// (half the visible height in world units), clear colour, depth order. It looks along its own +z
// (a camera at z = -10 sees the sprites at z = 0). Post-render steps draw after everything else,
// the UI included (fades and flashes).
//
// Screen points are canvas pixels of the whole screen (1280x800 by default), y down, as the pointer
// reports them; z is the distance in front of the camera. Viewport points are 0..1 over the camera's
// own rectangle, y up.
class Camera : public Component {
public:
    float orthographicSize = 5;
    Color backgroundColor{0.1f, 0.1f, 0.12f, 1};
    float depth = 0;
    bool orthographic = true;
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    // The part of the screen it draws into, normalised, origin bottom-left.
    Rect rect{0, 0, 1, 1};
    // When set, the camera draws into this offscreen picture instead of the screen.
    std::shared_ptr<RenderTexture> targetTexture;

    // The enabled one tagged "MainCamera", else the first enabled one; null when there is none.
    static Camera* main();
    // Enabled cameras of the current world, by depth (ties in hierarchy order).
    static std::vector<Camera*> allCameras();

    // The size of the screen the cameras draw to (the renderer's logical size).
    static void SetScreenSize(int width, int height);
    static int ScreenWidth();
    static int ScreenHeight();

    int pixelWidth() const;
    int pixelHeight() const;
    // The camera's rectangle on its target in canvas pixels (y down).
    Rect pixelRect() const;
    float aspect() const;

    // The projection from camera space: set by code (an off-centre view), or from the settings.
    Matrix4x4 projectionMatrix() const;
    void SetProjectionMatrix(const Matrix4x4& m);
    void ResetProjectionMatrix();
    bool hasCustomProjection() const { return customProjection.has_value(); }
    // World to camera space: the inverse of the camera's placement, with z turned to look along -z.
    Matrix4x4 worldToCameraMatrix() const;

    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;

    // ---- post-render steps ----
    // Runs every frame after the world and the UI are drawn, in the order added. The owner, when
    // given, must be alive and active-and-enabled for the step to run; a dead owner drops the step.
    using PostRenderStep = std::function<void(Renderer&)>;
    static int AddPostRenderStep(PostRenderStep step, Component* owner = nullptr);
    static void RemovePostRenderStep(int id);
    static void RunPostRenderSteps(Renderer& renderer);
    // The immediate-mode quad of a post-render step: a flat colour, alpha-blended, over a pixel
    // rectangle of the current target.
    static void DrawQuad(Renderer& renderer, const Rect& pixelRect, Color color);

    // ---- the camera's target picture ----
    // What else the camera draws into its target, after its sprites (a piece of the UI that becomes
    // a picture). The owner must be alive and active-and-enabled for the step to run.
    using TargetStep = std::function<void(Renderer&)>;
    int AddTargetStep(TargetStep step, Component* owner);
    void RemoveTargetStep(int id);
    void RunTargetSteps(Renderer& renderer);
    // Draws into the target picture now, through the app's renderer (Renderer::Current), enabled or
    // not: a disabled camera draws only when asked. False without a target, a renderer or a world.
    bool Render();

    static void Register(TypeBuilder<Camera>& t);

private:
    struct OwnedTargetStep {
        int id;
        TargetStep fn;
        Ref<Component> owner;
    };
    std::optional<Matrix4x4> customProjection;
    std::vector<OwnedTargetStep> targetSteps_;
    int nextTargetStep_ = 1;
};

} // namespace engine
