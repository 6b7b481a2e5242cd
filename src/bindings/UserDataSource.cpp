/*
 * Picks the store a key is read from and reads it, with empty text or 0 as the default. GetString
 * and GetInt both ask Topic, so they follow the same order of stores.
 */
#include "bindings/UserDataSource.h"

#include "screens/Screen.h"
#include "userdata/LessonTopic.h"
#include "userdata/UserDataManager.h"

using Tovra::Framework::Screen;

LessonTopic* CurrentScreenTopic() {
    Screen* screen = Screen::current();
    // Lesson id 0 means the screen belongs to no lesson.
    if (!screen || screen->lessonId == 0) return nullptr;
    return &screen->lessonTopic();
}

LessonTopic* UserDataSource::Topic() const {
    // One id alone is not enough: lesson 3 with topic 0 falls through to the lines below.
    if (specificLessonId != 0 && specificTopicId != 0)
        return UserDataManager::GetLessonTopic(specificLessonId, specificTopicId).get();
    if (skipScreenTopic) return nullptr;
    return CurrentScreenTopic();
}

std::string UserDataSource::GetString(const std::string& key) const {
    if (LessonTopic* topic = Topic()) return topic->GetStringForkey(key, "");
    return UserDataManager::GetStringForkey(key, "");
}

int UserDataSource::GetInt(const std::string& key) const {
    if (LessonTopic* topic = Topic()) return topic->GetIntForKey(key, 0);
    return UserDataManager::GetIntForKey(key, 0);
}
