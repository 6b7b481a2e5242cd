#include "userdata/TempUserData.h"

#include "userdata/DateTimeUtils.h"
#include "userdata/NumberText.h"
#include "userdata/PersonalData.h"
#include "userdata/TovraPluginBridge.h"
#include "userdata/UserDataHooks.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <fmt/format.h>

namespace {

const char* const kFinished = "Finalizado";
const char* const kDefaultFormattedDate = "00/00/0000";

// "m" is stored as "0", anything else as "1".
std::string GenderToKey(const std::string& g) {
    // Text other than "m", including an empty one, becomes "1" and returns from GenderFromKey as
    // "f".
    return g == "m" ? "0" : "1";
}

// 0 is "m", any other value "f". A value that is not a number is "other" too: a save never fails on it.
std::string GenderFromKey(const std::string& v) {
    auto n = NumberText::ParseInt(v);
    return n && *n == 0 ? "m" : "f";
}

} // namespace

std::string TempUserData::GetDictData(const std::string& key, const std::string& defaultValue) const {
    // The default stands in for a missing key only; a key stored with empty text returns that
    // empty text.
    auto* v = userDict.Find(key);
    return v ? *v : defaultValue;
}

TempUserData TempUserData::GetDefault() {
    TempUserData d;
    auto& u = d.userDict;
    u.Set("Usuario.Nombre", "");
    u.Set("Usuario.Apellido", "");
    u.Set("Usuario.Genero", "0");
    u.Set("Usuario.NumeroIdentidad", "");
    u.Set("Usuario.FechaDeNacimiento", kDefaultFormattedDate);
    u.Set("Usuario.Telefono", "");
    u.Set("Usuario.Contrasena", "");
    u.Set("Usuario.Email", "");
    u.Set("Usuario.Municipio", "0");
    u.Set("Usuario.ModifiedAt", "");
    u.Set("Usuario.Marco", "0");
    u.Set("Usuario.Foto", "");
    u.Set("Cerdo.Genero", "1");
    for (int i = 0; i < 5; ++i)
        u.Set("Cerdo.ColorAccesorio" + std::to_string(i), "0");
    u.Set("Progreso.Registro", kFinished);
    d.BuildProgress();
    return d;
}

void TempUserData::BuildProgress() {
    userDict.Set("Progreso.Registro", kFinished);
    auto milestones = UserDataHooks::Milestones();
    std::size_t finished = 0;
    for (auto& milestone : milestones) {
        const Lesson* lesson = lessonsDict.Find(milestone.lessonID);
        if (!lesson) continue;
        // A lesson left before its closing screen is not finished, though it was played.
        if (milestone.lastTopicID > 0 && !lesson->GetLessonTopicWithID(milestone.lastTopicID)) continue;
        userDict.Set(milestone.progressKey, kFinished);
        ++finished;
    }
    if (!milestones.empty() && finished == milestones.size()) userDict.Set(kCourseFinishedKey, kFinished);
}

TempUserData TempUserData::FromUserData(const UserData& userData) {
    TempUserData d;
    auto& u = d.userDict;
    u.Set("Usuario.Nombre", userData.first_name);
    u.Set("Usuario.Apellido", userData.last_name);
    u.Set("Usuario.Genero", GenderToKey(userData.gender));
    u.Set("Usuario.NumeroIdentidad", userData.id_code);
    // A record without a readable birth date shows the form's empty date rather than a made-up one.
    std::string birth = DateTimeUtils::PHPDateToFormattedDate(userData.birthdate);
    u.Set("Usuario.FechaDeNacimiento", birth.empty() ? kDefaultFormattedDate : birth);
    u.Set("Usuario.Telefono", userData.phone_number);
    u.Set("Usuario.Contrasena", userData.password);
    u.Set("Usuario.Email", userData.email);

    long long townId = NumberText::ParseInt64(userData.town_id).value_or(0);
    u.Set("Usuario.Municipio", std::to_string(std::max<long long>(0, townId - municipalitiesIndexOffset)));
    if (!userData.town.empty()) {
        auto names = UserDataHooks::Municipalities();
        auto it = std::find(names.begin(), names.end(), userData.town);
        std::string index = it == names.end() ? "-1" : std::to_string(it - names.begin());
        u.Set("Usuario.Municipio", index);
        engine::Log::Info("Municipality index found: " + index);
    }

    u.Set("Usuario.ModifiedAt", userData.modified_at);
    u.Set("Usuario.Foto", userData.profile_pic);
    u.Set("Usuario.Id", userData.user_id);

    if (!userData.avatar_info.empty()) {
        AvatarInfo avatar;
        std::string error;
        if (engine::Json::FromJsonOverwrite(userData.avatar_info, avatar, &error)) {
            u.Set("Cerdo.Genero", GenderToKey(avatar.g));
            u.Set("Cerdo.ColorAccesorio0", avatar.c1);
            u.Set("Cerdo.ColorAccesorio1", avatar.c2);
            u.Set("Cerdo.ColorAccesorio2", avatar.c3);
            u.Set("Cerdo.ColorAccesorio3", avatar.c4);
            u.Set("Cerdo.ColorAccesorio4", avatar.c5);
            u.Set("Usuario.Marco", avatar.m);
        } else {
            engine::Log::Warning("The avatar of user " + PersonalData::Mask(userData.id_code) +
                                 " cannot be read: " + error);
        }
    }

    std::size_t topics = 0;
    for (auto& lesson : userData.lessons_played) {
        d.lessonsDict.Set(lesson.lesson_id, lesson);
        topics += lesson.topic_played.size();
    }
    engine::Log::Info(fmt::format("Added lessons {0} & {1} topics.", d.lessonsDict.Count(), topics));
    d.BuildProgress();
    return d;
}

// Not const, because it refreshes this object's progress entries at the end.
UserData TempUserData::ToUserData() {
    UserData r;
    r.first_name = GetDictData("Usuario.Nombre", "");
    r.last_name = GetDictData("Usuario.Apellido", "");
    r.gender = GenderFromKey(GetDictData("Usuario.Genero", "0"));
    r.privacy = "1";
    r.id_code = GetDictData("Usuario.NumeroIdentidad", "");
    // The 1930 date applies only when the key is missing. The form's "00/00/0000" goes out as
    // "0000-00-00 00:00:00", which FromUserData shows as "00/00/0000" again.
    r.birthdate = DateTimeUtils::FormttedDateToPHPDate(GetDictData("Usuario.FechaDeNacimiento", "1/1/1930"));
    r.phone_number = GetDictData("Usuario.Telefono", "");
    r.password = GetDictData("Usuario.Contrasena", "");
    r.email = GetDictData("Usuario.Email", "");

    auto names = UserDataHooks::Municipalities();
    long long index = NumberText::ParseInt64(GetDictData("Usuario.Municipio", "0")).value_or(0);
    // Clamping keeps the position valid for the lookup below: with 10 names, 12 becomes 9 and -1
    // becomes 0. An empty list is handled apart, since its upper bound would be -1, below the
    // lower one, which std::clamp does not allow.
    index = names.empty() ? 0 : std::clamp<long long>(index, 0, static_cast<long long>(names.size()) - 1);
    // Adds back the offset FromUserData took off, so a position inside the list returns to the
    // same id.
    r.town_id = std::to_string(index + municipalitiesIndexOffset);
    r.town = names.empty() ? std::string() : names[static_cast<std::size_t>(index)];

    r.profile_pic = GetDictData("Usuario.Foto", "");
    r.campaign_id = std::to_string(campaignId);
    engine::Log::Info("Cambapign is :" + r.campaign_id);
    r.device_name = TovraPluginBridge::GetUserEmail();
    r.user_id = GetDictData("Usuario.Id", "");

    AvatarInfo avatar(GenderFromKey(GetDictData("Cerdo.Genero", "0")),
                      GetDictData("Cerdo.ColorAccesorio0", "0"), GetDictData("Cerdo.ColorAccesorio1", "0"),
                      GetDictData("Cerdo.ColorAccesorio2", "0"), GetDictData("Cerdo.ColorAccesorio3", "0"),
                      GetDictData("Cerdo.ColorAccesorio4", "0"), GetDictData("Usuario.Marco", "0"));
    r.avatar_info = engine::Json::ToJson(avatar);

    // Lessons go out in the order they were first added to the dictionary, because it enumerates
    // by insertion.
    for (auto& [id, lesson] : lessonsDict) {
        r.lessons_played.push_back(lesson);
        engine::Log::Info("Lesson processed at: " + lesson.processed_at);
    }
    // The stored "Usuario.ModifiedAt" is not carried over; the record leaves with this field
    // empty.
    r.modified_at.clear();
    // This updates the dictionary of this object; r is already complete and does not change.
    BuildProgress();
    return r;
}
