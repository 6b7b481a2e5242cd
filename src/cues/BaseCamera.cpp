/*
 * Drives a scene camera: an off-centre projection, a shake and a full-screen colour fade. The
 * routines only change numbers over time, fade and shakeIntensity. CameraUpdate, run from
 * LateUpdate, sets the projection and applies the shake, while DrawOverlay reads fade after the
 * camera has rendered. That drawing step is registered only between OnEnable and OnDisable.
 */
#include "cues/BaseCamera.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

#include <cmath>

TOVRA_REGISTER_TYPE(BaseCamera, "BaseCamera");
TOVRA_REGISTER_TYPE(BaseCamera2, "BaseCamera2");

namespace {

engine::Quaternion Slerp(engine::Quaternion a, engine::Quaternion b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // The shorter way round.
    if (d < 0) {
        // A quaternion and its negative are the same rotation, so flipping the sign changes only
        // the path.
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa, wb;
    // For nearly equal rotations the sine below nears zero and the division loses precision. Plain
    // linear weights are close enough there, and the normalisation at the end restores unit
    // length.
    if (d > 0.9995f) {
        wa = 1 - t;
        wb = t;
    } else {
        float theta = std::acos(std::min(d, 1.0f)), s = std::sin(theta);
        wa = std::sin((1 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    engine::Quaternion q{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
    float m = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return m > 0 ? engine::Quaternion{q.x / m, q.y / m, q.z / m, q.w / m} : engine::Quaternion{};
}

} // namespace

void BaseCamera::FadeOutFirstCamera(float seconds) {
    auto* world = engine::World::Current();
    if (!world) return;
    if (auto* cam = world->FindObjectOfType<BaseCamera>()) cam->FadeOut(seconds);
}

void BaseCamera::Register(engine::TypeBuilder<BaseCamera>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("fadeColor", &BaseCamera::fadeColor);
    t.Setting("fadeMaterial", &BaseCamera::fadeMaterial);
    t.Setting("FadeAtStart", &BaseCamera::FadeAtStart);
    t.Setting("viewOffset", &BaseCamera::viewOffset);
    t.Setting("shakeIntensity", &BaseCamera::shakeIntensity);
}

void BaseCamera2::Register(engine::TypeBuilder<BaseCamera2>& t) {
    t.Base<BaseCamera>();
}

engine::Camera* BaseCamera::cachedCamera() const {
    // The cache of the base fills itself on first use; reading it changes nothing a caller sees.
    return const_cast<BaseCamera*>(this)->OptimizedGameObject::cachedCamera();
}

void BaseCamera::Awake() {
    current = engine::Ref<BaseCamera>(this);
}

void BaseCamera::Start() {
    if (FadeAtStart) StartRoutine(FadeRoutine(1, 0, 0.25f));
}

void BaseCamera::OnEnable() {
    // A nonzero handle means the step is already registered; a second one would draw the overlay
    // twice.
    if (!postRender_)
        postRender_ =
            engine::Camera::AddPostRenderStep([this](engine::Renderer& r) { DrawOverlay(r); }, this);
}

void BaseCamera::OnDisable() {
    if (postRender_) engine::Camera::RemovePostRenderStep(postRender_);
    postRender_ = 0;
}

void BaseCamera::OnDestroy() {
    // The drawing step captures this, so it must be gone before the object is. A repeated call
    // does nothing, because the handle is then 0.
    OnDisable();
    // A newer camera may have taken over current in its Awake; it must not be cleared by the old
    // one going away.
    if (current.get() == this) current.Reset();
}

void BaseCamera::SetFade(float fadeValue) {
    fade = fadeValue;
}

void BaseCamera::FadeOut(float duration) {
    StartRoutine(FadeRoutine(0, 1, duration));
}

void BaseCamera::FadeIn(float duration) {
    StartRoutine(FadeRoutine(1, 0, duration));
}

void BaseCamera::FlashFade(float duration) {
    StartRoutine(FlashRoutine(duration));
}

void BaseCamera::Shake(float duration) {
    StartRoutine(ShakeRoutine(duration));
}

// Fades never cancel each other: two running at once both write `fade` until each has ended.
engine::Routine BaseCamera::FadeRoutine(float from, float to, float duration) {
    float i = 0;
    // Fading from 1 to 0 over 0.25 s, fade is 0.6 after 0.1 s. A duration of 0 or less skips the
    // loop, and with it the division, and sets the end value straight away.
    while (i < duration) {
        fade = from + (to - from) * engine::Clamp01(i / duration);
        co_await engine::NextFrame();
        i += engine::Time::deltaTime();
    }
    fade = to;
}

engine::Routine BaseCamera::FlashRoutine(float duration) {
    StartRoutine(FadeRoutine(0, 1, duration * 0.5f));
    // Waits for the covering half before the clearing half starts: a flash of 0.6 s takes 0.3 s
    // each way.
    co_await engine::Seconds(duration * 0.5f);
    StartRoutine(FadeRoutine(1, 0, duration * 0.5f));
}

engine::Routine BaseCamera::ShakeRoutine(float duration) {
    shakeIntensity = 1;
    co_await engine::Seconds(duration);
    float t = 0;
    // The shake fades out after the full-strength time, at 2 per second, so the whole effect lasts
    // about half a second longer than duration.
    while (t <= 1) {
        shakeIntensity = 1 - t;
        co_await engine::NextFrame();
        t += 2 * engine::Time::deltaTime();
    }
    shakeIntensity = 0;
}

// The margin is a share of the view: 0.1 accepts viewport positions from -0.1 to 1.1. With no
// camera at all the answer is false.
bool BaseCamera::IsOffScreen(engine::Vector3 worldPosition, float margin) const {
    engine::Camera* cam = cachedCamera();
    if (!cam) cam = engine::Camera::main();
    if (!cam) return false;
    engine::Vector3 v = cam->WorldToViewportPoint(worldPosition);
    return v.x < -margin || v.x > 1 + margin || v.y < -margin || v.y > 1 + margin;
}

// Smooths the linear fade so it starts and ends gently: 0.25 becomes about 0.156, and 0.5 stays
// 0.5.
float BaseCamera::OverlayAlpha(float f) {
    f = engine::Clamp01(f);
    return 3 * f * f - 2 * f * f * f;
}

void BaseCamera::LateUpdate() {
    CameraUpdate();
}

void BaseCamera::CameraUpdate() {
    if (engine::Camera* cam = cachedCamera()) {
        float n = cam->nearClipPlane, f = cam->farClipPlane;
        // These are half the height and width of the near plane. An x offset of 0.5 shifts the
        // frustum by w, half the view, so its edges go from -w..w to 0..2w.
        float h = n * std::tan(cam->fieldOfView * 0.5f * engine::kDeg2Rad), w = h * cam->aspect();
        float ox = viewOffset.x * 2 * w, oy = viewOffset.y * 2 * h;
        cam->SetProjectionMatrix(engine::Matrix4x4::Frustum(ox - w, ox + w, oy - h, oy + h, n, f));
    }
    float dt = engine::Time::deltaTime();
    shakeTime += dt;
    if (shakeTime > MAX_SHAKE_TIME) {
        // A random point on the unit sphere, read as Euler angles in degrees.
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f), turn(0.0f, 2 * engine::kPi);
        // An even height plus an even angle spreads the points evenly over the sphere. Each
        // component stays within -1..1, so a shake target turns at most one degree per axis.
        float z = unit(random_), a = turn(random_), r = std::sqrt(std::max(0.0f, 1 - z * z));
        newShakeRotation = engine::Quaternion::Euler({r * std::cos(a), r * std::sin(a), z});
        shakeTime = 0;
    }
    // Moves halfway to the target at 60 frames per second; the clamp stops frames longer than 1/30
    // s from overshooting.
    shakeRotation = Slerp(shakeRotation, newShakeRotation, engine::Clamp01(dt * 30));
    // At intensity 0 the turn is the identity; skipping it keeps the rotation bit for bit.
    if (shakeIntensity != 0) {
        auto& t = transform();
        // Multiplying on the right turns the camera about its own axes, on top of the rotation it
        // already has this frame.
        t.SetRotation(t.rotation() * Slerp(engine::Quaternion{}, shakeRotation, shakeIntensity));
    }
    // Runs last, so the callback sees the projection and the shaken rotation of this frame.
    if (afterLateUpdateDelegate) afterLateUpdateDelegate();
}

void BaseCamera::DrawOverlay(engine::Renderer& renderer) {
    if (!fadeMaterial) {
        // Once per camera: the scene is misconfigured, and a line every frame would drown the log.
        if (!reportedNoMaterial_) engine::Log::Error("No fade material was set in this camera");
        reportedNoMaterial_ = true;
        return;
    }
    if (fade <= 0) return;
    // The alpha comes from fade alone; the alpha of fadeColor is not used.
    engine::Color c{fadeColor.r, fadeColor.g, fadeColor.b, OverlayAlpha(fade)};
    fadeMaterial->SetColor("_Color", c);
    engine::Camera* cam = cachedCamera();
    // A camera that draws to the screen may cover only part of it, so the quad keeps to its pixel
    // rectangle; with a target texture, or no camera, it fills the whole target.
    engine::Rect area = cam && !cam->targetTexture
                            ? cam->pixelRect()
                            : engine::Rect{0, 0, static_cast<float>(renderer.TargetWidth()),
                                           static_cast<float>(renderer.TargetHeight())};
    engine::Camera::DrawQuad(renderer, area, fadeMaterial->GetColor("_Color"));
}
