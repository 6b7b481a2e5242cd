/*
 * Binds the members of each backend record to the field names under which the engine reads and
 * writes them. The registration macro makes a type known under its text name, and its Register
 * function lists the fields. The quoted names are part of the exchange with the backend, so a
 * member can be renamed freely but its text cannot.
 */
#include "userdata/BackendResults.h"

TOVRA_REGISTER_TYPE(LessonContainer, "LessonContainer");
TOVRA_REGISTER_TYPE(UserLoginResult, "UserLoginResult");
TOVRA_REGISTER_TYPE(UserRegistrationResult, "UserRegistrationResult");
TOVRA_REGISTER_TYPE(UserProfilePicResult, "UserProfilePicResult");
TOVRA_REGISTER_TYPE(LessonReportResult, "LessonReportResult");
TOVRA_REGISTER_TYPE(MunicipalitiesCatalogData, "MunicipalitiesCatalogData");

void LessonContainer::Register(engine::TypeBuilder<LessonContainer>& t) {
    t.Setting("lessons_played", &LessonContainer::lessons_played);
}

void UserLoginResult::Register(engine::TypeBuilder<UserLoginResult>& t) {
    t.Setting("s", &UserLoginResult::s);
    t.Setting("m", &UserLoginResult::m);
    t.Setting("user_data", &UserLoginResult::user_data);
}

void UserRegistrationResult::Register(engine::TypeBuilder<UserRegistrationResult>& t) {
    t.Setting("s", &UserRegistrationResult::s);
    t.Setting("m", &UserRegistrationResult::m);
    // The user record arrives here as "user_json", while a sign-in carries the same UserData type
    // as "user_data".
    t.Setting("user_json", &UserRegistrationResult::user_json);
}

void UserProfilePicResult::Register(engine::TypeBuilder<UserProfilePicResult>& t) {
    t.Setting("s", &UserProfilePicResult::s);
    t.Setting("m", &UserProfilePicResult::m);
    t.Setting("url", &UserProfilePicResult::url);
}

void LessonReportResult::Register(engine::TypeBuilder<LessonReportResult>& t) {
    t.Setting("s", &LessonReportResult::s);
    t.Setting("m", &LessonReportResult::m);
    t.Setting("lessons_played", &LessonReportResult::lessons_played);
}

// With no settings bound, there is no member for the answer's fields to go to.
void MunicipalitiesCatalogData::Register(engine::TypeBuilder<MunicipalitiesCatalogData>&) {}
