#pragma once

#include "audio/EnhancedAudioClip.h"
#include "audio/OptimizedGameObject.h"
#include "engine/ui/PointerEvents.h"
#include "messages/Message.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Camera;
struct MailMessage;
struct SmtpResult;
} // namespace engine

namespace Tovra::Framework {
class CustomInputField;
}

// Renders the picture of the scene's "DiagnosticsCamera" into a JPEG in the app data folder, named
// after `attachmentName` and the typed address, and mails it there. The file is the outbox: it is
// deleted once the mail has gone, and the queue sends it again at the next start online otherwise.
// A scene that holds more than one picture names the camera of each button; the screen learns of
// a refused address (`refusedMessages`, to tell the learner) and of a picture in the outbox
// (`savedMessages`: it goes now, or at the next start online).
class ButtonEffectSendEmail : public OptimizedGameObject, public engine::IPointerUpHandler {
public:
    static constexpr int JPEG_QUALITY = 25;

    EnhancedAudioClip emailSentSFX;
    engine::Ref<Tovra::Framework::CustomInputField> emailAdress;
    std::string subject;
    std::string body;
    std::string attachmentName;
    std::vector<Message> refusedMessages;
    std::vector<Message> savedMessages;

    // Found by its object's name on the first frame when the scene names none.
    engine::Ref<engine::Camera> diagnosticsCamera;
    std::string filePath;
    bool playSentSFX = false;
    bool setInteractable = false;

    void OnPointerUp(engine::PointerEventData&) override { OnPointerUp(); }
    void OnPointerUp();

    // The camera of the object named "DiagnosticsCamera" in the loaded scenes; null when none. One
    // without a target picture gets one of its own size, since it is there only to be read back.
    static engine::Camera* FindDiagnosticsCamera();
    // The camera's picture as a JPEG, drawn now when the app has a renderer (a camera that is off
    // draws only when asked); empty when there is no camera or no picture.
    static std::vector<std::uint8_t> Snapshot(engine::Camera* camera, int quality = JPEG_QUALITY);

    static void Register(engine::TypeBuilder<ButtonEffectSendEmail>& t);

protected:
    void Start() override;
    void Update() override;

private:
    static void SendCompleteCallback(engine::Ref<ButtonEffectSendEmail> self, const engine::MailMessage& mail,
                                     const engine::SmtpResult& e);
    void Refuse(const std::string& why, bool tellTheScreen);
};
