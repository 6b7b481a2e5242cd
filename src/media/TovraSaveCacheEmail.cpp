#include "media/TovraSaveCacheEmail.h"

#include "localization/Localization.h"
#include "media/Emailer.h"
#include "media/Outbox.h"
#include "userdata/TovraSaveCache.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

namespace Tovra::Framework::Managers {

namespace {

struct ChainStep {
    ChainStep() { Outbox::queueBusy = true; }
    ~ChainStep() { Outbox::queueBusy = false; }
    ChainStep(const ChainStep&) = delete;
    ChainStep& operator=(const ChainStep&) = delete;
};

void DropFile(const std::string& path, const std::string& why) {
    engine::Log::Warning(why + " " + path);
    engine::Files::Delete(path);
    TovraSaveCacheEmail::sendNextEmail = true;
}

} // namespace

void TovraSaveCacheEmail::SendEmail() {
    if (Outbox::queueBusy) return;
    const std::string dir = engine::AppData::Path();
    std::vector<std::string> names = engine::Files::List(dir, "*.jpg");
    std::string name;
    for (const std::string& n : names) {
        engine::Log::Info(dir + "/" + n);
        // A button's own mail of that file is out: it deletes the file itself when it has gone.
        if (name.empty() && !Outbox::IsSending(dir + "/" + n)) name = n;
    }
    if (name.empty()) return;
    engine::Log::Info("Sending email");
    const std::string path = dir + "/" + name;

    const Outbox::Kind* kind = Outbox::KindOf(name);
    if (!kind) {
        DropFile(path, "Not a picture of the outbox, deleted:");
        return;
    }
    std::string receiver = Outbox::Receiver(name, *kind);
    if (!engine::SmtpClient::AddressProblem(receiver).empty()) {
        // No mail can ever go to it; kept, it would stop every file after it for good.
        DropFile(path, "The outbox file names no valid e-mail address, deleted:");
        return;
    }
    using Quarn::Framework::Localization::Localization;
    const std::string subject = Localization::GetLocalizedString(kind->subjectKey, "MAIN_MENU");
    const std::string body = Localization::GetLocalizedString(kind->bodyKey, "MAIN_MENU");
    Outbox::queueBusy = true;
    if (!Emailer::SendEmail(Emailer::SmtpServerAdress(), Emailer::SenderAdress(), Emailer::SenderPassword(),
                            subject, body, path, receiver, &TovraSaveCacheEmail::SendComplete))
        Outbox::queueBusy = false;
}

void TovraSaveCacheEmail::SendComplete(const engine::MailMessage& sender, const engine::SmtpResult& e) {
    if (e.cancelled) {
        engine::Log::Info(fmt::format("Send canceled for mail with subject [{0}].", sender.subject));
        Outbox::queueBusy = false;
        return;
    }
    if (!e.error.empty()) {
        engine::Log::Error(fmt::format("Error {1} occurred when sending mail [{0}] ", sender.body, e.error));
        Outbox::queueBusy = false;
        return;
    }
    const std::string name = sender.attachment ? sender.attachment->fileName : std::string();
    engine::Log::Info("Sent: " + name);
    if (name.empty()) {
        Outbox::queueBusy = false;
        return;
    }
    // The chain stays busy until the file is gone.
    lastSentAttachment = engine::AppData::Path() + "/" + name;
}

engine::Routine TovraSaveCacheEmail::DeleteAttachmentWithDelay(std::string filePath, float delay) {
    ChainStep step;
    co_await engine::Seconds(delay);
    engine::Files::Delete(filePath);
    engine::Log::Info("Deleted: " + filePath);
    sendNextEmail = true;
}

void TovraSaveCacheEmail::Step(TovraSaveCache& cache) {
    if (!lastSentAttachment.empty()) {
        std::string path = std::move(lastSentAttachment);
        lastSentAttachment.clear();
        cache.StartRoutine(DeleteAttachmentWithDelay(path, 2), "DeleteAttachmentWithDelay");
    }
    if (sendNextEmail) {
        sendNextEmail = false;
        SendEmail();
    }
}

void TovraSaveCacheEmail::ResetForTests() {
    sendNextEmail = false;
    lastSentAttachment.clear();
}

} // namespace Tovra::Framework::Managers
