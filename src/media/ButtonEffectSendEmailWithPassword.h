#pragma once

#include "audio/EnhancedAudioClip.h"
#include "audio/OptimizedGameObject.h"
#include "engine/ui/PointerEvents.h"

#include <string>

namespace engine {
struct MailMessage;
struct SmtpResult;
} // namespace engine

namespace Tovra::Framework {
class CustomInputField;
}

// Mails the signed-in user's password, `body` followed directly by it, then closes `panel` with
// "CueOut". The password only goes to the e-mail address stored with that user: a typed address
// that is not that one is refused, so the button cannot hand a password to a stranger's mailbox.
class ButtonEffectSendEmailWithPassword : public OptimizedGameObject, public engine::IPointerUpHandler {
public:
    EnhancedAudioClip emailSentSFX;
    engine::Ref<Tovra::Framework::CustomInputField> emailAdress;
    std::string subject;
    std::string body;
    engine::Ref<engine::SceneObject> panel;

    bool playSentSFX = false;
    bool setInteractable = false;

    void OnPointerUp(engine::PointerEventData&) override { OnPointerUp(); }
    void OnPointerUp();

    static void Register(engine::TypeBuilder<ButtonEffectSendEmailWithPassword>& t);

protected:
    void Update() override;

private:
    static void SendCompleteCallback(engine::Ref<ButtonEffectSendEmailWithPassword> self,
                                     const engine::MailMessage& mail, const engine::SmtpResult& e);
};
