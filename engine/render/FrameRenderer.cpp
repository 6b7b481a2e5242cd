/*
 * Orders and draws what the cameras see, either into a camera's own texture or onto the screen.
 * Render goes through a whole frame and uses RenderToTarget for the offscreen cameras; both hand
 * the actual drawing to DrawSprites, which draws onto whatever target the renderer has current. So
 * the target has to be begun and cleared before DrawSprites is called.
 */
#include "engine/render/FrameRenderer.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextureAsset.h"
#include "engine/render/WorldDrawable.h"

#include <algorithm>

namespace engine {

namespace {

Color32 ToColor32(Color c) {
    return Color32::FromFloats(c.r, c.g, c.b, c.a);
}

} // namespace

void FrameRenderer::DrawSprites(Renderer& renderer, World& world, const Camera& camera) {
    // Exactly one of s and d is set; the drawing loop below relies on it.
    struct Item {
        SpriteRenderer* s;
        IWorldDrawable* d;
        int order;
        float distance;
    };
    std::vector<Item> items;
    for (auto* s : world.FindObjectsOfType<SpriteRenderer>()) {
        if (!s->enabled()) continue;
        Vector3 v = camera.WorldToViewportPoint(s->transform().position());
        items.push_back({s, nullptr, s->sortingOrder, v.z});
    }
    for (auto* d : world.FindObjectsOfType<IWorldDrawable>()) {
        if (!d->ShouldDraw()) continue;
        Vector3 v = camera.WorldToViewportPoint(d->DrawPosition());
        items.push_back({nullptr, d, d->DrawSortingOrder(), v.z});
    }
    // Lower sorting orders come first, then the farther item, so nearer ones cover it: at equal
    // order, distance 12 is drawn before distance 10. Full ties keep the order in which they were
    // collected, sprites before other drawables.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        return a.distance > b.distance;
    });
    Rect r = camera.pixelRect();
    // Clips only when the camera covers less than the target; the half pixel of slack absorbs
    // float rounding in the rectangle.
    bool clip = r.x > 0.5f || r.y > 0.5f || r.width < renderer.TargetWidth() - 0.5f ||
                r.height < renderer.TargetHeight() - 0.5f;
    if (clip) renderer.PushClip({r.x, r.y, r.width, r.height});
    for (auto& i : items)
        if (i.s)
            i.s->Draw(renderer, camera);
        else
            i.d->DrawWorld(renderer, camera);
    if (clip) renderer.PopClip();
}

bool FrameRenderer::RenderToTarget(Renderer& renderer, World& world, Camera& camera) {
    // Holding its own pointer keeps the picture alive even if a target step replaces the camera's
    // texture midway.
    auto target = camera.targetTexture;
    if (!target || target->width <= 0 || target->height <= 0) return false;
    if (!renderer.BeginTarget(target->width, target->height)) return false;
    renderer.Clear(ToColor32(camera.backgroundColor));
    DrawSprites(renderer, world, camera);
    // Has to run before EndTarget, while the picture is still the current target.
    camera.RunTargetSteps(renderer);
    return renderer.EndTarget(&target->texture);
}

void FrameRenderer::Render(Renderer& renderer, World& world, const Overlay& overlay) {
    renderer.BeginFrame();
    auto cameras = Camera::allCameras();
    // The pictures are made first so that sprites and UI on the screen can show this frame's
    // version.
    for (auto* c : cameras)
        if (c->targetTexture) RenderToTarget(renderer, world, *c);

    Camera* mainCamera = Camera::main();
    // The main camera may itself draw offscreen; its colour then belongs to its picture and the
    // screen is cleared to black.
    Color bg = mainCamera && !mainCamera->targetTexture ? mainCamera->backgroundColor : Color::Black();
    renderer.Clear(ToColor32({bg.r, bg.g, bg.b, 1}));
    for (auto* c : cameras) {
        if (c->targetTexture) continue;
        // A camera over part of the screen clears its own rectangle, as the main one cleared all.
        if (c != mainCamera) {
            Rect r = c->pixelRect();
            // A further camera that covers the whole target fills nothing, so its sprites land on
            // top of those already drawn.
            if (r.width < renderer.TargetWidth() || r.height < renderer.TargetHeight())
                renderer.FillRect({r.x, r.y, r.width, r.height}, ToColor32(c->backgroundColor));
        }
        DrawSprites(renderer, world, *c);
    }
    if (overlay) overlay(renderer);
    Camera::RunPostRenderSteps(renderer);
    // A frame that shows something new may be the first of a movement: the next one is due too.
    if (renderer.FrameChanged()) world.KeepAwake();
}

} // namespace engine
