/*
 * Ties the fields of the user record, its avatar and its file container to the names under which
 * the type registry reads and writes them. The container wraps the record, which in turn holds the
 * lessons and topics as lists. The names are part of the stored format: renaming one here would
 * cut the field off from files already written.
 */
#include "userdata/UserData.h"

TOVRA_REGISTER_TYPE(AvatarInfo, "AvatarInfo");
TOVRA_REGISTER_TYPE(UserData, "UserData");
TOVRA_REGISTER_TYPE(UserDataContainer, "UserDataContainer");

// Inside each initializer's parentheses the name means the parameter, outside it the member, so
// each argument is moved into the field of the same name.
AvatarInfo::AvatarInfo(std::string g, std::string c1, std::string c2, std::string c3, std::string c4,
                       std::string c5, std::string m)
    : g(std::move(g)), c1(std::move(c1)), c2(std::move(c2)), c3(std::move(c3)), c4(std::move(c4)),
      c5(std::move(c5)), m(std::move(m)) {}

void AvatarInfo::Register(engine::TypeBuilder<AvatarInfo>& t) {
    t.Setting("g", &AvatarInfo::g);
    t.Setting("c1", &AvatarInfo::c1);
    t.Setting("c2", &AvatarInfo::c2);
    t.Setting("c3", &AvatarInfo::c3);
    t.Setting("c4", &AvatarInfo::c4);
    t.Setting("c5", &AvatarInfo::c5);
    t.Setting("m", &AvatarInfo::m);
}

void UserData::Register(engine::TypeBuilder<UserData>& t) {
    t.Setting("user_id", &UserData::user_id);
    t.Setting("first_name", &UserData::first_name);
    t.Setting("last_name", &UserData::last_name);
    t.Setting("gender", &UserData::gender);
    t.Setting("privacy", &UserData::privacy);
    t.Setting("id_code", &UserData::id_code);
    t.Setting("birthdate", &UserData::birthdate);
    t.Setting("phone_number", &UserData::phone_number);
    t.Setting("password", &UserData::password);
    t.Setting("email", &UserData::email);
    t.Setting("town_id", &UserData::town_id);
    t.Setting("town", &UserData::town);
    t.Setting("profile_pic", &UserData::profile_pic);
    t.Setting("campaign_id", &UserData::campaign_id);
    t.Setting("device_name", &UserData::device_name);
    // Registered as a plain string: the avatar is JSON text inside the record's JSON, not a nested
    // object.
    t.Setting("avatar_info", &UserData::avatar_info);
    t.Setting("register_at", &UserData::register_at);
    t.Setting("modified_at", &UserData::modified_at);
    t.Setting("lessons_played", &UserData::lessons_played);
    t.Setting("topics_played", &UserData::topics_played);
}

void UserDataContainer::Register(engine::TypeBuilder<UserDataContainer>& t) {
    // TovraSaveCache::LoadUserData looks for this same name before it reads the container, so the
    // two must change together.
    t.Setting("user_json", &UserDataContainer::user_json);
}
