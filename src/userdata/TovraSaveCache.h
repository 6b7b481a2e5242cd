#pragma once

#include "core/MonoSingleton.h"
#include "userdata/BackendResults.h"
#include "userdata/UserData.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Tovra::Framework::Managers {

// The per-user files in the app data folder: one "userDataCache_<id_code>.db" per identity code,
// holding a UserDataContainer. Every file is written whole through a temporary file and a rename.
class TovraSaveCache : public Quarn::Framework::Utils::MonoSingleton<TovraSaveCache> {
public:
    // The "s" of a load whose file exists but holds no readable user record.
    static constexpr int kUnreadableFile = -1;

    // The diagnostics panel's message text, set by the panel; Log appends to it.
    std::function<void(const std::string&)> ui;

    static inline std::string persistentDataPath;
    static inline bool synching = false;

    void Init() override;

    // "/userDataCache_" + userId + ".db"
    static std::string GetUserDataFileName(const std::string& userId);
    // Letters, digits, "-" and "_" only (an empty code too): a code from typed input or the backend
    // must never reach another file or leave the app data folder.
    static bool IsValidIdCode(std::string_view idCode);

    // False (with an error line) when the code is refused or the file cannot be written.
    static bool SaveUserData(const UserData& userData);
    // 100 "OK" with the record; 101 "ERROR_101" when there is no file; kUnreadableFile when the file
    // is not a user record (the file is left as it is). A refused code reads as no file.
    static UserLoginResult LoadUserData(const std::string& userID);
    // The user record of a user file's text; nullopt, and why in error, when it holds none.
    static std::optional<UserData> ParseUserFile(std::string_view text, std::string* error = nullptr);
    // Deletes every "*.db" file of the app data folder, and the temporary copies of interrupted saves.
    void ClearLocalDatabase();
    void Log(const std::string& s);

    // The synchronisation with the backend (TovraSaveCacheSync, in backend/). Starts a pass over
    // every user file unless one is running (`synching`); online start-up and every save of the
    // signed-in user while online call it.
    static void SyncUserCache();
    // Takes the backend's processed_at and its copies of the topics the lesson has.
    static void UpdateLessonWithLessonReport(Lesson& lesson, const LessonReportResult& lessonReportResult);

    // The e-mail outbox (TovraSaveCacheEmail, in media/): every "Diploma_*.jpg" and
    // "Salud Financiera_*.jpg" of the app data folder is mailed to the address in its name, one after
    // the other, and deleted once the mail has gone.
    static void SendEmail();
    // The outbox's per-frame step.
    void Update() override;

    // What the cache hands on to the subsystems above it; the app's wiring (src/AppWiring.cpp) fills
    // these in, and an empty one does nothing.
    struct Hooks {
        std::function<void()> syncUserCache;
        std::function<void()> sendEmail;
        std::function<void(TovraSaveCache&)> outboxStep;
    };
    static Hooks& hooks();

    // The error line of a user file that holds no user record; fileName as GetUserDataFileName gives it.
    static void LogUnreadable(const std::string& fileName, const std::string& why);

    static void Register(engine::TypeBuilder<TovraSaveCache>& t);

private:
    static std::string PathFor(const std::string& idCode);
};

} // namespace Tovra::Framework::Managers
