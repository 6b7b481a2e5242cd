/*
 * Translates between the JSON the app exchanges with the backend and the record structs, and reads
 * the town list from CSV. Incoming text goes through ParseContainer, which unwraps one named
 * object and hands it to a reader; a value of the wrong type anywhere inside throws WrongType,
 * which ends there as an empty optional. Outgoing records are built into JSON by the matching
 * functions and wrapped by Answer with a status and a message. The field names appear once on the
 * reading side and once on the writing side, so a renamed field must be changed in both.
 */
#include "BackendRecords.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

namespace backend {
namespace {

using Json = nlohmann::ordered_json;

// Thrown by the readers to leave any depth of nesting at once. It is caught in ParseContainer, so
// a reader must be called through that function or the exception would escape.
struct WrongType {};

// Treats an explicit null like a missing field. The pointer refers into the given object and is
// good only while that object lives unchanged.
const Json* Field(const Json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// A missing or null field leaves out untouched, so the record keeps its default. Text is taken
// only from a JSON string: 5 in place of "5" is an error, not converted.
void Read(const Json& object, const char* name, std::string& out) {
    const Json* value = Field(object, name);
    if (!value) return;
    if (!value->is_string()) throw WrongType{};
    out = value->get<std::string>();
}

// Serves integer members of any width; for std::string the plain overload above is the better
// match. Fractions, booleans and numbers in quotes are refused, even 1.0.
template <typename Int>
void Read(const Json& object, const char* name, Int& out) {
    const Json* value = Field(object, name);
    if (!value) return;
    // The parser stores non-negative integers as unsigned, and is_number_integer is true for those
    // too, so this case must come first. Otherwise a value above the int64 range would be
    // converted to a signed one before its range was checked.
    if (value->is_number_unsigned()) {
        auto v = value->get<std::uint64_t>();
        // The range is checked before the cast, which would otherwise cut the number silently:
        // with a 32-bit Int, 2147483647 passes and 2147483648 is refused.
        if (v > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) throw WrongType{};
        out = static_cast<Int>(v);
    } else if (value->is_number_integer()) {
        auto v = value->get<std::int64_t>();
        if (v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max()) throw WrongType{};
        out = static_cast<Int>(v);
    } else {
        throw WrongType{};
    }
}

// The check for an object matters because the topics are elements of a client's array, which may
// hold anything; a number or a string there rejects the record instead of giving an empty topic.
TopicRecord ReadTopic(const Json& j) {
    if (!j.is_object()) throw WrongType{};
    TopicRecord t;
    Read(j, "lesson_topic_id", t.lessonTopicId);
    Read(j, "lesson_id", t.lessonId);
    Read(j, "extra_info", t.extraInfo);
    Read(j, "begin_date", t.beginDate);
    Read(j, "end_date", t.endDate);
    Read(j, "play_time", t.playTime);
    Read(j, "lesson_topic_played_id", t.lessonTopicPlayedId);
    Read(j, "lesson_played_id", t.lessonPlayedId);
    Read(j, "processed_at", t.processedAt);
    return t;
}

LessonRecord ReadLesson(const Json& j) {
    if (!j.is_object()) throw WrongType{};
    LessonRecord l;
    Read(j, "user_id", l.userId);
    Read(j, "lesson_id", l.lessonId);
    Read(j, "game_data", l.gameData);
    Read(j, "begin_date", l.beginDate);
    Read(j, "end_date", l.endDate);
    Read(j, "play_time", l.playTime);
    Read(j, "version", l.version);
    // A missing or null list means no topics. One bad topic throws out the whole lesson, so a
    // lesson is never accepted with part of its topics dropped.
    if (const Json* topics = Field(j, "topic_played")) {
        if (!topics->is_array()) throw WrongType{};
        for (const Json& t : *topics)
            l.topicPlayed.push_back(ReadTopic(t));
    }
    Read(j, "lesson_played_id", l.lessonPlayedId);
    Read(j, "processed_at", l.processedAt);
    return l;
}

// The user's lessons travel through "/lesson/session"; the lists of a user record are not read,
// so a lesson the backend could not take never blocks the user's own update.
UserRecord ReadUser(const Json& j) {
    if (!j.is_object()) throw WrongType{};
    UserRecord u;
    Read(j, "user_id", u.userId);
    Read(j, "first_name", u.firstName);
    Read(j, "last_name", u.lastName);
    Read(j, "gender", u.gender);
    Read(j, "privacy", u.privacy);
    Read(j, "id_code", u.idCode);
    Read(j, "birthdate", u.birthdate);
    Read(j, "phone_number", u.phoneNumber);
    Read(j, "password", u.password);
    Read(j, "email", u.email);
    Read(j, "town_id", u.townId);
    Read(j, "town", u.town);
    Read(j, "profile_pic", u.profilePic);
    Read(j, "campaign_id", u.campaignId);
    Read(j, "device_name", u.deviceName);
    Read(j, "avatar_info", u.avatarInfo);
    Read(j, "register_at", u.registerAt);
    Read(j, "modified_at", u.modifiedAt);
    return u;
}

// The container looks like {"user_json": {...}}, with field naming the inner object; other members
// beside it are ignored. Broken JSON, a missing or null inner object and a wrongly typed field all
// give nullopt, so the caller cannot tell them apart.
template <typename Record, typename Reader>
std::optional<Record> ParseContainer(std::string_view text, const char* field, Reader reader) {
    // The false turns off parse exceptions; bad text then comes back as a discarded value, which
    // the next line tests.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    const Json* inner = Field(j, field);
    if (!inner || !inner->is_object()) return std::nullopt;
    try {
        return reader(*inner);
    } catch (const WrongType&) {
        return std::nullopt;
    }
}

// Every field is written even when it holds its default, so the shape of the answer does not
// depend on the data. Json is the ordered kind, so the fields go out in the order of these
// assignments.
Json TopicJson(const TopicRecord& t) {
    Json j = Json::object();
    j["lesson_topic_id"] = t.lessonTopicId;
    j["lesson_id"] = t.lessonId;
    j["extra_info"] = t.extraInfo;
    j["begin_date"] = t.beginDate;
    j["end_date"] = t.endDate;
    j["play_time"] = t.playTime;
    j["lesson_topic_played_id"] = t.lessonTopicPlayedId;
    j["lesson_played_id"] = t.lessonPlayedId;
    j["processed_at"] = t.processedAt;
    return j;
}

// Starts from an explicit array so that an empty list is sent as [] and not as null.
Json TopicsJson(const std::vector<TopicRecord>& topics) {
    Json j = Json::array();
    for (const TopicRecord& t : topics)
        j.push_back(TopicJson(t));
    return j;
}

Json LessonJson(const LessonRecord& l) {
    Json j = Json::object();
    j["user_id"] = l.userId;
    j["lesson_id"] = l.lessonId;
    j["game_data"] = l.gameData;
    j["begin_date"] = l.beginDate;
    j["end_date"] = l.endDate;
    j["play_time"] = l.playTime;
    j["version"] = l.version;
    j["topic_played"] = TopicsJson(l.topicPlayed);
    j["lesson_played_id"] = l.lessonPlayedId;
    j["processed_at"] = l.processedAt;
    return j;
}

// Writes the lesson and topic lists although ReadUser does not read them: they travel only from
// the backend to the app, and a record fresh from ReadUser has both empty.
Json UserJson(const UserRecord& u) {
    Json j = Json::object();
    j["user_id"] = u.userId;
    j["first_name"] = u.firstName;
    j["last_name"] = u.lastName;
    j["gender"] = u.gender;
    j["privacy"] = u.privacy;
    j["id_code"] = u.idCode;
    j["birthdate"] = u.birthdate;
    j["phone_number"] = u.phoneNumber;
    j["password"] = u.password;
    j["email"] = u.email;
    j["town_id"] = u.townId;
    j["town"] = u.town;
    j["profile_pic"] = u.profilePic;
    j["campaign_id"] = u.campaignId;
    j["device_name"] = u.deviceName;
    j["avatar_info"] = u.avatarInfo;
    j["register_at"] = u.registerAt;
    j["modified_at"] = u.modifiedAt;
    Json lessons = Json::array();
    for (const LessonRecord& l : u.lessonsPlayed)
        lessons.push_back(LessonJson(l));
    j["lessons_played"] = std::move(lessons);
    j["topics_played"] = TopicsJson(u.topicsPlayed);
    return j;
}

// All answers share this frame: s, then m, then the record under the name the endpoint uses. The
// record is taken by value so that it can be moved in without copying the tree.
std::string Answer(int s, std::string_view m, const char* field, Json record) {
    Json j = Json::object();
    j["s"] = s;
    j["m"] = std::string(m);
    j[field] = std::move(record);
    // Stored text came from clients; bytes that are not UTF-8 must not stop the answer.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

std::optional<UserRecord> ParseUserContainer(std::string_view text) {
    return ParseContainer<UserRecord>(text, "user_json", ReadUser);
}

std::optional<LessonRecord> ParseLessonContainer(std::string_view text) {
    return ParseContainer<LessonRecord>(text, "lessons_played", ReadLesson);
}

// Sends the same user object as RegistrationAnswer but under "user_data" instead of "user_json";
// the two names are not interchangeable.
std::string LoginAnswer(int s, std::string_view m, const UserRecord& user) {
    return Answer(s, m, "user_data", UserJson(user));
}

std::string RegistrationAnswer(int s, std::string_view m, const UserRecord& user) {
    return Answer(s, m, "user_json", UserJson(user));
}

std::string LessonAnswer(int s, std::string_view m, const LessonRecord& lesson) {
    return Answer(s, m, "lessons_played", LessonJson(lesson));
}

// The ids come from the order of the vector and are sent as strings, "1" for the first town.
// Reordering the list or inserting a town therefore changes the ids of those after it.
std::string TownAnswer(int s, std::string_view m, const std::vector<Town>& towns) {
    Json list = Json::array();
    for (std::size_t i = 0; i < towns.size(); ++i) {
        Json t = Json::object();
        // Ids from 1, as database ids go: the app sends a municipality's list position plus one.
        t["town_id"] = std::to_string(i + 1);
        t["code"] = towns[i].code;
        t["department"] = towns[i].department;
        t["town"] = towns[i].name;
        list.push_back(std::move(t));
    }
    return Answer(s, m, "towns", std::move(list));
}

// A failure keeps the shape of the endpoint's success, with a default record or an empty town list
// in place of the data, so the expected field is there in either case. A new endpoint needs its
// own case; without one the answer would be an empty string, which is not JSON.
std::string FailureAnswer(Endpoint endpoint, int s, std::string_view m) {
    switch (endpoint) {
    case Endpoint::Session:
        return LoginAnswer(s, m, {});
    case Endpoint::Registry:
    case Endpoint::Update:
        return RegistrationAnswer(s, m, {});
    case Endpoint::LessonSession:
        return LessonAnswer(s, m, {});
    case Endpoint::LookupTown:
        return TownAnswer(s, m, {});
    }
    return {};
}

// The first line is dropped whatever it holds, so a file without a header loses its first town.
// Quotes have no special meaning. The returned towns own their text, so the input may go away
// afterwards.
std::vector<Town> ParseTownsCsv(std::string_view text) {
    std::vector<Town> towns;
    bool header = true;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack its newline; text then becomes empty and the loop ends after this
        // line.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (header) {
            header = false;
            continue;
        }
        std::size_t a = line.find(',');
        // Only the first two commas separate, so "01,Cortés,A, B" gives the town "A, B". If there
        // is no first comma b becomes npos as well, and blank or short lines are skipped without
        // using up a position, and so an id, in the list.
        std::size_t b = a == std::string_view::npos ? a : line.find(',', a + 1);
        if (b == std::string_view::npos) continue;
        towns.push_back({std::string(line.substr(0, a)), std::string(line.substr(a + 1, b - a - 1)),
                         std::string(line.substr(b + 1))});
    }
    return towns;
}

// Asks whether everything sent is already in the stored lesson, not whether the two are equal.
// lessonPlayedId and processedAt are left out of the comparison, so a difference there does not
// count.
bool HoldsAsSent(const LessonRecord& stored, const LessonRecord& sent) {
    if (stored.userId != sent.userId || stored.lessonId != sent.lessonId ||
        stored.gameData != sent.gameData || stored.beginDate != sent.beginDate ||
        stored.endDate != sent.endDate || stored.playTime != sent.playTime || stored.version != sent.version)
        return false;
    // Order and surplus do not matter: stored topics A, B hold a sent B, but stored A does not
    // hold A, B. A topic sent twice is satisfied by one stored copy, since matches are not used
    // up.
    for (const TopicRecord& topic : sent.topicPlayed) {
        auto same = [&](const TopicRecord& t) {
            return t.lessonTopicId == topic.lessonTopicId && t.extraInfo == topic.extraInfo &&
                   t.beginDate == topic.beginDate && t.endDate == topic.endDate &&
                   t.playTime == topic.playTime;
        };
        if (std::none_of(stored.topicPlayed.begin(), stored.topicPlayed.end(), same)) return false;
    }
    return true;
}

} // namespace backend
