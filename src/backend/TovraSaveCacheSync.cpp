#include "backend/TovraSaveCacheSync.h"

#include "backend/BackendAnswer.h"
#include "backend/TovraCommunications.h"
#include "backend/TovraSaveCacheUI.h"
#include "core/TovraApp.h"
#include "userdata/NumberText.h"
#include "userdata/TovraSaveCache.h"
#include "userdata/UserDataManager.h"

#include "engine/core/Files.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>

namespace Tovra::Framework::Managers {

namespace {

bool TakesPart(const UserData& u) {
    return u.modified_at.empty() && !u.id_code.empty() && u.id_code != "0";
}

// An accepted user (the backend's id and modified_at) with a lesson the backend has not accepted.
bool HasUnsentLessons(const UserData& u) {
    return !u.modified_at.empty() && !u.user_id.empty() && !u.id_code.empty() && u.id_code != "0" &&
           std::any_of(u.lessons_played.begin(), u.lessons_played.end(),
                       [](const Lesson& l) { return l.processed_at.empty(); });
}

// Clears `synching` however the pass ends: also when its object goes away halfway, so no pass can
// stay "running" for good.
struct PassRunning {
    PassRunning() { TovraSaveCache::synching = true; }
    ~PassRunning() {
        if (running) TovraSaveCache::synching = false;
    }
    void End() {
        running = false;
        TovraSaveCache::synching = false;
    }
    bool running = true;
    PassRunning(const PassRunning&) = delete;
    PassRunning& operator=(const PassRunning&) = delete;
};

// The signed-in user after a pass handled that identity code: the keys of the session stay, the
// backend's id arrives, and each lesson the session has not touched since the file was read takes
// the merged copy. The merge goes into the held lesson and its topics in place, since screens keep
// the topics they fill; a lesson changed meanwhile is newer than the pass's copy and stays as it is.
void RefreshSignedIn(const UserData& updated, const std::map<int, std::string>& lessonsAsRead) {
    TempUserData& held = UserDataManager::tempUserData();
    if (held.GetDictData("Usuario.NumeroIdentidad", "") != updated.id_code) return;
    held.userDict.Set("Usuario.Id", updated.user_id);
    for (const Lesson& merged : updated.lessons_played) {
        Lesson* lesson = held.lessonsDict.Find(merged.lesson_id);
        if (!lesson) {
            held.lessonsDict.Set(merged.lesson_id, merged);
            continue;
        }
        auto asRead = lessonsAsRead.find(merged.lesson_id);
        if (asRead == lessonsAsRead.end() || engine::Json::ToJson(*lesson) != asRead->second) continue;
        std::vector<std::shared_ptr<LessonTopic>> topics = lesson->topic_played;
        *lesson = merged;
        for (std::size_t i = 0; i < topics.size() && i < merged.topic_played.size(); ++i) {
            if (!topics[i] || !merged.topic_played[i]) continue;
            *topics[i] = *merged.topic_played[i];
            lesson->topic_played[i] = topics[i];
        }
    }
    held.BuildProgress();
}

} // namespace

void TovraSaveCacheSync::SyncUserCache() {
    if (TovraSaveCache::synching) return;
    auto* cache = TovraSaveCache::Instance();
    if (cache && cache->StartRoutine(SyncAllUsers(cache), "SyncUserCache").id() != 0) return;
    engine::Log::Warning("The synchronisation cannot start: the user files' manager is not active.");
}

engine::Routine TovraSaveCacheSync::SyncAllUsers(TovraSaveCache* cache) {
    PassRunning running;
    const std::string dir = engine::AppData::Path();
    auto accepted = std::make_shared<int>(0);
    for (const std::string& fileName : engine::Files::List(dir, "*.db")) {
        auto text = engine::Files::Read(dir + "/" + fileName);
        std::string error = "the file cannot be opened";
        std::optional<UserData> user = text ? TovraSaveCache::ParseUserFile(*text, &error) : std::nullopt;
        UserData shown = user ? *user : UserData();
        cache->Log(fmt::format("Reviewing user {0} with ID {1}.", shown.id_code, shown.user_id));
        if (!user) {
            cache->Log(fmt::format("User file {0} cannot be read; it is left as it is.", fileName));
            TovraSaveCache::LogUnreadable("/" + fileName, error);
        } else if (TakesPart(*user) || HasUnsentLessons(*user))
            co_await SyncUser(cache, fileName, std::move(*text), std::move(*user), accepted);
    }
    running.End();
    if (auto* panel = TovraSaveCacheUI::Current()) panel->Refresh();
    cache->Log(fmt::format("Synching cache done, {0} users updated succesfully.", *accepted));
}

// The file's text as the pass read it, and its user.
engine::Routine TovraSaveCacheSync::SyncUser(TovraSaveCache* cache, std::string fileName, std::string text,
                                             UserData user, std::shared_ptr<int> accepted) {
    const std::string path = engine::AppData::Path() + "/" + fileName;
    cache->Log(fmt::format("Synching User: {0} with ID {1}", user.id_code, user.user_id));
    co_await engine::NextFrame();

    UserRegistrationResult answer;
    if (user.modified_at.empty()) {
        engine::HttpFields form{{"user_json", text}};
        auto request = TovraCommunications::POST("/user/update", &form);
        co_await request;
        if (!ReadBackendAnswer(*request, static_cast<int>(EUserUpdateResult::Ok), answer) ||
            (answer.s == static_cast<int>(EUserUpdateResult::Ok) &&
             answer.user_json.id_code != user.id_code)) {
            // An accepted record of another identity code is no answer for this user either.
            cache->Log("Failed getting update response from the server.");
            co_return;
        }
        if (answer.s != static_cast<int>(EUserUpdateResult::Ok)) {
            cache->Log(fmt::format("Failed getting update response from the server. {0}", answer.m));
            co_return;
        }
        cache->Log(fmt::format("Returned user id {0}", answer.user_json.user_id));
        ++*accepted;
    } else {
        // Accepted before, with a lesson that failed to send: it goes now, without an update, or a
        // learner who never saves again would never reach the backend with it. The backend takes
        // a lesson it already holds as a harmless repeat.
        cache->Log(
            fmt::format("Sending the lessons of user {0} the backend has not accepted yet.", user.id_code));
        answer.user_json = user;
    }

    std::map<int, std::string> lessonsAsRead;
    for (const Lesson& lesson : user.lessons_played)
        lessonsAsRead.emplace(lesson.lesson_id, engine::Json::ToJson(lesson));
    auto updated = std::make_shared<UserData>(std::move(answer.user_json));
    updated->lessons_played = user.lessons_played;
    updated->topics_played.clear();
    // The returned record is the user's, password included; a backend that withholds passwords
    // must not leave the user unable to sign in on this device.
    if (updated->password.empty()) updated->password = user.password;
    co_await SyncUserProgress(cache, updated);

    // A save of this user while the pass waited is newer than what was sent: it stays pending for
    // the next pass rather than being marked accepted over.
    auto now = engine::Files::Read(path);
    if (now && *now == text)
        TovraSaveCache::SaveUserData(*updated);
    else
        cache->Log(fmt::format("User {0} changed while synching; it stays pending.", updated->id_code));
    RefreshSignedIn(*updated, lessonsAsRead);
}

engine::Routine TovraSaveCacheSync::SyncUserProgress(TovraSaveCache* cache,
                                                     std::shared_ptr<UserData> userData) {
    const int userId = NumberText::ParseInt(userData->user_id).value_or(0);
    for (std::size_t i = 0; i < userData->lessons_played.size(); ++i) {
        if (!userData->lessons_played[i].processed_at.empty()) continue;
        {
            Lesson& lesson = userData->lessons_played[i];
            lesson.user_id = userId;
            lesson.CompleteData();
        }
        engine::HttpFields form{
            {"lessons_played", engine::Json::ToJson(LessonContainer(userData->lessons_played[i]))}};
        auto request = TovraCommunications::POST("/lesson/session", &form);
        co_await request;
        Lesson& lesson = userData->lessons_played[i];
        LessonReportResult answer;
        if (!ReadBackendAnswer(*request, static_cast<int>(ELessonSessionResult::Ok), answer)) {
            cache->Log(fmt::format("Lesson {0} not synched, error {1}.", lesson.lesson_id, kNoAnswerRecord));
            continue;
        }
        // An accepted answer for another lesson would mark this one accepted without the backend having it.
        if (answer.s == static_cast<int>(ELessonSessionResult::Ok) &&
            answer.lessons_played.lesson_id == lesson.lesson_id) {
            TovraSaveCache::UpdateLessonWithLessonReport(lesson, answer);
            cache->Log(fmt::format("Lesson {0} synched, Ok.", answer.lessons_played.lesson_id));
        } else {
            cache->Log(
                fmt::format("Lesson {0} not synched, error {1}.", answer.lessons_played.lesson_id, answer.s));
        }
    }
}

} // namespace Tovra::Framework::Managers
