#pragma once

#include "audio/OptimizedGameObject.h"
#include "engine/core/Math.h"

#include <memory>

namespace engine {
class Graphic;
class Selectable;
} // namespace engine
class AudioClipSource;

// The hints: an element the user should press next pulses while it is pressable, and the pulse
// fades in or out, with a sound, as the element becomes pressable or stops being so. The element's
// pressable state is its graphic's raycast-target flag (or, for InteractableScaleHint, its
// selectable's interactable flag); the pulse strength only animates the change.

namespace TovraEngine {

class RaycastTargetHintBase : public OptimizedGameObject {
public:
    // Its own object's graphic when not set.
    engine::Ref<engine::Graphic> graphic;
    std::shared_ptr<AudioClipSource> enabledSFX;
    std::shared_ptr<AudioClipSource> disabledSFX;
    // The hint switches the raycast-target flag itself at the ends of its fades.
    bool allowRaycastTargetStateChange = true;
    // Pulse speed, radians per second.
    float speed = 5;

    void EnableRaycastTarget();
    void DisableRaycastTarget();

    // The pulse's strength now, 0 to 1.
    float amplitude() const { return _amplitude; }
    // The pulse at scaled game time t, 0 to 1.
    float Pulse(float t) const;

    void Awake() override;
    void Start() override;
    void Update() override;
    // A hidden hint stops its fade where it is.
    void OnDisable() override;
    static void Register(engine::TypeBuilder<RaycastTargetHintBase>& t);

protected:
    virtual void EffectUpdate(float /*time*/) {}
    // The amplitude from start to end, linearly, replacing the fade before; none on an inactive object.
    void InterpolateAmplitude(float start, float end, float duration);
    void SetAmplitude(float value) { _amplitude = value; }

private:
    float _amplitude = 0;
};

// Pulses the graphic's colour towards hintColor.
class RaycastTargetColorHint : public RaycastTargetHintBase {
public:
    engine::Color hintColor{1, 1, 1, 1};

    void Awake() override;
    static void Register(engine::TypeBuilder<RaycastTargetColorHint>& t);

protected:
    void EffectUpdate(float time) override;

private:
    engine::Color startColor;
};

// Pulses the target's scale up by hintScale at most.
class RaycastTargetScaleHint : public RaycastTargetHintBase {
public:
    // Its own object when not set.
    engine::Ref<engine::SceneObject> targetTransform;
    float hintScale = 0.1f;

    void Awake() override;
    static void Register(engine::TypeBuilder<RaycastTargetScaleHint>& t);

protected:
    void EffectUpdate(float time) override;

private:
    engine::Vector3 startScale{1, 1, 1};
};

} // namespace TovraEngine

// Swings a control's scale both ways around its rest scale while the control is interactable.
class InteractableScaleHint : public OptimizedGameObject {
public:
    float speed = 5;
    // Full pulse strength, a fraction of the rest scale.
    float amplitude = 0.05f;
    // Its own when not set.
    engine::Ref<engine::Selectable> selectable;
    engine::Ref<engine::SceneObject> targetTransform;
    std::shared_ptr<AudioClipSource> enabledSFX;
    std::shared_ptr<AudioClipSource> disabledSFX;

    void EnableInteractable();
    void DisableInteractable();
    float currentAmplitude() const { return _amplitude; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    static void Register(engine::TypeBuilder<InteractableScaleHint>& t);

protected:
    void EffectUpdate(float time);
    void InterpolateAmplitude(float start, float end, float duration);

private:
    float _amplitude = 0;
    engine::Vector3 startScale{1, 1, 1};
};
