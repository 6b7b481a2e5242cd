#pragma once

#include "engine/ui/EnumNames.h"

#include <string>

class LessonTopic;

enum class EComparsion : int { GreatherThan = 0, LowerThan = 1, Equal = 2 };

namespace engine {
TOVRA_UI_ENUM_NAMES(::EComparsion, {"GreatherThan", 0}, {"LowerThan", 1}, {"Equal", 2});
} // namespace engine

// Where the reading components find a key: a named topic when both ids are set, else the current
// lesson screen's topic, else the user dictionary.
struct UserDataSource {
    int specificLessonId = 0;
    int specificTopicId = 0;
    // Skip the current screen's topic and read the dictionary instead.
    bool skipScreenTopic = false;

    // The topic to read, or null for the user dictionary.
    LessonTopic* Topic() const;
    std::string GetString(const std::string& key) const;
    // Throws std::invalid_argument for a stored value that is not a whole number.
    int GetInt(const std::string& key) const;
};

// The current lesson screen's topic, or null when no screen of a lesson is current.
LessonTopic* CurrentScreenTopic();
