#pragma once

#include "engine/core/Config.h"
#include "engine/net/SmtpClient.h"

#include <functional>
#include <string>

// The deployment's SMTP account.
namespace MailSettings {
inline constexpr engine::ConfigSetting smtpHost{"smtpHost", "TOVRA_SMTP_HOST", "",
                                                "the SMTP server; empty: no mail is sent"};
inline constexpr engine::ConfigSetting smtpPort{"smtpPort", "TOVRA_SMTP_PORT", "587",
                                                "the SMTP server's port"};
inline constexpr engine::ConfigSetting smtpSecurity{
    "smtpSecurity", "TOVRA_SMTP_SECURITY", "starttls",
    "starttls, smtps, or none (for a server on this machine only)"};
inline constexpr engine::ConfigSetting smtpFrom{"smtpFrom", "TOVRA_SMTP_FROM", "", "the sender's address"};
inline constexpr engine::ConfigSetting smtpUser{"smtpUser", "TOVRA_SMTP_USER", "",
                                                "the login; empty: the sender's address"};
inline constexpr engine::ConfigSetting smtpPassword{"smtpPassword", "TOVRA_SMTP_PASSWORD", "",
                                                    "the login's password", true};
inline constexpr engine::ConfigSetting smtpCaFile{"smtpCaFile", "TOVRA_SMTP_CA_FILE", "",
                                                  "an extra trusted certificate (PEM), for a test server"};
inline constexpr engine::ConfigSetting smtpTimeoutSeconds{"smtpTimeoutSeconds", "TOVRA_SMTP_TIMEOUT", "30",
                                                          "the longest a mail may take to send"};
inline constexpr const engine::ConfigSetting* all[] = {&smtpHost,   &smtpPort,          &smtpSecurity,
                                                       &smtpFrom,   &smtpUser,          &smtpPassword,
                                                       &smtpCaFile, &smtpTimeoutSeconds};
} // namespace MailSettings

// Sends one mail with an optional file attached through the deployment's SMTP server.
class Emailer {
public:
    // (the mail as sent, how it ended); runs on the main thread, inside the frame's network pump.
    using SendCompletedEventHandler =
        std::function<void(const engine::MailMessage&, const engine::SmtpResult&)>;

    // The mail settings of the deployment (MailSettings::smtpHost, MailSettings::smtpFrom,
    // MailSettings::smtpPassword).
    static std::string SmtpServerAdress();
    static std::string SenderAdress();
    static std::string SenderPassword();

    // True when the send was started; false (and the reason logged) when it could not be: a refused
    // address or subject, an unreadable file, no server set. The port, the TLS mode, the login name,
    // the trusted certificates and the timeout are settings too (MailSettings::all). The password only
    // logs in; it is never logged.
    static bool SendEmail(const std::string& smptServerAdress, const std::string& senderAdress,
                          const std::string& password, const std::string& subject, const std::string& body,
                          const std::string& filePath, const std::string& receiverAdress,
                          SendCompletedEventHandler sendCompleteEventHandler);

    // The account SendEmail logs in with.
    static engine::SmtpAccount Account(const std::string& smptServerAdress, const std::string& senderAdress,
                                       const std::string& password);
};
