#pragma once

#include "audio/EnhancedAudioClip.h"
#include "audio/OptimizedGameObject.h"
#include "engine/ui/PointerEvents.h"

#include <string>

namespace engine {
class Camera;
} // namespace engine

namespace Tovra::Framework {
class CustomInputField;
}

// Shares the picture of the scene's "DiagnosticsCamera": it is written as a JPEG to a folder of its
// own in the app data folder (never beside the outbox's files, which the queue would take for a
// stray picture) and handed to the system's share or open handler.
class ButtonEffectSShare : public OptimizedGameObject, public engine::IPointerUpHandler {
public:
    // Kept for the scenes that set them; sharing reads none of them.
    EnhancedAudioClip emailSentSFX;
    engine::Ref<Tovra::Framework::CustomInputField> emailAdress;
    std::string subject;
    std::string body;

    engine::Ref<engine::Camera> diagnosticsCamera;

    void OnPointerUp(engine::PointerEventData&) override { OnPointerUp(); }
    void OnPointerUp();

    // Where the shared picture goes: app data folder + "/share/expl.jpg".
    static std::string SharedFilePath();

    static void Register(engine::TypeBuilder<ButtonEffectSShare>& t);

protected:
    void Start() override;
};
