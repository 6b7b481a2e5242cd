#pragma once

#include "engine/net/SmtpClient.h"

#include <functional>
#include <string>

// Sends one mail with an optional file attached through the deployment's SMTP server.
class Emailer {
public:
    // (the mail as sent, how it ended); runs on the main thread, inside the frame's network pump.
    using SendCompletedEventHandler =
        std::function<void(const engine::MailMessage&, const engine::SmtpResult&)>;

    // The mail settings of the deployment ("smtpHost", "smtpFrom", "smtpPassword").
    static std::string SmtpServerAdress();
    static std::string SenderAdress();
    static std::string SenderPassword();

    // True when the send was started; false (and the reason logged) when it could not be: a refused
    // address or subject, an unreadable file, no server set. The port, the TLS mode ("smtpPort",
    // "smtpSecurity": starttls, smtps or none), the login name ("smtpUser", else the sender's
    // address), the trusted certificates ("smtpCaFile") and the timeout ("smtpTimeoutSeconds") are
    // settings too. The password only logs in; it is never logged.
    static bool SendEmail(const std::string& smptServerAdress, const std::string& senderAdress,
                          const std::string& password, const std::string& subject, const std::string& body,
                          const std::string& filePath, const std::string& receiverAdress,
                          SendCompletedEventHandler sendCompleteEventHandler);

    // The account SendEmail logs in with.
    static engine::SmtpAccount Account(const std::string& smptServerAdress, const std::string& senderAdress,
                                       const std::string& password);
};
