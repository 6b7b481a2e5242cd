#pragma once

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/net/HttpRequest.h"

#include <string>

namespace Tovra::Framework::Managers {

// The "s" handed to a callback when the answer holds no result record (a transport failure, an HTTP
// error status, text that is not a record): never one of the backend's codes.
inline constexpr int kNoAnswerRecord = 0;

// Reads a finished request's answer as a result record of the backend (an object with a numeric
// "s"). False when there is none; an HTTP error status that claims the success code counts as none,
// so a broken server never reads as an accepted change.
template <class T>
bool ReadBackendAnswer(const engine::HttpRequest& request, int successCode, T& record) {
    if (!request.IsDone()) return false;
    std::string error = "not an object";
    auto doc = engine::JsonValue::Parse(request.Text(), &error);
    if (!doc || !doc->IsObject()) {
        // An answer that arrived but cannot be read (a broken or hostile server) is logged, never
        // quoted: it may hold a password.
        if (!request.IsError())
            engine::Log::Warning("The answer from " + request.Url() + " is no result record (" + error +
                                 ").");
        return false;
    }
    const engine::JsonValue* s = doc->Find("s");
    if (!s || !s->IsNumber()) return false;
    T read{};
    engine::ReadContext ctx;
    if (auto* info = engine::TypeRegistry::Get<T>()) info->Read(&read, *doc, ctx);
    if (request.IsError() && read.s == successCode) return false;
    record = std::move(read);
    return true;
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
