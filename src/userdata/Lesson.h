#pragma once

#include "userdata/LessonTopic.h"
#include "userdata/SharedRecordCodec.h"

#include <memory>
#include <string>
#include <vector>

// One played lesson with its topics. Topics are shared: a screen keeps the topic it fills while the
// lesson's list grows, as the lesson, the user dictionary and the record being sent all see one topic.
class Lesson {
public:
    int user_id = 0;
    int lesson_id = 0;
    std::string game_data;
    std::string begin_date;
    std::string end_date;
    int play_time = 0;
    std::string version;
    std::vector<std::shared_ptr<LessonTopic>> topic_played;
    int lesson_played_id = 0;
    std::string processed_at;

    Lesson() = default;
    explicit Lesson(int lessonId) : lesson_id(lessonId) {}
    Lesson(int userId, int lessonId) : user_id(userId), lesson_id(lessonId) {}

    // Position of the first topic with the same lesson_topic_id, or -1.
    int IndexOf(const LessonTopic& lessonTopic) const;
    // The first topic with that id, or null.
    std::shared_ptr<LessonTopic> GetLessonTopicWithID(int lessonTopicID) const;
    // Fills begin_date, end_date, play_time, version and game_data from the topics before sending.
    void CompleteData();

    // The app's version text written by CompleteData.
    static std::string AppVersion();

    static void Register(engine::TypeBuilder<Lesson>& t);
};
