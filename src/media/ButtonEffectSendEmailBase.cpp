#include "media/ButtonEffectSendEmailBase.h"

#include "media/Outbox.h"
#include "screens/KeyboardHooks.h"
#include "textentry/CustomInputField.h"

#include "engine/core/Log.h"
#include "engine/net/SmtpClient.h"
#include "engine/ui/Graphic.h"

#include <fmt/format.h>

TOVRA_REGISTER_TYPE(ButtonEffectSendEmailBase, "ButtonEffectSendEmailBase");

void ButtonEffectSendEmailBase::Register(engine::TypeBuilder<ButtonEffectSendEmailBase>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("emailSentSFX", &ButtonEffectSendEmailBase::emailSentSFX);
    t.Setting("emailAdress", &ButtonEffectSendEmailBase::emailAdress);
    t.Setting("subject", &ButtonEffectSendEmailBase::subject);
    t.Setting("body", &ButtonEffectSendEmailBase::body);
}

std::string ButtonEffectSendEmailBase::TakeAddress() {
    Tovra::Framework::KeyboardHooks::Hide();
    SetPressable(false);
    return Outbox::TrimEnd(emailAdress ? emailAdress->text() : std::string());
}

void ButtonEffectSendEmailBase::SetPressable(bool pressable) {
    if (auto* graphic = GetComponent<engine::Graphic>()) graphic->raycastTarget = pressable;
}

void ButtonEffectSendEmailBase::MailEnded(const engine::Ref<ButtonEffectSendEmailBase>& self,
                                          const engine::MailMessage& mail, const engine::SmtpResult& e,
                                          const std::function<void()>& whenSent) {
    if (e.cancelled) {
        engine::Log::Info(fmt::format("Send canceled for mail with subject [{0}].", mail.subject));
    } else if (!e.error.empty()) {
        engine::Log::Error(fmt::format("Error {1} occurred when sending mail [{0}] ", mail.subject, e.error));
    } else {
        if (self) self->playSentSFX = true;
        engine::Log::Info(fmt::format("Message [{0}] sent.", mail.subject));
        if (whenSent) whenSent();
    }
    if (self) self->setInteractable = true;
}

void ButtonEffectSendEmailBase::Update() {
    if (playSentSFX) {
        playSentSFX = false;
        StartRoutine(emailSentSFX.CueIn(cachedAudio()), "CueIn");
    }
    if (setInteractable) {
        setInteractable = false;
        SetPressable(true);
    }
}
