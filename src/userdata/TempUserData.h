#pragma once

#include "userdata/Lesson.h"
#include "userdata/SerializableDictionary.h"
#include "userdata/UserData.h"

#include <string>

// The signed-in user's data while the app runs: the user keys ("Usuario.Nombre", "Cerdo.Genero", ...)
// and keys set by the scenes, as text, plus the played lessons by id. Converts to and from UserData.
class TempUserData {
public:
    SerializableDictionary<std::string, std::string> userDict;
    SerializableDictionary<int, Lesson> lessonsDict;

    // Set by the app manager at start-up from the settings.
    static inline int campaignId = 0;
    static inline int municipalitiesIndexOffset = 0;

    static TempUserData GetDefault();
    static TempUserData FromUserData(const UserData& userData);
    UserData ToUserData();
    // Set once every lesson milestone is finished, whatever the order the lessons were played in.
    static constexpr const char* kCourseFinishedKey = "Progreso.Curso";

    // Marks registration and every milestone whose lesson was played as "Finalizado", and the whole
    // course once every milestone is.
    void BuildProgress();
    std::string GetDictData(const std::string& key, const std::string& defaultValue) const;
};
