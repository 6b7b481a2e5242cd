#pragma once

#include <string>
#include <string_view>

// The outbox files: "<attachment name>_<receiver's address>.jpg" in the app data folder.
namespace Outbox {

struct Kind {
    const char* prefix;
    const char* subjectKey;
    const char* bodyKey;
};

// The kind a file name belongs to ("Diploma_", "Salud Financiera_"), or null.
const Kind* KindOf(std::string_view fileName);
// The text after the kind's prefix, without ".jpg".
std::string Receiver(std::string_view fileName, const Kind& kind);

// attachmentName + "_" + address + ".jpg", or empty (and why in `error`) when the address is not a
// plain e-mail address or the name could leave the folder or is too long for one.
std::string FileName(const std::string& attachmentName, const std::string& address,
                     std::string* error = nullptr);

// The address with trailing white space removed.
std::string TrimEnd(std::string_view text);

// Files whose mail a button has out right now; the queue leaves them alone.
bool IsSending(const std::string& path);
void SetSending(const std::string& path, bool sending);

// A mail of the queue is out, or its file is waiting to be deleted: a second start (the diagnostics
// panel finding the connection again) must not run a second chain beside it.
inline bool queueBusy = false;

// Back to a fresh process (tests).
void ResetForTests();

} // namespace Outbox
