#pragma once

#include "userdata/Lesson.h"
#include "userdata/LessonTopic.h"

#include <string>
#include <vector>

// The piggy-bank avatar, held as JSON text in UserData::avatar_info.
class AvatarInfo {
public:
    std::string g;  // pig's gender, "m" or "f"
    std::string c1; // colour indexes of accessories 0..4, decimal text
    std::string c2;
    std::string c3;
    std::string c4;
    std::string c5;
    std::string m; // photo frame index, decimal text

    AvatarInfo() = default;
    AvatarInfo(std::string g, std::string c1, std::string c2, std::string c3, std::string c4, std::string c5,
               std::string m);

    static void Register(engine::TypeBuilder<AvatarInfo>& t);
};

// The user record: the same text goes to the user's file and to the backend.
class UserData {
public:
    std::string user_id;
    std::string first_name;
    std::string last_name;
    std::string gender;
    std::string privacy;
    std::string id_code;
    std::string birthdate;
    std::string phone_number;
    std::string password;
    std::string email;
    std::string town_id;
    std::string town;
    std::string profile_pic;
    std::string campaign_id;
    std::string device_name;
    std::string avatar_info;
    std::string register_at;
    // Empty: not accepted by the backend since the last save on the device.
    std::string modified_at;
    std::vector<Lesson> lessons_played;
    // Never filled by the app.
    std::vector<LessonTopic> topics_played;

    UserData() = default;
    explicit UserData(std::string userID) : id_code(std::move(userID)) {}

    static void Register(engine::TypeBuilder<UserData>& t);
};

// The content of a user's file and of the form field "user_json".
class UserDataContainer {
public:
    UserData user_json;

    UserDataContainer() = default;
    explicit UserDataContainer(UserData user) : user_json(std::move(user)) {}

    static void Register(engine::TypeBuilder<UserDataContainer>& t);
};
