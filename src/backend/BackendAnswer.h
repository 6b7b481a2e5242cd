#pragma once

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/net/HttpRequest.h"

#include <string>
#include <string_view>

namespace Tovra::Framework::Managers {

// The "s" handed to a callback when the answer holds no result record (a transport failure, an HTTP
// error status, text that is not a record): never one of the backend's codes.
inline constexpr int kNoAnswerRecord = 0;

// Reads an answer's text as a result record of the backend (an object with a numeric "s"). False,
// with why when the text is no JSON object, when there is none; the answer of a failed request (an
// HTTP error status, a redirect) that claims the success code counts as none, so a broken server
// never reads as an accepted change.
template <class T>
bool ReadBackendAnswerText(std::string_view text, bool failed, int successCode, T& record,
                           std::string* why = nullptr) {
    std::string error = "not an object";
    auto doc = engine::JsonValue::Parse(text, &error);
    if (!doc || !doc->IsObject()) {
        if (why) *why = error;
        return false;
    }
    const engine::JsonValue* s = doc->Find("s");
    if (!s || !s->IsNumber()) return false;
    T read{};
    engine::ReadContext ctx;
    if (auto* info = engine::TypeRegistry::Get<T>()) info->Read(&read, *doc, ctx);
    if (failed && read.s == successCode) return false;
    record = std::move(read);
    return true;
}

// The same for a finished request.
template <class T>
bool ReadBackendAnswer(const engine::HttpRequest& request, int successCode, T& record) {
    if (!request.IsDone()) return false;
    std::string why;
    if (ReadBackendAnswerText(request.Text(), request.IsError(), successCode, record, &why)) return true;
    // An answer that arrived but cannot be read (a broken or hostile server) is logged, never
    // quoted: it may hold a password.
    if (!why.empty() && !request.IsError())
        engine::Log::Warning("The answer from " + request.Url() + " is no result record (" + why + ").");
    return false;
}

// What a callback receives when there is no record: the code above and why, never the answer text
// (a sign-in answer holds the password).
template <class T>
T NoAnswerRecord(const engine::HttpRequest& request) {
    T record{};
    record.s = kNoAnswerRecord;
    record.m = request.IsError() ? request.Error() : std::string("The answer is not a result record.");
    return record;
}

} // namespace Tovra::Framework::Managers
