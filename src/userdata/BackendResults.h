#pragma once

#include "userdata/Lesson.h"
#include "userdata/UserData.h"

#include <string>

// Result codes the backend sends in the field "s" of its answers.
enum class ECommunicationsError {
    Ok = 0,
    AccessDeniedNoToken = 1,
    AccessDeniedWrongToken = 2,
    AccessDeniedTokenProhibited = 3
};
enum class EUserLoginResult { Ok = 100, IncorrectPassword = 101, BlockedUser = 102 };
enum class EUserRegistrationResult {
    Ok = 200,
    IncompleteParameters = 201,
    DatabaseException = 202,
    RegistryError = 203,
    NoJsonData = 204
};
enum class EUserUpdateResult {
    Ok = 300,
    IncompleteParameters = 301,
    DatabaseException = 302,
    RegistryError = 303,
    NoJsonData = 304
};
enum class EUserProfilePicResult {
    Ok = 400,
    NoPostData = 401,
    UploadError = 402,
    NoSuchFile = 403,
    IncompleteParameters = 404
};
enum class ELessonSessionResult {
    Ok = 500,
    IncompleteParameters = 501,
    LessonJsonNotFound = 502,
    RegistryError = 503,
    DatabaseException = 504
};
enum class ELoockupTownResult { Ok = 600, NoDataReturned = 601 };
enum class ELookupModuleResult { Ok = 700, NoDataReturned = 701 };
enum class ELookupLessonsResult { Ok = 800, NoDataReturned = 801 };
enum class ELookupTopicsResult { Ok = 900, NoDataReturned = 901 };

// The content of the form field "lessons_played": one lesson, not a list.
class LessonContainer {
public:
    Lesson lessons_played;

    LessonContainer() = default;
    explicit LessonContainer(Lesson lesson) : lessons_played(std::move(lesson)) {}

    static void Register(engine::TypeBuilder<LessonContainer>& t);
};

// The answer to a sign-in; also built from a user's file on the device.
class UserLoginResult {
public:
    int s = 0;
    std::string m;
    UserData user_data;

    static void Register(engine::TypeBuilder<UserLoginResult>& t);
};

// The answer to a registration or an update.
class UserRegistrationResult {
public:
    int s = 0;
    std::string m;
    UserData user_json;

    static void Register(engine::TypeBuilder<UserRegistrationResult>& t);
};

class UserProfilePicResult {
public:
    int s = 0;
    std::string m;
    std::string url;

    static void Register(engine::TypeBuilder<UserProfilePicResult>& t);
};

// The answer to a lesson session.
class LessonReportResult {
public:
    int s = 0;
    std::string m;
    Lesson lessons_played;

    static void Register(engine::TypeBuilder<LessonReportResult>& t);
};

// The answer to the town lookup: the app keeps none of its content.
class MunicipalitiesCatalogData {
public:
    static void Register(engine::TypeBuilder<MunicipalitiesCatalogData>& t);
};
