/*
 * Gives keyed access to the notes a topic carries as JSON text in extra_info. That text is the
 * only store: each getter parses it afresh through ReadExtraInfo, and SetValueForKey parses it,
 * changes one pair and writes the whole text back. Nothing is cached, so a direct change to
 * extra_info shows in the next call, and every lookup costs a full parse.
 */
#include "userdata/LessonTopic.h"

#include "userdata/NumberText.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

using StringDictionary = SerializableDictionary<std::string, std::string>;

TOVRA_REGISTER_TYPE(LessonTopic, "LessonTopic");

void LessonTopic::Register(engine::TypeBuilder<LessonTopic>& t) {
    t.Setting("lesson_topic_id", &LessonTopic::lesson_topic_id);
    t.Setting("lesson_id", &LessonTopic::lesson_id);
    t.Setting("extra_info", &LessonTopic::extra_info);
    t.Setting("begin_date", &LessonTopic::begin_date);
    t.Setting("end_date", &LessonTopic::end_date);
    t.Setting("play_time", &LessonTopic::play_time);
    t.Setting("lesson_topic_played_id", &LessonTopic::lesson_topic_played_id);
    t.Setting("lesson_played_id", &LessonTopic::lesson_played_id);
    t.Setting("processed_at", &LessonTopic::processed_at);
}

std::optional<StringDictionary> LessonTopic::ReadExtraInfo() const {
    // No text is the normal state of a new topic, so it returns without a log entry.
    if (extra_info.empty()) return std::nullopt;
    StringDictionary dict;
    std::string error;
    // Rebuilding the dictionary can throw, for instance when its key and value lists differ in
    // length. Catching it here gives the same logged result as a plain false.
    try {
        if (engine::Json::FromJsonOverwrite(extra_info, dict, &error)) return dict;
    } catch (const std::exception& e) {
        error = e.what();
    }
    engine::Log::Error(
        fmt::format("The extra info of lesson topic {0} cannot be read: {1}", lesson_topic_id, error));
    return std::nullopt;
}

std::string LessonTopic::GetStringForkey(const std::string& key, const std::string& defaultValue) const {
    auto dict = ReadExtraInfo();
    if (!dict) return defaultValue;
    auto* v = dict->Find(key);
    // v points into the local dictionary, so the text is copied out before that goes away.
    return v ? *v : defaultValue;
}

int LessonTopic::GetIntForKey(const std::string& key, int defaultValue) const {
    auto dict = ReadExtraInfo();
    if (!dict) return defaultValue;
    auto* v = dict->Find(key);
    if (!v) return defaultValue;
    auto n = NumberText::ParseInt64(*v);
    // The low 32 bits, as the stored 64-bit number is narrowed.
    return n ? static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(*n))) : 0;
}

float LessonTopic::GetFloatForKey(const std::string& key, float defaultValue) const {
    auto dict = ReadExtraInfo();
    if (!dict) return defaultValue;
    auto* v = dict->Find(key);
    // The default covers a missing key or unreadable extra info; a value that is present must
    // parse.
    if (!v) return defaultValue;
    return NumberText::ParseFloatOrThrow(*v);
}

bool LessonTopic::ContainsKey(const std::string& key) const {
    auto dict = ReadExtraInfo();
    return dict && dict->ContainsKey(key);
}

void LessonTopic::SetValueForKey(const std::string& key, const std::string& value) {
    auto dict = ReadExtraInfo();
    // With empty or unreadable text the dictionary starts out blank, and extra_info afterwards
    // holds just this pair.
    if (!dict) dict.emplace();
    dict->Set(key, value);
    extra_info = engine::Json::ToJson(*dict);
    engine::Log::Info(
        fmt::format("Value {0} for key {1} set on lesson topic {2}", value, key, lesson_topic_id));
}
