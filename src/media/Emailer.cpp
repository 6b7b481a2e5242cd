#include "media/Emailer.h"

#include "engine/core/Config.h"
#include "engine/core/Log.h"

std::string Emailer::SmtpServerAdress() {
    return engine::Config::Get(MailSettings::smtpHost);
}

std::string Emailer::SenderAdress() {
    return engine::Config::Get(MailSettings::smtpFrom);
}

std::string Emailer::SenderPassword() {
    return engine::Config::Get(MailSettings::smtpPassword);
}

engine::SmtpAccount Emailer::Account(const std::string& smptServerAdress, const std::string& senderAdress,
                                     const std::string& password) {
    engine::SmtpAccount account;
    account.host = smptServerAdress;
    account.port = engine::Config::GetInt(MailSettings::smtpPort);
    const std::string security = engine::Config::Get(MailSettings::smtpSecurity);
    if (security == "smtps")
        account.security = engine::SmtpSecurity::Smtps;
    else if (security == "none")
        account.security = engine::SmtpSecurity::None;
    else
        account.security = engine::SmtpSecurity::StartTls;
    if (!password.empty()) {
        account.user = engine::Config::Get(MailSettings::smtpUser);
        if (account.user.empty()) account.user = senderAdress;
        account.password = password;
    }
    account.caFile = engine::Config::Get(MailSettings::smtpCaFile);
    account.timeoutSeconds = engine::Config::GetDouble(MailSettings::smtpTimeoutSeconds);
    return account;
}

bool Emailer::SendEmail(const std::string& smptServerAdress, const std::string& senderAdress,
                        const std::string& password, const std::string& subject, const std::string& body,
                        const std::string& filePath, const std::string& receiverAdress,
                        SendCompletedEventHandler sendCompleteEventHandler) {
    engine::MailMessage mail;
    mail.from = senderAdress;
    mail.to = receiverAdress;
    mail.subject = subject;
    mail.body = body;
    engine::Log::Info(senderAdress);
    engine::Log::Info(receiverAdress);
    engine::Log::Info(subject);
    if (!filePath.empty()) {
        mail.attachment = engine::SmtpClient::AttachmentFromFile(filePath);
        // An unreadable file stops the mail, so it never goes out without the attachment it was
        // meant to carry.
        if (!mail.attachment) {
            engine::Log::Error("The mail cannot be sent: its attachment " + filePath + " cannot be read.");
            return false;
        }
    }
    std::string error;
    auto send =
        engine::SmtpClient::Instance().Send(Account(smptServerAdress, senderAdress, password),
                                            std::move(mail), std::move(sendCompleteEventHandler), &error);
    // The error text decides whether the send started, not the returned value. `mail` and the
    // handler have been moved from by now and must not be used again.
    if (!error.empty()) {
        engine::Log::Error("The mail cannot be sent: " + error + ".");
        return false;
    }
    return true;
}
