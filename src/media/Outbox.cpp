/*
 * Builds and takes apart outbox file names, and keeps the set of paths whose mails are out.
 * FileName checks both parts before joining them; KindOf and Receiver recover the kind and the
 * address, so the name alone carries them across a restart. The set lives in memory only, so after
 * a restart no file counts as being sent.
 */
#include "media/Outbox.h"

#include "engine/net/SmtpClient.h"

#include <set>

namespace Outbox {

namespace {
const Kind kKinds[] = {
    {"Diploma_", "DIPLOMA_EMAIL_SUBJECT", "DIPLOMA_EMAIL_BODY"},
    {"Salud Financiera_", "SALUD_FINANCIERA_EMAIL_SUBJECT", "SALUD_FINANCIERA_EMAIL_BODY"},
};

std::set<std::string>& Sending() {
    static std::set<std::string> s;
    return s;
}
} // namespace

const Kind* KindOf(std::string_view fileName) {
    // The prefix may stand anywhere in the name, not just at its start, and the first match in
    // table order wins.
    for (const Kind& k : kKinds)
        if (fileName.find(k.prefix) != std::string_view::npos) return &k;
    return nullptr;
}

std::string Receiver(std::string_view fileName, const Kind& kind) {
    std::string_view prefix = kind.prefix;
    std::size_t at = fileName.find(prefix);
    // "Diploma_" has 8 characters, so "Diploma_someone.jpg" is cut at 0 + 8 and leaves "someone"
    // once the ending is off. A name without the prefix is kept whole, and ".JPG" in capitals is
    // not removed.
    std::string_view rest = at == std::string_view::npos ? fileName : fileName.substr(at + prefix.size());
    if (rest.size() >= 4 && rest.substr(rest.size() - 4) == ".jpg") rest.remove_suffix(4);
    return std::string(rest);
}

std::string TrimEnd(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n' || text.back() == '\v' || text.back() == '\f'))
        text.remove_suffix(1);
    return std::string(text);
}

std::string FileName(const std::string& attachmentName, const std::string& address, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::string();
    };
    // A slash can be legal in an address but would turn the file name into a path.
    if (address.find_first_of("/\\") != std::string::npos)
        return fail("The e-mail address contains a path separator");
    if (std::string problem = engine::SmtpClient::AddressProblem(address); !problem.empty())
        return fail(problem);
    if (attachmentName.empty() || attachmentName.find_first_of("/\\") != std::string::npos ||
        attachmentName.find("..") != std::string::npos)
        return fail("The attachment name is not a plain file name");
    for (unsigned char c : attachmentName)
        if (c < 0x20 || c == 0x7f) return fail("The attachment name is not a plain file name");
    std::string name = attachmentName + "_" + address + ".jpg";
    // 255 is the usual limit for one name on common file systems, counted here in bytes. "Diploma"
    // with a 20-byte address takes 7 + 1 + 20 + 4 = 32.
    if (name.size() > 255) return fail("The file name would be too long");
    return name;
}

void ResetForTests() {
    Sending().clear();
    queueBusy = false;
}

bool IsSending(const std::string& path) {
    return Sending().count(path) > 0;
}

void SetSending(const std::string& path, bool sending) {
    if (sending)
        Sending().insert(path);
    else
        Sending().erase(path);
}

} // namespace Outbox
