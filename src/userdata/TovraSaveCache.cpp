/*
 * Keeps each user record as JSON text in the app data folder. Saving and loading both check the
 * identity code before PathFor turns it into a path, so a code with a slash or a dot never names a
 * file. A save hands its text to a background writer; a load parses the text and reports the
 * outcome in the result's s and m instead of throwing it away. Synchronisation, mail and the
 * per-frame outbox step leave through the functions in hooks().
 */
#include "userdata/TovraSaveCache.h"

#include "userdata/PersonalData.h"
#include "userdata/Utf16.h"

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

namespace Tovra::Framework::Managers {

TOVRA_REGISTER_TYPE(TovraSaveCache, "Tovra.Framework.Managers.TovraSaveCache");

namespace {
// Keeps "userDataCache_" + code + ".db" well inside the file systems' 255-byte name limit.
constexpr std::size_t kMaxIdCodeLength = 200;
} // namespace

void TovraSaveCache::Register(engine::TypeBuilder<TovraSaveCache>& t) {
    t.Base<engine::Component>();
}

TovraSaveCache::Hooks& TovraSaveCache::hooks() {
    // Built on the first call, so wiring code can fill it in whatever the order in which the
    // source files' statics are set up.
    static Hooks h;
    return h;
}

void TovraSaveCache::SyncUserCache() {
    // Tested first because calling an empty std::function throws std::bad_function_call.
    if (hooks().syncUserCache) hooks().syncUserCache();
}

void TovraSaveCache::SendEmail() {
    if (hooks().sendEmail) hooks().sendEmail();
}

void TovraSaveCache::Update() {
    if (hooks().outboxStep) hooks().outboxStep(*this);
}

// Matches topics by lesson_topic_id. A returned topic with no local match is dropped, and a local
// one the backend left out stays as it is: with local ids 1, 2, 3 and returned ids 2, 5, only 2 is
// replaced and count ends at 1.
void TovraSaveCache::UpdateLessonWithLessonReport(Lesson& lesson,
                                                  const LessonReportResult& lessonReportResult) {
    const Lesson& returned = lessonReportResult.lessons_played;
    lesson.processed_at = returned.processed_at;
    int count = 0;
    for (const auto& topic : returned.topic_played) {
        if (!topic) continue;
        for (auto& local : lesson.topic_played) {
            if (local && local->lesson_topic_id == topic->lesson_topic_id) {
                // The slot gets a new object, so a holder of the old shared topic keeps the old
                // values and the report's topic is not shared with the lesson.
                local = std::make_shared<LessonTopic>(*topic);
                ++count;
                break;
            }
        }
    }
    engine::Log::Info(
        fmt::format("{0} lesson topics updated in lesson {1} with the ones got back from server.", count,
                    lesson.lesson_id));
}

void TovraSaveCache::Init() {
    persistentDataPath = engine::AppData::Path();
}

std::string TovraSaveCache::GetUserDataFileName(const std::string& userId) {
    return "/userDataCache_" + userId + ".db";
}

bool TovraSaveCache::IsValidIdCode(std::string_view idCode) {
    // At the limit the name takes 14 + 200 + 3 = 217 bytes, which leaves 38 for the suffix of a
    // temporary copy.
    if (idCode.size() > kMaxIdCodeLength) return false;
    for (char c : idCode) {
        // Compares bytes against ASCII ranges, whatever the locale; a letter such as "ñ" is
        // refused because its UTF-8 bytes lie outside them.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_';
        if (!ok) return false;
    }
    return true;
}

std::string TovraSaveCache::PathFor(const std::string& idCode) {
    // The folder of this run, always: a path kept from an earlier Init could name another folder.
    return engine::AppData::Path() + GetUserDataFileName(idCode);
}

namespace {
void RefuseIdCode(const std::string& what) {
    engine::Log::Error("The identity code of the user is refused for a file name (only letters, digits, "
                       "\"-\" and \"_\"); the user's file was not " +
                       what + ".");
}
} // namespace

bool TovraSaveCache::SaveUserData(const UserData& userData) {
    if (!IsValidIdCode(userData.id_code)) {
        RefuseIdCode("written");
        return false;
    }
    UserDataContainer container(userData);
    std::string text = engine::Json::ToJson(container);
    const std::string shown = PersonalData::FileNameForLog(GetUserDataFileName(userData.id_code));
    // The size has to be taken before the hand-over below, which moves text away.
    engine::Log::Info(fmt::format("{0} {1} bytes written.", shown, Utf16::ByteCount(text)));
    // Written, synced and renamed on the writer's thread: a frame never waits on the disk, and
    // reading the file back meanwhile gives this text.
    engine::Files::WriteAtomicInBackground(PathFor(userData.id_code), std::move(text),
                                           "The user's file " + shown);
    return true;
}

UserLoginResult TovraSaveCache::LoadUserData(const std::string& userID) {
    UserLoginResult result;
    // The answer for a missing file is set up front, and the early returns for a refused code and
    // an absent file send it unchanged.
    result.s = 101;
    result.m = "ERROR_101";
    if (!IsValidIdCode(userID)) {
        RefuseIdCode("read");
        return result;
    }
    std::string path = PathFor(userID);
    if (!engine::Files::Exists(path)) return result;

    std::string name = GetUserDataFileName(userID);
    auto text = engine::Files::Read(path);
    // Stands only when the read gives no text; ParseUserFile overwrites it with its own reason
    // when the text holds no record.
    std::string error = "the file cannot be opened";
    std::optional<UserData> user = text ? ParseUserFile(*text, &error) : std::nullopt;
    if (!user) {
        LogUnreadable(name, error);
        result.s = kUnreadableFile;
        result.m = "ERROR_UNREADABLE";
        return result;
    }
    result.s = 100;
    result.m = "OK";
    result.user_data = std::move(*user);

    // Refers to the record inside result, since the local user has been moved from.
    const UserData& u = result.user_data;
    engine::Log::Info(PersonalData::Mask(u.first_name));
    engine::Log::Info(PersonalData::Mask(u.phone_number));
    engine::Log::Info(fmt::format("User cache file: {0} {1} bytes read.", PersonalData::FileNameForLog(name),
                                  Utf16::ByteCount(*text)));
    std::size_t topics = 0;
    for (auto& lesson : u.lessons_played)
        topics += lesson.topic_played.size();
    engine::Log::Info(fmt::format("{0} Lessons fetched from server with {1} topics total.",
                                  u.lessons_played.size(), topics));
    return result;
}

std::optional<UserData> TovraSaveCache::ParseUserFile(std::string_view text, std::string* error) {
    std::string why;
    auto doc = engine::JsonValue::Parse(text, &why);
    // The shape is checked before any field is read: "[]" and {"user_json":3} both end as "it
    // holds no user record", while text that does not parse reports the parser's own reason.
    const engine::JsonValue* user = doc && doc->IsObject() ? doc->Find("user_json") : nullptr;
    if (!user || !user->IsObject()) {
        if (error) *error = doc ? "it holds no user record" : why;
        return std::nullopt;
    }
    UserDataContainer container;
    engine::ReadContext ctx;
    // Read gets the whole document rather than the inner object, because the container itself has
    // the user_json level.
    engine::TypeRegistry::Get<UserDataContainer>()->Read(&container, *doc, ctx);
    return std::move(container.user_json);
}

void TovraSaveCache::LogUnreadable(const std::string& fileName, const std::string& why) {
    engine::Log::Error("User cache file: " + PersonalData::FileNameForLog(fileName) + " cannot be read (" +
                       why + "); it is left as it is.");
}

void TovraSaveCache::ClearLocalDatabase() {
    const std::string& dir = engine::AppData::Path();
    auto files = engine::Files::List(dir, "*.db");
    for (auto& f : files)
        if (!engine::Files::Delete(dir + "/" + f))
            engine::Log::Error("The user's file " + PersonalData::FileNameForLog("/" + f) +
                               " cannot be deleted.");
    // Copies of saves a crash interrupted hold users' passwords too.
    engine::Files::RemoveStaleTemporaries(dir, "*.db.tmp*");
    engine::Log::Info(fmt::format("Cleared local database, {0} users deleted.", files.size()));
}

void TovraSaveCache::Log(const std::string& s) {
    if (ui) ui(s + "\n");
}

} // namespace Tovra::Framework::Managers
