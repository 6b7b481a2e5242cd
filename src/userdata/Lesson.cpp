/*
 * Describes a played lesson to the serializer, finds its topics by id and sums it up for sending.
 * CompleteData takes the lesson's span and play time from the dates of its topics, so it has to
 * run after the last topic is filled in. The lookups and the summary skip null entries in the
 * topic list.
 */
#include "userdata/Lesson.h"

#include "userdata/DateTimeUtils.h"
#include "userdata/UserDataHooks.h"

#include <cmath>
#include <limits>

TOVRA_REGISTER_TYPE(Lesson, "Lesson");

void Lesson::Register(engine::TypeBuilder<Lesson>& t) {
    t.Setting("user_id", &Lesson::user_id);
    t.Setting("lesson_id", &Lesson::lesson_id);
    t.Setting("game_data", &Lesson::game_data);
    t.Setting("begin_date", &Lesson::begin_date);
    t.Setting("end_date", &Lesson::end_date);
    t.Setting("play_time", &Lesson::play_time);
    t.Setting("version", &Lesson::version);
    // The elements are shared pointers; the codec in SharedRecordCodec.h writes each one as a
    // plain topic record.
    t.Setting("topic_played", &Lesson::topic_played);
    t.Setting("lesson_played_id", &Lesson::lesson_played_id);
    t.Setting("processed_at", &Lesson::processed_at);
}

// Compares ids, not objects, so a separate LessonTopic with the same id finds the stored one.
int Lesson::IndexOf(const LessonTopic& lessonTopic) const {
    for (std::size_t i = 0; i < topic_played.size(); ++i)
        if (topic_played[i] && topic_played[i]->lesson_topic_id == lessonTopic.lesson_topic_id)
            return static_cast<int>(i);
    return -1;
}

std::shared_ptr<LessonTopic> Lesson::GetLessonTopicWithID(int lessonTopicID) const {
    for (auto& t : topic_played)
        if (t && t->lesson_topic_id == lessonTopicID) return t;
    return nullptr;
}

std::string Lesson::AppVersion() {
    return UserDataHooks::AppVersion();
}

void Lesson::CompleteData() {
    // The limits start reversed, so the first topic's dates replace both.
    DateTime earliest = DateTime::MaxValue();
    DateTime latest = DateTime::MinValue();
    bool any = false;
    for (auto& t : topic_played) {
        if (!t) continue;
        any = true;
        // A date that cannot be read comes back as the current time, and so still takes part in
        // the span.
        DateTime b = DateTimeUtils::PHPStringToDateTime(t->begin_date);
        DateTime e = DateTimeUtils::PHPStringToDateTime(t->end_date);
        if (b < earliest) earliest = b;
        if (e > latest) latest = e;
    }
    // A lesson without topics would otherwise report year 9999 to year 1; it spans no time at all.
    if (!any) earliest = latest = DateTime::Now();
    begin_date = DateTimeUtils::DateTimeToPHPString(earliest);
    end_date = DateTimeUtils::DateTimeToPHPString(latest);
    // Whole seconds through single precision, halves to the even neighbour, as the backend expects.
    float seconds = static_cast<float>(latest.TotalSeconds() - earliest.TotalSeconds());
    // Dates decades apart (a damaged topic) would overflow an int: they are held at its limits.
    float rounded = std::nearbyint(seconds);
    // The bound is 2^31 because a float cannot hold the largest int exactly. Casting a value
    // outside the int range would be undefined.
    if (rounded >= 2147483648.0f)
        play_time = std::numeric_limits<int>::max();
    else if (rounded < -2147483648.0f)
        play_time = std::numeric_limits<int>::min();
    else
        play_time = static_cast<int>(rounded);
    version = AppVersion();
    game_data = "{avance:1}";
}
