#pragma once

#include "userdata/SerializableDictionary.h"

#include <optional>
#include <string>

namespace engine {
template <class T>
class TypeBuilder;
}

// One played topic (one screen of a lesson) with what the user did there as key/value text.
class LessonTopic {
public:
    int lesson_topic_id = 0;
    int lesson_id = 0;
    // A SerializableDictionary<string, string> as JSON text; empty when nothing was recorded.
    std::string extra_info;
    std::string begin_date;
    std::string end_date;
    int play_time = 0;
    int lesson_topic_played_id = 0;
    int lesson_played_id = 0;
    std::string processed_at;

    LessonTopic() = default;
    explicit LessonTopic(int lessonTopicId) : lesson_topic_id(lessonTopicId) {}

    std::string GetStringForkey(const std::string& key, const std::string& defaultValue) const;
    // A stored value that is not a whole number reads as 0, not as the default.
    int GetIntForKey(const std::string& key, int defaultValue) const;
    // A stored value that is not a number throws std::invalid_argument.
    float GetFloatForKey(const std::string& key, float defaultValue) const;
    void SetValueForKey(const std::string& key, const std::string& value);
    bool ContainsKey(const std::string& key) const;

    // The dictionary held in extra_info; empty when there is none. Text that cannot be read is
    // logged and counts as none, so one damaged topic never stops a screen.
    std::optional<SerializableDictionary<std::string, std::string>> ReadExtraInfo() const;

    static void Register(engine::TypeBuilder<LessonTopic>& t);
};
