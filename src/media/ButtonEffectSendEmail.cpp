#include "media/ButtonEffectSendEmail.h"

#include "media/Emailer.h"
#include "media/Outbox.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/TextureAsset.h"

#include <fmt/format.h>

TOVRA_REGISTER_TYPE(ButtonEffectSendEmail, "ButtonEffectSendEmail");

void ButtonEffectSendEmail::Register(engine::TypeBuilder<ButtonEffectSendEmail>& t) {
    t.Base<ButtonEffectSendEmailBase>();
    t.Setting("attachmentName", &ButtonEffectSendEmail::attachmentName);
    t.Setting("refusedMessages", &ButtonEffectSendEmail::refusedMessages);
    t.Setting("savedMessages", &ButtonEffectSendEmail::savedMessages);
    t.Setting("diagnosticsCamera", &ButtonEffectSendEmail::diagnosticsCamera);
    t.Message("OnPointerUp",
              static_cast<void (ButtonEffectSendEmail::*)()>(&ButtonEffectSendEmail::OnPointerUp));
}

engine::Camera* ButtonEffectSendEmail::FindDiagnosticsCamera() {
    auto* world = engine::World::Current();
    if (!world) return nullptr;
    engine::Camera* found = nullptr;
    for (auto* camera : world->FindObjectsOfType<engine::Camera>(true)) {
        if (camera->gameObject()->name == "DiagnosticsCamera") {
            found = camera;
            break;
        }
    }
    // A target already set is kept, so a later caller gets the one made by the first. Each side is
    // at least 1: a camera reporting 0 by 720 pixels gets a target of 1 by 720.
    if (found && !found->targetTexture) {
        int w = std::max(1, found->pixelWidth());
        int h = std::max(1, found->pixelHeight());
        found->targetTexture = std::make_shared<engine::RenderTexture>(w, h);
    }
    return found;
}

std::vector<std::uint8_t> ButtonEffectSendEmail::Snapshot(engine::Camera* camera, int quality) {
    if (!camera || !camera->targetTexture) return {};
    // On the fixed clock no frame is drawn unless a picture of the screen is taken, and a camera that
    // is off never draws on its own.
    camera->Render();
    if (camera->targetTexture->texture.Empty()) return {};
    // A copy of the same size, read back from the camera's picture as it stands.
    engine::Texture picture(camera->targetTexture->texture);
    return engine::ImageCodec::EncodeJPG(picture, quality);
}

void ButtonEffectSendEmail::Start() {
    if (!diagnosticsCamera) diagnosticsCamera = engine::Ref<engine::Camera>(FindDiagnosticsCamera());
    if (!diagnosticsCamera)
        engine::Log::Warning("ButtonEffectSendEmail \"" + gameObject()->Path() +
                             "\" found no \"DiagnosticsCamera\"");
}

void ButtonEffectSendEmail::Refuse(const std::string& why, bool tellTheScreen) {
    engine::Log::Warning("The e-mail was not sent: " + why + ".");
    SetPressable(true);
    if (tellTheScreen)
        for (const Message& m : refusedMessages)
            m.Send();
}

void ButtonEffectSendEmail::OnPointerUp() {
    const std::string address = TakeAddress();
    std::string error;
    const std::string name = Outbox::FileName(attachmentName, address, &error);
    if (name.empty()) return Refuse(error, true);
    std::vector<std::uint8_t> jpeg = Snapshot(diagnosticsCamera.get());
    if (jpeg.empty()) return Refuse("there is no picture of the \"DiagnosticsCamera\" to attach", false);

    filePath = engine::AppData::Path() + "/" + name;
    if (!engine::ImageCodec::WriteFileAtomic(filePath, jpeg))
        return Refuse("the picture cannot be written to " + filePath, false);
    engine::Log::Info(filePath);
    for (const Message& m : savedMessages)
        m.Send();

    engine::Ref<ButtonEffectSendEmailBase> self(this);
    const std::string sentPath = filePath;
    Outbox::SetSending(sentPath, true);
    bool started = Emailer::SendEmail(
        Emailer::SmtpServerAdress(), Emailer::SenderAdress(), Emailer::SenderPassword(), subject, body,
        filePath, address, [self, sentPath](const engine::MailMessage& mail, const engine::SmtpResult& e) {
            Outbox::SetSending(sentPath, false);
            // The mail has gone, also when the button went meanwhile: the queue must not send it twice.
            MailEnded(self, mail, e, [&mail] {
                const std::string name = mail.attachment ? mail.attachment->fileName : std::string();
                engine::Files::Delete(engine::AppData::Path() + "/" + name);
                engine::Log::Info("Removing last sent email " + name);
            });
        });
    if (!started) {
        // The file stays for the queue; the button can be used again.
        Outbox::SetSending(sentPath, false);
        setInteractable = true;
    }
}
