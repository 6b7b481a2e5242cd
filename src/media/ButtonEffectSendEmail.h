#pragma once

#include "media/ButtonEffectSendEmailBase.h"
#include "messages/Message.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Camera;
}

// Renders the picture of the scene's "DiagnosticsCamera" into a JPEG in the app data folder, named
// after `attachmentName` and the typed address, and mails it there. The file is the outbox: it is
// deleted once the mail has gone, and the queue sends it again at the next start online otherwise.
// A scene that holds more than one picture names the camera of each button; the screen learns of
// a refused address (`refusedMessages`, to tell the learner) and of a picture in the outbox
// (`savedMessages`: it goes now, or at the next start online).
class ButtonEffectSendEmail : public ButtonEffectSendEmailBase {
public:
    static constexpr int JPEG_QUALITY = 25;

    std::string attachmentName;
    std::vector<Message> refusedMessages;
    std::vector<Message> savedMessages;

    // Found by its object's name on the first frame when the scene names none.
    engine::Ref<engine::Camera> diagnosticsCamera;
    std::string filePath;

    using ButtonEffectSendEmailBase::OnPointerUp;
    void OnPointerUp() override;

    // The camera of the object named "DiagnosticsCamera" in the loaded scenes; null when none. One
    // without a target picture gets one of its own size, since it is there only to be read back.
    static engine::Camera* FindDiagnosticsCamera();
    // The camera's picture as a JPEG, drawn now when the app has a renderer (a camera that is off
    // draws only when asked); empty when there is no camera or no picture.
    static std::vector<std::uint8_t> Snapshot(engine::Camera* camera, int quality = JPEG_QUALITY);

    static void Register(engine::TypeBuilder<ButtonEffectSendEmail>& t);

protected:
    void Start() override;

private:
    void Refuse(const std::string& why, bool tellTheScreen);
};
