#pragma once

#include "audio/OptimizedGameObject.h"
#include "cues/EInterpolationType.h"
#include "engine/core/Math.h"
#include "engine/ui/ColorBlock.h"
#include "engine/ui/PointerEvents.h"

#include <memory>

namespace engine {
class AudioClip;
class Graphic;
} // namespace engine
class AudioClipSource;

// The button effects: small components on a pressable element that answer the pointer going down
// (and up) on it. The first four act only while the object's selectable control is interactable;
// those of namespace Tovra::Framework act on every press.

// Fades a graphic to the colour block's pressed colour on the press and back on the release.
class ButtonColor : public OptimizedGameObject,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler {
public:
    engine::Ref<engine::Graphic> targetGraphic;
    engine::ColorBlock colorBlock;

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    // A hidden effect stops its fade where it is.
    void OnDisable() override;

    static void Register(engine::TypeBuilder<ButtonColor>& t);
};

// Fades a graphic to the pressed colour on the press, and follows its toggle: pressed colour while
// on, normal colour while off.
class ToggleColor : public OptimizedGameObject, public engine::IPointerDownHandler {
public:
    engine::Ref<engine::Graphic> targetGraphic;
    engine::ColorBlock colorBlock;

    void OnPointerDown(engine::PointerEventData& e) override;

    void Awake() override;
    void OnDisable() override;
    static void Register(engine::TypeBuilder<ToggleColor>& t);

private:
    void ValueChanged(bool isOn);
};

// Scales the element up while it is pressed.
class ButtonEffectScale : public OptimizedGameObject,
                          public engine::IPointerDownHandler,
                          public engine::IPointerUpHandler {
public:
    // Its own object when not set.
    engine::Ref<engine::SceneObject> targetTransform;
    float duration = 0.125f;
    engine::Vector3 from{1, 1, 1};
    engine::Vector3 to{1.125f, 1.125f, 1.125f};

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;

    void Awake() override;
    void OnDisable() override;
    static void Register(engine::TypeBuilder<ButtonEffectScale>& t);

private:
    void ScaleTo(engine::Vector3 target, float seconds);
};

// Plays a clip through the object's audio source on the press.
class ButtonSound : public OptimizedGameObject, public engine::IPointerDownHandler {
public:
    std::shared_ptr<engine::AudioClip> audioClip;
    float volume = 1;
    float pitch = 1;
    float delay = 0;

    void OnPointerDown(engine::PointerEventData& e) override;

    static void Register(engine::TypeBuilder<ButtonSound>& t);
};

namespace Tovra::Framework {

// Turns a card over: half a turn about the vertical axis, its back face (the first child) showing
// from the half of the turn on.
class ButtonEffectFlip : public OptimizedGameObject, public engine::IPointerDownHandler {
public:
    float duration = 1;
    EInterpolationType interpolationType = EInterpolationType::Linear;

    void OnPointerDown(engine::PointerEventData& e) override;

    void Start() override;
    static void Register(engine::TypeBuilder<ButtonEffectFlip>& t);

private:
    void FlipImage();
};

// Tells the hint on its own object that the element takes no more presses.
class ButtonEffectDisableRaycastTarget : public engine::Component, public engine::IPointerDownHandler {
public:
    void OnPointerDown(engine::PointerEventData& e) override;
    static void Register(engine::TypeBuilder<ButtonEffectDisableRaycastTarget>& t);
};

// Moves the element under another parent on the press, at its natural size.
class ButtonEffectSetParent : public OptimizedGameObject, public engine::IPointerDownHandler {
public:
    engine::Ref<engine::SceneObject> newParent;
    bool preserveWorldPosition = false;

    void OnPointerDown(engine::PointerEventData& e) override;
    static void Register(engine::TypeBuilder<ButtonEffectSetParent>& t);

private:
    void SetParent(engine::SceneObject* parent);
};

// Plays the next clip of a clip source on the press, throttled like every clip source.
class ButtonEffectSound : public OptimizedGameObject, public engine::IPointerDownHandler {
public:
    std::shared_ptr<AudioClipSource> audioClipSource;

    void Play();
    void OnPointerDown(engine::PointerEventData& e) override;
    static void Register(engine::TypeBuilder<ButtonEffectSound>& t);
};

} // namespace Tovra::Framework
