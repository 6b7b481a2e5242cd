#pragma once

#include "core/MonoSingleton.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"

#include "audio/OptimizedGameObject.h"
#include <memory>

#include <random>

// The scene camera's screen-wide effects: a fade to and from a solid colour drawn over everything
// (the UI included) after the frame, a flash (out and straight back in), a small random shake, and
// a sideways or vertical shift of the view window (an off-centre projection).
class BaseCamera : public OptimizedGameObject {
public:
    engine::Color fadeColor = engine::Color::Black();
    std::shared_ptr<engine::Material> fadeMaterial;
    bool FadeAtStart = true;
    engine::Vector2 viewOffset;
    static constexpr float MAX_SHAKE_TIME = 0.05f;
    float shakeIntensity = 0;
    Quarn::Framework::Delegates::SimpleDelegate<> afterLateUpdateDelegate;

    // The most recently created camera component.
    static inline engine::Ref<BaseCamera> current;

    void SetFade(float fadeValue);
    void FadeOut(float duration);
    // The fade-out of a scene change (SceneFades): through the first camera effects of the loaded
    // scenes, if there are any.
    static void FadeOutFirstCamera(float seconds);
    void FadeIn(float duration);
    void FlashFade(float duration);
    void Shake(float duration);
    bool IsOffScreen(engine::Vector3 worldPosition, float margin) const;

    float GetFade() const { return fade; }
    // The overlay's alpha for a cover amount: smooth at both ends.
    static float OverlayAlpha(float fade);
    // The camera on this object or, searching downwards, on an active descendant.
    engine::Camera* cachedCamera() const;

    static void Register(engine::TypeBuilder<BaseCamera>& t);

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;
    // The per-frame camera update: projection, shake, callback.
    virtual void CameraUpdate();
    void DrawOverlay(engine::Renderer& renderer);

    float fade = 0;

private:
    engine::Routine FadeRoutine(float from, float to, float duration);
    engine::Routine FlashRoutine(float duration);
    engine::Routine ShakeRoutine(float duration);

    float shakeTime = 0;
    engine::Quaternion shakeRotation;
    engine::Quaternion newShakeRotation;
    std::mt19937 random_{20190611u};
    int postRender_ = 0;
    bool reportedNoMaterial_ = false;
};

// The same fades and flashes, with the camera's own projection and no shake.
class BaseCamera2 : public BaseCamera {
public:
    BaseCamera2() { FadeAtStart = true; }
    static void Register(engine::TypeBuilder<BaseCamera2>& t);

protected:
    void CameraUpdate() override {}
};
