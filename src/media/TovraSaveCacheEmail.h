#pragma once

#include "engine/core/Routine.h"

#include <string>

namespace engine {
struct MailMessage;
struct SmtpResult;
} // namespace engine

namespace Tovra::Framework::Managers {

class TovraSaveCache;

// The e-mail outbox of TovraSaveCache (its SendEmail and per-frame step, as the app's wiring connects
// them): the pictures waiting in the app data folder are mailed one after the other, and each file is
// deleted only once its mail has gone.
class TovraSaveCacheEmail {
public:
    static inline bool sendNextEmail = false;
    static inline std::string lastSentAttachment;

    static void SendEmail();
    static void SendComplete(const engine::MailMessage& sender, const engine::SmtpResult& e);
    // Deletes the file of the mail that went, then sends the next; run from the cache's Update.
    static void Step(TovraSaveCache& cache);

    // Back to a fresh process (tests).
    static void ResetForTests();

private:
    static engine::Routine DeleteAttachmentWithDelay(std::string filePath, float delay);
};

} // namespace Tovra::Framework::Managers
