#include "BackendService.h"

#include <cstdio>
#include <ctime>

#include "engine/core/Log.h"

namespace backend {
namespace {

// Longer texts are refused before they reach the hash or the database.
constexpr std::size_t kMaxIdCode = 64;
constexpr std::size_t kMaxPassword = 1024;

// One message for an unknown user and a wrong password, so the answer does not tell which.
constexpr const char* kWrongSignIn = "Incorrect id code or password";
constexpr const char* kBlocked = "Too many failed attempts for this id code; try again later";
constexpr const char* kTooFast = "Too many sign-in requests from this address; try again later";

const std::string* Find(const FormFields& form, const char* name) {
    auto it = form.find(name);
    return it == form.end() ? nullptr : &it->second;
}

void LogStoreFailure(const char* operation, const StoreError& e) {
    engine::Log::Error(std::string(operation) + " failed: " + e.what());
}

// The failed-password count is kept per client and id code together.
std::string FailureKey(const std::string& client, const std::string& idCode) {
    return client + '\n' + idCode;
}

} // namespace

BackendService::BackendService(BackendStore& store, ServiceOptions options)
    : store(store), maxTopicsPerLesson(options.maxTopicsPerLesson), hasher(options.hashIterations),
      vault(std::move(options.passwordKey)),
      failures(store.Limits(), "failure", options.maxFailedSignIns, options.failureWindow, options.limitNow),
      sessionRate(store.Limits(), "session", options.sessionRate, options.sessionWindow, options.limitNow),
      dateText(options.dateText ? std::move(options.dateText) : LocalDateText),
      towns(std::move(options.towns)) {}

std::string BackendService::LocalDateText() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[80];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

UserRecord BackendService::Answered(const StoredUser& user, const std::string& password) {
    // The app keeps the password in the user's file and compares the typed one with it; the stored
    // hash and the sealed copy never leave.
    UserRecord record = user.record;
    record.password = password;
    record.lessonsPlayed = store.LessonsOfUser(std::stoll(user.record.userId));
    return record;
}

std::string BackendService::SignIn(const FormFields& form, const std::string& client) {
    try {
        // Before anything else, so that walking id codes costs the caller time and no look-up.
        if (!sessionRate.Admit(client)) return LoginAnswer(Code::LoginBlockedUser, kTooFast, {});
        const std::string* ps = Find(form, "ps");
        const std::string* password = Find(form, "password");
        if (!ps || ps->empty() || (password && password->empty()))
            return LoginAnswer(Code::LoginIncorrectPassword, "Missing id code or password", {});
        if (ps->size() > kMaxIdCode || (password && password->size() > kMaxPassword))
            return LoginAnswer(Code::LoginIncorrectPassword, kWrongSignIn, {});
        std::optional<StoredUser> user = store.FindUserByIdCode(*ps);
        if (!user) {
            // Users may sign in with their phone number, when no one else shares it.
            auto byPhone = store.FindUsersByPhone(*ps);
            if (byPhone.size() == 1) user = std::move(byPhone.front());
        }
        return password ? SignInWithPassword(user, *ps, *password, client) : SignInByCode(user);
    } catch (const StoreError& e) {
        LogStoreFailure("Sign-in", e);
        return LoginAnswer(Code::LoginIncorrectPassword, "Database error", {});
    }
}

std::string BackendService::SignInWithPassword(const std::optional<StoredUser>& user, const std::string& ps,
                                               const std::string& password, const std::string& client) {
    const std::string limitKey = FailureKey(client, user ? user->record.idCode : ps);
    if (failures.IsReached(limitKey)) return LoginAnswer(Code::LoginBlockedUser, kBlocked, {});
    bool accepted = false;
    if (user)
        accepted = PasswordHasher::Verify(password, user->passwordHash);
    else
        hasher.VerifyDummy(password);
    if (!accepted) {
        failures.Record(limitKey);
        return LoginAnswer(Code::LoginIncorrectPassword, kWrongSignIn, {});
    }
    failures.Clear(limitKey);
    return LoginAnswer(Code::LoginOk, "OK", Answered(*user, password));
}

std::string BackendService::SignInByCode(const std::optional<StoredUser>& user) {
    // The app signs in with the code alone and compares the password on the device, so the answer
    // must carry it. The per-id failure block does not apply here: it would only let anyone lock a
    // user out of the app, while the code alone already yields the record.
    if (!user) return LoginAnswer(Code::LoginIncorrectPassword, kWrongSignIn, {});
    std::optional<std::string> password = vault.Open(user->sealedPassword, user->record.idCode);
    if (!password) {
        engine::Log::Error("Sign-in of user " + user->record.userId +
                           ": the stored password does not open with this server's key");
        return LoginAnswer(Code::LoginIncorrectPassword, kWrongSignIn, {});
    }
    return LoginAnswer(Code::LoginOk, "OK", Answered(*user, *password));
}

std::string BackendService::Register(const FormFields& form, const std::string& client) {
    return SaveUser(form, client, Write::Create);
}

std::string BackendService::Update(const FormFields& form, const std::string& client) {
    return SaveUser(form, client, Write::Update);
}

std::string BackendService::SaveUser(const FormFields& form, const std::string& client, Write write) {
    const bool create = write == Write::Create;
    const int ok = create ? Code::RegistryOk : Code::UpdateOk;
    const int incomplete = create ? Code::RegistryIncompleteParameters : Code::UpdateIncompleteParameters;
    const int databaseException = create ? Code::RegistryDatabaseException : Code::UpdateDatabaseException;
    const int refused = create ? Code::RegistryError : Code::UpdateRegistryError;
    const int noJson = create ? Code::RegistryNoJsonData : Code::UpdateNoJsonData;

    const std::string* text = Find(form, "user_json");
    if (!text) return RegistrationAnswer(incomplete, "Missing user_json", {});
    std::optional<UserRecord> sent = ParseUserContainer(*text);
    if (!sent) return RegistrationAnswer(noJson, "user_json holds no user record", {});
    if (sent->idCode.empty() || sent->password.empty())
        return RegistrationAnswer(incomplete, "id_code and password are required", {});
    if (sent->idCode.size() > kMaxIdCode || sent->password.size() > kMaxPassword)
        return RegistrationAnswer(refused, "id_code or password too long", {});
    const std::string limitKey = FailureKey(client, sent->idCode);

    try {
        if (failures.IsReached(limitKey)) return RegistrationAnswer(refused, kBlocked, {});
        // An update that meets a user made meanwhile under the same id code (the same tablet's retry
        // through another server) goes round once more, as an update of that user.
        for (int attempt = 0;; ++attempt) {
            std::optional<StoredUser> existing = store.FindUserByIdCode(sent->idCode);
            if (existing && create)
                return RegistrationAnswer(refused, "This id code is already registered", {});
            // An update changes a stored user only for whoever knows that user's password; the app has
            // no way to change a password, so a different one is a different person.
            if (existing && !PasswordHasher::Verify(sent->password, existing->passwordHash)) {
                failures.Record(limitKey);
                return RegistrationAnswer(refused, "Wrong password for this id code", {});
            }

            StoredUser user;
            user.record = *sent;
            user.record.password.clear();
            user.record.lessonsPlayed.clear();
            user.record.topicsPlayed.clear();
            user.record.modifiedAt = dateText();
            user.passwordHash = existing ? existing->passwordHash : hasher.Hash(sent->password);
            // Sealed afresh on every write: the password has just been proved, and a record sealed
            // under an earlier key opens again from now on.
            user.sealedPassword = vault.Seal(sent->password, sent->idCode);

            if (existing) {
                user.record.userId = existing->record.userId;
                user.record.registerAt = existing->record.registerAt;
                store.UpdateUser(user);
            } else {
                user.record.registerAt = user.record.modifiedAt;
                if (!store.InsertUser(user)) {
                    if (create || attempt > 0)
                        return RegistrationAnswer(refused, "This id code is already registered", {});
                    continue;
                }
                engine::Log::Info("Registered user " + user.record.userId);
            }
            return RegistrationAnswer(ok, "OK", Answered(user, sent->password));
        }
    } catch (const StoreError& e) {
        LogStoreFailure(create ? "Registration" : "User update", e);
        return RegistrationAnswer(databaseException, "Database error", {});
    }
}

std::string BackendService::ReportLesson(const FormFields& form) {
    const std::string* text = Find(form, "lessons_played");
    if (!text) return LessonAnswer(Code::LessonIncompleteParameters, "Missing lessons_played", {});
    std::optional<LessonRecord> lesson = ParseLessonContainer(*text);
    if (!lesson) return LessonAnswer(Code::LessonJsonNotFound, "lessons_played holds no lesson record", {});
    if (lesson->userId <= 0 || lesson->lessonId <= 0)
        return LessonAnswer(Code::LessonIncompleteParameters, "user_id and lesson_id are required", {});
    if (lesson->topicPlayed.size() > maxTopicsPerLesson)
        return LessonAnswer(Code::LessonRegistryError,
                            "A lesson holds at most " + std::to_string(maxTopicsPerLesson) + " topics", {});
    const std::string now = dateText();
    lesson->processedAt = now;
    for (TopicRecord& topic : lesson->topicPlayed) {
        if (topic.lessonTopicId <= 0)
            return LessonAnswer(Code::LessonIncompleteParameters, "Every topic needs its lesson_topic_id",
                                {});
        topic.processedAt = now;
    }
    try {
        if (!store.UserExists(lesson->userId))
            return LessonAnswer(Code::LessonRegistryError, "Unknown user_id", {});
        return LessonAnswer(Code::LessonOk, "OK", store.SaveLesson(*lesson));
    } catch (const StoreError& e) {
        LogStoreFailure("Lesson session", e);
        return LessonAnswer(Code::LessonDatabaseException, "Database error", {});
    }
}

std::string BackendService::LookupTowns() const {
    if (towns.empty()) return TownAnswer(Code::TownNoDataReturned, "No towns", {});
    return TownAnswer(Code::TownOk, "OK", towns);
}

} // namespace backend
