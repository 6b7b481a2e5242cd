/*
 * Turns a camera's settings into matrices and point conversions, picks the cameras to draw with,
 * and runs the extra drawing steps. The conversions build on pixelRect, projectionMatrix and
 * worldToCameraMatrix, which are worked out afresh on every call, so a changed setting or a moved
 * transform counts at once. World points go through viewport space to reach the screen, and the
 * way back takes the same stops in reverse. The screen size and the post-render steps are shared
 * by all cameras through function statics, while target steps belong to a single camera.
 */
#include "engine/render/Camera.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/FrameRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureAsset.h"

#include <algorithm>

namespace engine {

TOVRA_REGISTER_TYPE(Camera, "engine.render.Camera");

namespace {

struct Screen {
    int width = 1280;
    int height = 800;
};
Screen& TheScreen() {
    static Screen s;
    return s;
}

struct Step {
    int id;
    Camera::PostRenderStep fn;
    Ref<Component> owner;
    // Remembers that an owner was given, because a Ref whose component has died tests the same as
    // one that was never set. Without it a dead owner's step would look ownerless and go on
    // running.
    bool owned;
};
struct Steps {
    std::vector<Step> list;
    int next = 1;
};
Steps& TheSteps() {
    static Steps s;
    return s;
}

} // namespace

void Camera::Register(TypeBuilder<Camera>& t) {
    t.Base<Component>();
    t.Setting("orthographicSize", &Camera::orthographicSize);
    t.Setting("backgroundColor", &Camera::backgroundColor);
    t.Setting("depth", &Camera::depth);
    t.Setting("orthographic", &Camera::orthographic);
    t.Setting("fieldOfView", &Camera::fieldOfView);
    t.Setting("nearClipPlane", &Camera::nearClipPlane);
    t.Setting("farClipPlane", &Camera::farClipPlane);
    t.Setting("rect", &Camera::rect);
}

Camera* Camera::main() {
    auto* w = World::Current();
    if (!w) return nullptr;
    // The main camera is the enabled one tagged "MainCamera"; else the first enabled one.
    Camera* first = nullptr;
    // The target texture is not looked at here, so the result may be a camera that draws
    // offscreen; FrameRenderer::Render checks for that itself.
    for (auto* c : w->FindObjectsOfType<Camera>()) {
        if (!c->enabled()) continue;
        if (c->gameObject()->tag == "MainCamera") return c;
        if (!first) first = c;
    }
    return first;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    auto* w = World::Current();
    if (!w) return out;
    for (auto* c : w->FindObjectsOfType<Camera>())
        if (c->enabled()) out.push_back(c);
    // The sort must be stable, or cameras of equal depth could swap places and draw over each
    // other in a different order.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

void Camera::SetScreenSize(int width, int height) {
    TheScreen() = {std::max(1, width), std::max(1, height)};
}
int Camera::ScreenWidth() {
    return TheScreen().width;
}
int Camera::ScreenHeight() {
    return TheScreen().height;
}

Rect Camera::pixelRect() const {
    float W = targetTexture ? static_cast<float>(targetTexture->width) : static_cast<float>(ScreenWidth());
    float H = targetTexture ? static_cast<float>(targetTexture->height) : static_cast<float>(ScreenHeight());
    // The edges are clamped, not the size, so a rectangle hanging over the border loses the part
    // outside: x = -0.5 with width 1 gives edges 0 and 0.5, half the target's width. For the flip
    // below, rect {0.5, 0, 0.5, 0.25} on 1280x800 becomes {640, 600, 640, 200}.
    float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
    float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
    // The rectangle's origin is bottom-left; canvas pixels run from the top.
    return {x0 * W, (1 - y1) * H, std::max(0.0f, x1 - x0) * W, std::max(0.0f, y1 - y0) * H};
}

int Camera::pixelWidth() const {
    return static_cast<int>(std::lround(pixelRect().width));
}
int Camera::pixelHeight() const {
    return static_cast<int>(std::lround(pixelRect().height));
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // A rectangle of no height gives 1 instead of a division by zero.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::projectionMatrix() const {
    if (customProjection) return *customProjection;
    float n = nearClipPlane, f = farClipPlane;
    // Keeps the depth range from being empty or reversed, which would make the matrix divide by
    // zero or flip depth.
    if (f <= n) f = n + 1;
    if (orthographic) {
        // The size is half the height, and the width follows from the aspect: size 5 on 1280x800
        // (aspect 1.6) shows 16 by 10 units.
        float h = orthographicSize, w = h * aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, n, f);
    }
    return Matrix4x4::Perspective(fieldOfView, aspect(), n, f);
}

void Camera::SetProjectionMatrix(const Matrix4x4& m) {
    customProjection = m;
}
void Camera::ResetProjectionMatrix() {
    customProjection.reset();
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform& t = transform();
    // The scale is fixed at 1, so scaling the camera's object does not zoom the view. With an
    // unrotated camera at z = -10, a point at z = 0 is at +10 after the inverse and at -10 after
    // the flip, which is why the callers negate view.z to get a distance.
    Matrix4x4 place = Matrix4x4::TRS(t.position(), t.rotation(), {1, 1, 1});
    return Matrix4x4::Scale({1, 1, -1}) * place.Inverse();
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    Vector4 clip = projectionMatrix() * Vector4{view.x, view.y, view.z, 1};
    float w = clip.w == 0 ? 1e-6f : clip.w;
    return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, -view.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + (1 - v.y) * r.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    Rect r = pixelRect();
    // An empty rectangle divides by 1 instead of 0, so the result stays finite.
    float w = r.width > 0 ? r.width : 1, h = r.height > 0 ? r.height : 1;
    return {(s.x - r.x) / w, 1 - (s.y - r.y) / h, s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    // Back through the projection at the asked distance: find the camera-space point on the ray
    // through the viewport point whose depth is v.z.
    Matrix4x4 invProj = projectionMatrix().Inverse();
    float ndcX = v.x * 2 - 1, ndcY = v.y * 2 - 1;
    Vector3 nearP = invProj.MultiplyPoint({ndcX, ndcY, -1});
    Vector3 farP = invProj.MultiplyPoint({ndcX, ndcY, 1});
    Vector3 dir = farP - nearP;
    // Solves nearP.z + t * dir.z = -v.z, as camera space looks along -z. Since t is not clamped,
    // depths outside the clip planes work too, and using the inverse projection makes one path
    // serve orthographic, perspective and custom matrices. A ray with no depth stays at its near
    // point.
    float t = dir.z != 0 ? (-v.z - nearP.z) / dir.z : 0;
    Vector3 view = nearP + dir * t;
    return worldToCameraMatrix().Inverse().MultiplyPoint3x4(view);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

int Camera::AddPostRenderStep(PostRenderStep step, Component* owner) {
    auto& s = TheSteps();
    // Ids only count up and are not handed out again on removal, so a stale id cannot remove
    // somebody else's step.
    int id = s.next++;
    s.list.push_back({id, std::move(step), Ref<Component>(owner), owner != nullptr});
    return id;
}

void Camera::RemovePostRenderStep(int id) {
    auto& l = TheSteps().list;
    std::erase_if(l, [id](const Step& s) { return s.id == id; });
}

void Camera::RunPostRenderSteps(Renderer& renderer) {
    auto& s = TheSteps();
    std::erase_if(s.list, [](const Step& st) { return st.owned && !st.owner; });
    // A step may add or remove steps: run over a copy of the ids.
    std::vector<int> ids;
    for (auto& st : s.list)
        ids.push_back(st.id);
    for (int id : ids) {
        // Each id is looked up again because an earlier step may have removed this one or made the
        // vector reallocate. Steps added during the run have no id in the copy and wait for the
        // next run.
        auto it = std::find_if(s.list.begin(), s.list.end(), [id](const Step& st) { return st.id == id; });
        if (it == s.list.end()) continue;
        // A step whose owner is merely disabled is skipped but stays in the list, so it resumes
        // when the owner is enabled again.
        if (it->owned && (!it->owner || !it->owner->isActiveAndEnabled())) continue;
        // Calls a copy, since a step that removes itself would otherwise destroy the function
        // while it runs.
        auto fn = it->fn;
        try {
            fn(renderer);
        } catch (const std::exception& e) {
            Log::Error(std::string("A post-render step failed: ") + e.what());
        }
    }
}

// Unlike a post-render step, a target step cannot go without an owner: there is no flag for that
// case, so one added with null is dropped at the next run.
int Camera::AddTargetStep(TargetStep step, Component* owner) {
    int id = nextTargetStep_++;
    targetSteps_.push_back({id, std::move(step), Ref<Component>(owner)});
    return id;
}

void Camera::RemoveTargetStep(int id) {
    std::erase_if(targetSteps_, [id](const OwnedTargetStep& s) { return s.id == id; });
}

void Camera::RunTargetSteps(Renderer& renderer) {
    std::erase_if(targetSteps_, [](const OwnedTargetStep& s) { return !s.owner; });
    // A step may add or remove steps: run copies.
    auto steps = targetSteps_;
    for (auto& s : steps) {
        if (!s.owner || !s.owner->isActiveAndEnabled()) continue;
        try {
            s.fn(renderer);
        } catch (const std::exception& e) {
            Log::Error(std::string("A camera's target step failed: ") + e.what());
        }
    }
}

bool Camera::Render() {
    Renderer* renderer = Renderer::Current();
    World* world = World::Current();
    if (!renderer || !world || !targetTexture) return false;
    return FrameRenderer::RenderToTarget(*renderer, *world, *this);
}

void Camera::DrawQuad(Renderer& renderer, const Rect& r, Color c) {
    renderer.FillRect({r.x, r.y, r.width, r.height}, Color32::FromFloats(c.r, c.g, c.b, c.a));
}

} // namespace engine
