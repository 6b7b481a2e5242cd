#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backend {

// Result codes the app reads from "s".
namespace Code {
constexpr int AccessDeniedNoToken = 1;
constexpr int AccessDeniedWrongToken = 2;
constexpr int LoginOk = 100;
constexpr int LoginIncorrectPassword = 101;
constexpr int LoginBlockedUser = 102;
constexpr int RegistryOk = 200;
constexpr int RegistryIncompleteParameters = 201;
constexpr int RegistryDatabaseException = 202;
constexpr int RegistryError = 203;
constexpr int RegistryNoJsonData = 204;
constexpr int UpdateOk = 300;
constexpr int UpdateIncompleteParameters = 301;
constexpr int UpdateDatabaseException = 302;
constexpr int UpdateRegistryError = 303;
constexpr int UpdateNoJsonData = 304;
constexpr int LessonOk = 500;
constexpr int LessonIncompleteParameters = 501;
constexpr int LessonJsonNotFound = 502;
constexpr int LessonRegistryError = 503;
constexpr int LessonDatabaseException = 504;
constexpr int TownOk = 600;
constexpr int TownNoDataReturned = 601;
} // namespace Code

struct TopicRecord {
    int lessonTopicId = 0;
    int lessonId = 0;
    std::string extraInfo;
    std::string beginDate;
    std::string endDate;
    int playTime = 0;
    std::int64_t lessonTopicPlayedId = 0;
    std::int64_t lessonPlayedId = 0;
    std::string processedAt;
};

struct LessonRecord {
    std::int64_t userId = 0;
    int lessonId = 0;
    std::string gameData;
    std::string beginDate;
    std::string endDate;
    int playTime = 0;
    std::string version;
    std::vector<TopicRecord> topicPlayed;
    std::int64_t lessonPlayedId = 0;
    std::string processedAt;
};

struct UserRecord {
    std::string userId;
    std::string firstName;
    std::string lastName;
    std::string gender;
    std::string privacy;
    std::string idCode;
    std::string birthdate;
    std::string phoneNumber;
    std::string password;
    std::string email;
    std::string townId;
    std::string town;
    std::string profilePic;
    std::string campaignId;
    std::string deviceName;
    std::string avatarInfo;
    std::string registerAt;
    std::string modifiedAt;
    std::vector<LessonRecord> lessonsPlayed;
    std::vector<TopicRecord> topicsPlayed;
};

struct Town {
    std::string code;
    std::string department;
    std::string name;
};

// The record each endpoint answers with; failures carry the same record with its defaults, so a
// reader always finds every field.
enum class Endpoint { Session, Registry, Update, LessonSession, LookupTown };

// Reading the form fields "user_json" and "lessons_played". Missing fields keep their defaults,
// unknown names are ignored; text that is not JSON, lacks the container's object or holds a field
// of the wrong type gives no record.
std::optional<UserRecord> ParseUserContainer(std::string_view text);
std::optional<LessonRecord> ParseLessonContainer(std::string_view text);

std::string LoginAnswer(int s, std::string_view m, const UserRecord& user);
std::string RegistrationAnswer(int s, std::string_view m, const UserRecord& user);
std::string LessonAnswer(int s, std::string_view m, const LessonRecord& lesson);
std::string TownAnswer(int s, std::string_view m, const std::vector<Town>& towns);
std::string FailureAnswer(Endpoint endpoint, int s, std::string_view m);

// Whether the stored lesson already holds the sent one: the same fields and, for every topic sent,
// a stored topic of that id with the same content. processed_at and the ids are not compared.
bool HoldsAsSent(const LessonRecord& stored, const LessonRecord& sent);

// "codigo,departamento,municipio" lines after one header line; blank lines are skipped.
std::vector<Town> ParseTownsCsv(std::string_view text);

} // namespace backend
