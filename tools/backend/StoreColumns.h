#pragma once

// The tables' columns as both stores read and write them. A Row is anything with Text(column) and
// Int(column) over the columns of one result row, in the order the lists below give them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "BackendStore.h"

namespace backend::columns {

// The user columns after user_id, in the order UserFields gives them.
inline constexpr std::array<const char*, 18> kUser = {
    "first_name",   "last_name",   "gender",      "privacy",     "id_code",       "birthdate",
    "phone_number", "email",       "town_id",     "town",        "profile_pic",   "campaign_id",
    "device_name",  "avatar_info", "register_at", "modified_at", "password_hash", "password_sealed"};
inline constexpr int kUserCount = static_cast<int>(kUser.size());

template <typename User>
auto UserFields(User& u) {
    auto& r = u.record;
    return std::array{&r.firstName,  &r.lastName,     &r.gender,        &r.privacy,    &r.idCode,
                      &r.birthdate,  &r.phoneNumber,  &r.email,         &r.townId,     &r.town,
                      &r.profilePic, &r.campaignId,   &r.deviceName,    &r.avatarInfo, &r.registerAt,
                      &r.modifiedAt, &u.passwordHash, &u.sealedPassword};
}
static_assert(std::tuple_size_v<decltype(UserFields(std::declval<StoredUser&>()))> == kUserCount);

// "a, b, c": the user columns, each followed by the text given; with a parameter mark ("?" or "$"),
// "a = ?1, b = ?2, ...".
inline std::string UserList(const char* mark = nullptr) {
    std::string list;
    for (int i = 0; i < kUserCount; ++i) {
        if (i > 0) list += ", ";
        list += kUser[static_cast<std::size_t>(i)];
        if (mark) list += std::string(" = ") + mark + std::to_string(i + 1);
    }
    return list;
}

// "?1, ?2, ..." or "$1, $2, ..." for the user columns.
inline std::string UserParameters(const char* mark) {
    std::string list;
    for (int i = 1; i <= kUserCount; ++i)
        list += (i > 1 ? ", " : "") + std::string(mark) + std::to_string(i);
    return list;
}

// The row of "SELECT user_id, " + UserList().
template <typename Row>
StoredUser UserFromRow(const Row& row) {
    StoredUser u;
    u.record.userId = std::to_string(row.Int(0));
    auto fields = UserFields(u);
    for (int i = 0; i < kUserCount; ++i)
        *fields[static_cast<std::size_t>(i)] = row.Text(i + 1);
    return u;
}

inline constexpr const char* kLesson =
    "l.lesson_played_id, l.user_id, l.lesson_id, l.game_data, l.begin_date, "
    "l.end_date, l.play_time, l.version, l.processed_at";
inline constexpr const char* kTopic = "t.lesson_played_id, t.lesson_topic_played_id, t.lesson_topic_id, "
                                      "t.extra_info, t.begin_date, t.end_date, t.play_time, t.processed_at";

template <typename Row>
LessonRecord LessonFromRow(const Row& row) {
    LessonRecord l;
    l.lessonPlayedId = row.Int(0);
    l.userId = row.Int(1);
    l.lessonId = static_cast<int>(row.Int(2));
    l.gameData = row.Text(3);
    l.beginDate = row.Text(4);
    l.endDate = row.Text(5);
    l.playTime = static_cast<int>(row.Int(6));
    l.version = row.Text(7);
    l.processedAt = row.Text(8);
    return l;
}

// Reads a topic row into the lesson it belongs to, which also gives it its lesson_id.
template <typename Row>
void AddTopicFromRow(const Row& row, std::vector<LessonRecord>& lessons) {
    TopicRecord topic;
    topic.lessonPlayedId = row.Int(0);
    topic.lessonTopicPlayedId = row.Int(1);
    topic.lessonTopicId = static_cast<int>(row.Int(2));
    topic.extraInfo = row.Text(3);
    topic.beginDate = row.Text(4);
    topic.endDate = row.Text(5);
    topic.playTime = static_cast<int>(row.Int(6));
    topic.processedAt = row.Text(7);
    for (LessonRecord& l : lessons) {
        if (l.lessonPlayedId != topic.lessonPlayedId) continue;
        topic.lessonId = l.lessonId;
        l.topicPlayed.push_back(std::move(topic));
        return;
    }
}

} // namespace backend::columns
