#include "media/ButtonEffectSendEmailWithPassword.h"

#include "media/Emailer.h"
#include "media/Outbox.h"
#include "userdata/UserDataManager.h"

#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/SceneObject.h"

#include <fmt/format.h>

#include <algorithm>

TOVRA_REGISTER_TYPE(ButtonEffectSendEmailWithPassword, "ButtonEffectSendEmailWithPassword");

void ButtonEffectSendEmailWithPassword::Register(engine::TypeBuilder<ButtonEffectSendEmailWithPassword>& t) {
    t.Base<ButtonEffectSendEmailBase>();
    t.Setting("panel", &ButtonEffectSendEmailWithPassword::panel);
    t.Message("OnPointerUp", static_cast<void (ButtonEffectSendEmailWithPassword::*)()>(
                                 &ButtonEffectSendEmailWithPassword::OnPointerUp));
}

namespace {
bool SameAddress(const std::string& a, const std::string& b) {
    // Upper and lower case count as equal, so "ANA" matches "ana". The sizes are compared first
    // because this form of std::equal reads as many characters from `b` as `a` has. The lambda
    // takes unsigned char since std::tolower is undefined for negative values other than EOF.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}
} // namespace

void ButtonEffectSendEmailWithPassword::OnPointerUp() {
    const std::string address = TakeAddress();
    const std::string stored = Outbox::TrimEnd(UserDataManager::GetStringForkey("Usuario.Email", ""));
    const std::string password = UserDataManager::GetStringForkey("Usuario.Contrasena", "");
    std::string refused;
    if (password.empty())
        refused = "no signed-in user has a password to send";
    else if (stored.empty() || !SameAddress(address, stored))
        refused = "the password is only sent to the e-mail address stored with the user";
    if (!refused.empty()) {
        engine::Log::Warning("The password e-mail was not sent: " + refused + ".");
        SetPressable(true);
        return;
    }

    engine::Ref<ButtonEffectSendEmailBase> self(this);
    // The stored spelling: the one the user registered.
    bool started = Emailer::SendEmail(
        Emailer::SmtpServerAdress(), Emailer::SenderAdress(), Emailer::SenderPassword(), subject,
        body + password, "", stored,
        [self](const engine::MailMessage& mail, const engine::SmtpResult& e) { MailEnded(self, mail, e); });
    if (!started) setInteractable = true;
    if (panel) engine::SendMessage(panel.get(), "CueOut", engine::Receiver::Required);
}
