#pragma once

#include "audio/OptimizedGameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerEvents.h"

#include <memory>

namespace engine {
class Graphic;
}
class AudioClipSource;

// The drop effects: small components on a drop target's object. Each acts on every drop delivered
// to that object, whatever the target there makes of it, and on the named message "OnDrop".

// Sets a graphic to a start colour and fades it to an end colour.
class DropEffectFade : public OptimizedGameObject, public engine::IDropHandler {
public:
    engine::Color startColor{1, 1, 1, 1};
    engine::Color endColor{1, 1, 1, 0};
    float duration = 0.5f;
    // Handed to the animation manager, which does not apply it.
    float delay = 0;
    engine::Ref<engine::Graphic> targetGraphic;

    void OnDrop(engine::PointerEventData& e) override;
    void OnDrop(engine::PointerEventData* e);

    static void Register(engine::TypeBuilder<DropEffectFade>& t);
};

// Moves an object under another, keeping where it is on screen.
class DropEffectSetParent : public OptimizedGameObject, public engine::IDropHandler {
public:
    // Its own object when not set.
    engine::Ref<engine::SceneObject> targetTransform;
    engine::Ref<engine::SceneObject> newParent;

    void OnDrop(engine::PointerEventData& e) override;
    void OnDrop(engine::PointerEventData* e);

    void Awake() override;
    static void Register(engine::TypeBuilder<DropEffectSetParent>& t);
};

// Plays the next clip of a clip source, throttled like every clip source.
class DropEffectSound : public OptimizedGameObject, public engine::IDropHandler {
public:
    std::shared_ptr<AudioClipSource> audioClipSource;

    void Play();
    void OnDrop(engine::PointerEventData& e) override;
    void OnDrop(engine::PointerEventData* e);

    static void Register(engine::TypeBuilder<DropEffectSound>& t);
};
