#include "userdata/SerializableDictionary.h"

#include "userdata/Lesson.h"

namespace {
using StringDictionary = SerializableDictionary<std::string, std::string>;
using LessonDictionary = SerializableDictionary<int, Lesson>;
} // namespace

// The instances the app stores: a topic's extra info and the user dictionary, and the lessons by id.
TOVRA_REGISTER_TYPE(StringDictionary, "SerializableDictionary<String,String>");
TOVRA_REGISTER_TYPE(LessonDictionary, "SerializableDictionary<Int32,Lesson>");
