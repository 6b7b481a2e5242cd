// Arbitrary text as the backend's answer to sign-in, update and lesson session, from a request that
// succeeded and from one that failed: nothing may crash, hang or leak; a failed request never reads
// as accepted; and a record read writes out and reads back unchanged.
#include "backend/BackendAnswer.h"
#include "userdata/BackendResults.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace Tovra::Framework::Managers;

namespace {

template <class T>
void Read(std::string_view text, int successCode) {
    for (bool failed : {false, true}) {
        T record;
        if (!ReadBackendAnswerText(text, failed, successCode, record)) continue;
        if (failed && record.s == successCode) std::abort();
        const std::string once = engine::Json::ToJson(record);
        if (engine::Json::ToJson(engine::Json::FromJson<T>(once)) != once) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (engine::Log::SetEcho(false), true);
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Read<UserLoginResult>(text, static_cast<int>(EUserLoginResult::Ok));
    Read<UserRegistrationResult>(text, static_cast<int>(EUserUpdateResult::Ok));
    Read<LessonReportResult>(text, static_cast<int>(ELessonSessionResult::Ok));
    engine::Log::ClearCapture();
    return 0;
}
