#include "media/ButtonEffectSendEmailWithPassword.h"

#include "audio/UiControls.h"
#include "media/Emailer.h"
#include "media/Outbox.h"
#include "screens/KeyboardHooks.h"
#include "textentry/CustomInputField.h"
#include "userdata/UserDataManager.h"

#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/SceneObject.h"

#include <fmt/format.h>

#include <algorithm>

TOVRA_REGISTER_TYPE(ButtonEffectSendEmailWithPassword, "ButtonEffectSendEmailWithPassword");

void ButtonEffectSendEmailWithPassword::Register(engine::TypeBuilder<ButtonEffectSendEmailWithPassword>& t) {
    t.Base<OptimizedGameObject>();
    t.Setting("emailSentSFX", &ButtonEffectSendEmailWithPassword::emailSentSFX);
    t.Setting("emailAdress", &ButtonEffectSendEmailWithPassword::emailAdress);
    t.Setting("subject", &ButtonEffectSendEmailWithPassword::subject);
    t.Setting("body", &ButtonEffectSendEmailWithPassword::body);
    t.Setting("panel", &ButtonEffectSendEmailWithPassword::panel);
    t.Message("OnPointerUp", static_cast<void (ButtonEffectSendEmailWithPassword::*)()>(
                                 &ButtonEffectSendEmailWithPassword::OnPointerUp));
}

namespace {
bool SameAddress(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}
} // namespace

void ButtonEffectSendEmailWithPassword::OnPointerUp() {
    // The on-screen keyboard, through the hook it binds; the address stays in its field.
    Tovra::Framework::KeyboardHooks::Hide();
    engine::Component* graphic = AudioUi::FindGraphic(gameObject());
    AudioUi::SetRaycastTarget(graphic, false);

    const std::string address = Outbox::TrimEnd(emailAdress ? emailAdress->text() : std::string());
    const std::string stored = Outbox::TrimEnd(UserDataManager::GetStringForkey("Usuario.Email", ""));
    const std::string password = UserDataManager::GetStringForkey("Usuario.Contrasena", "");
    std::string refused;
    if (password.empty())
        refused = "no signed-in user has a password to send";
    else if (stored.empty() || !SameAddress(address, stored))
        refused = "the password is only sent to the e-mail address stored with the user";
    if (!refused.empty()) {
        engine::Log::Warning("The password e-mail was not sent: " + refused + ".");
        AudioUi::SetRaycastTarget(graphic, true);
        return;
    }

    engine::Ref<ButtonEffectSendEmailWithPassword> self(this);
    // The stored spelling: the one the user registered.
    bool started = Emailer::SendEmail(Emailer::SmtpServerAdress(), Emailer::SenderAdress(),
                                      Emailer::SenderPassword(), subject, body + password, "", stored,
                                      [self](const engine::MailMessage& mail, const engine::SmtpResult& e) {
                                          SendCompleteCallback(self, mail, e);
                                      });
    if (!started) setInteractable = true;
    if (panel) engine::SendMessage(panel.get(), "CueOut", engine::Receiver::Required);
}

void ButtonEffectSendEmailWithPassword::SendCompleteCallback(
    engine::Ref<ButtonEffectSendEmailWithPassword> self, const engine::MailMessage& mail,
    const engine::SmtpResult& e) {
    if (e.cancelled) {
        engine::Log::Info(fmt::format("Send canceled for mail with subject [{0}].", mail.subject));
    } else if (!e.error.empty()) {
        engine::Log::Error(fmt::format("Error {1} occurred when sending mail [{0}] ", mail.subject, e.error));
    } else {
        if (self) self->playSentSFX = true;
        engine::Log::Info(fmt::format("Message [{0}] sent.", mail.subject));
    }
    if (self) self->setInteractable = true;
}

void ButtonEffectSendEmailWithPassword::Update() {
    if (playSentSFX) {
        playSentSFX = false;
        StartRoutine(emailSentSFX.CueIn(cachedAudio()), "CueIn");
    }
    if (setInteractable) {
        setInteractable = false;
        AudioUi::SetRaycastTarget(AudioUi::FindGraphic(gameObject()), true);
    }
}
