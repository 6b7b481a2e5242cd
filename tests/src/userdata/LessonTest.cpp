/*
 * Covers the key and value store of a lesson topic, kept as JSON text in extra_info, and the way a
 * lesson sums up its topics. The getters read the stored text again, so a test can damage
 * extra_info directly and see what they make of it. CompleteData takes the earliest begin and the
 * latest end among the topics and derives play_time from them. The log capture, the LC_ALL
 * variable and the version hook are shared by the whole process, so tests set or clear what they
 * depend on.
 */
#include "userdata/Lesson.h"
#include "userdata/DateTimeUtils.h"
#include "userdata/UserDataHooks.h"

#include "engine/core/Log.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>

TEST(LessonTopicValues, SettingAKeyTwiceKeepsOnePair) {
    engine::Log::ClearCapture();
    LessonTopic t(31);
    EXPECT_FALSE(t.ContainsKey("help_button"));
    t.SetValueForKey("help_button", "2");
    EXPECT_EQ(t.extra_info, R"({"keys":["help_button"],"values":["2"]})");
    EXPECT_TRUE(engine::Log::Contains("Value 2 for key help_button set on lesson topic 31"));
    t.SetValueForKey("audio_button", "1");
    // Keys and values are two parallel lists matched by position. Setting help_button again
    // changes the value in its old place, so the order stays.
    t.SetValueForKey("help_button", "3");
    EXPECT_EQ(t.extra_info, R"({"keys":["help_button","audio_button"],"values":["3","1"]})");
    EXPECT_TRUE(t.ContainsKey("audio_button"));
}

namespace {
// The device culture comes from the environment on a desktop.
class ScopedCulture {
public:
    // LC_ALL belongs to the whole process, so the destructor puts it back when the scope ends. The
    // old text is copied because setenv may change what getenv pointed to.
    explicit ScopedCulture(const char* locale) {
        if (const char* old = std::getenv("LC_ALL")) saved = old;
        setenv("LC_ALL", locale, 1);
    }
    ~ScopedCulture() {
        if (saved.empty())
            unsetenv("LC_ALL");
        else
            setenv("LC_ALL", saved.c_str(), 1);
    }

private:
    std::string saved;
};
} // namespace

TEST(LessonTopicValues, GettersReadTheStoredText) {
    ScopedCulture culture("en_US.UTF-8");
    LessonTopic t;
    EXPECT_EQ(t.GetStringForkey("a", "dflt"), "dflt");
    EXPECT_EQ(t.GetIntForKey("a", 5), 5);
    EXPECT_FLOAT_EQ(t.GetFloatForKey("a", 1.5f), 1.5f);
    t.SetValueForKey("word", "sí");
    t.SetValueForKey("n", "-12");
    t.SetValueForKey("big", "4294967297"); // 2^32 + 1: the low 32 bits are 1
    t.SetValueForKey("f", "2.25");
    EXPECT_EQ(t.GetStringForkey("word", ""), "sí");
    EXPECT_EQ(t.GetStringForkey("missing", "x"), "x");
    EXPECT_EQ(t.GetIntForKey("n", 5), -12);
    EXPECT_EQ(t.GetIntForKey("big", 5), 1);
    // Not a number: 0, not the default; a missing key: the default.
    EXPECT_EQ(t.GetIntForKey("word", 5), 0);
    EXPECT_EQ(t.GetIntForKey("missing", 5), 5);
    EXPECT_FLOAT_EQ(t.GetFloatForKey("f", 0), 2.25f);
    // Unlike the integer getter, which gives 0 for this word, the float getter throws.
    EXPECT_THROW(t.GetFloatForKey("word", 0), std::invalid_argument);
}

TEST(LessonTopicValues, DamagedExtraInfoReadsAsNoneAndIsReplacedOnWrite) {
    // Besides text that is no JSON, this covers lists of unequal length, a key given twice and
    // JSON of the wrong shape. These read as empty, and the next write replaces the text instead
    // of adding to it.
    struct Case {
        const char* text;
    } cases[] = {{"not json"},
                 {R"({"keys":["a","b"],"values":["1"]})"},
                 {R"({"keys":["a","a"],"values":["1","2"]})"},
                 {"[1,2]"},
                 {R"({"keys":"a","values":7})"}};
    for (auto& c : cases) {
        engine::Log::ClearCapture();
        LessonTopic t(8);
        t.extra_info = c.text;
        EXPECT_EQ(t.GetStringForkey("a", "d"), "d") << c.text;
        EXPECT_FALSE(t.ContainsKey("a")) << c.text;
        t.SetValueForKey("k", "v");
        EXPECT_EQ(t.GetStringForkey("k", ""), "v") << c.text;
    }
    LessonTopic mismatch(8);
    mismatch.extra_info = R"({"keys":["a","b"],"values":["1"]})";
    engine::Log::ClearCapture();
    mismatch.ContainsKey("a");
    EXPECT_TRUE(engine::Log::Contains("there are 2 keys and 1 values after deserialization.",
                                      engine::LogLevel::Error));
}

TEST(LessonLookup, IndexOfAndTopicWithIdFindTheFirstMatch) {
    Lesson lesson(3);
    for (int id : {10, 11, 10})
        lesson.topic_played.push_back(std::make_shared<LessonTopic>(id));
    // A fresh topic with only the id given is found, so the match goes by id. 10 stands at places
    // 0 and 2, and the first is returned.
    EXPECT_EQ(lesson.IndexOf(LessonTopic(10)), 0);
    EXPECT_EQ(lesson.IndexOf(LessonTopic(11)), 1);
    EXPECT_EQ(lesson.IndexOf(LessonTopic(12)), -1);
    EXPECT_EQ(lesson.GetLessonTopicWithID(10), lesson.topic_played[0]);
    EXPECT_EQ(lesson.GetLessonTopicWithID(99), nullptr);
}

namespace {
std::shared_ptr<LessonTopic> Topic(const char* begin, const char* end) {
    auto t = std::make_shared<LessonTopic>();
    t->begin_date = begin;
    t->end_date = end;
    return t;
}
} // namespace

TEST(LessonCompleteData, SpansItsTopics) {
    UserDataHooks::appVersion = [] { return std::string("2.3.1"); };
    Lesson lesson(1);
    // The topics are out of order, and two minutes lie between them. The span from 10:00:00 to
    // 10:09:30 is 570 seconds, while adding up the topics would give only 450.
    lesson.topic_played.push_back(Topic("2019-03-05 10:07:00", "2019-03-05 10:09:30"));
    lesson.topic_played.push_back(Topic("2019-03-05 10:00:00", "2019-03-05 10:05:00"));
    lesson.CompleteData();
    EXPECT_EQ(lesson.begin_date, "2019-03-05 10:00:00");
    EXPECT_EQ(lesson.end_date, "2019-03-05 10:09:30");
    EXPECT_EQ(lesson.play_time, 570);
    EXPECT_EQ(lesson.version, "2.3.1");
    EXPECT_EQ(lesson.game_data, "{avance:1}");
}

TEST(LessonCompleteData, AcrossMidnightAndWithoutTopics) {
    Lesson lesson(1);
    lesson.topic_played.push_back(Topic("2019-12-31 23:59:00", "2020-01-01 00:01:00"));
    lesson.CompleteData();
    EXPECT_EQ(lesson.play_time, 120);
    EXPECT_FALSE(lesson.version.empty());

    // With no topics there is no earliest or latest date, so begin and end must be the same date
    // and not fall in 9999, the year of DateTime::MaxValue.
    Lesson empty(2);
    empty.CompleteData();
    EXPECT_EQ(empty.play_time, 0);
    EXPECT_EQ(empty.begin_date, empty.end_date);
    EXPECT_NE(empty.begin_date.substr(0, 4), "9999");
}

TEST(LessonCompleteData, AnUnreadableDateCountsAsNow) {
    engine::Log::ClearCapture();
    Lesson lesson(1);
    lesson.topic_played.push_back(Topic("2019-03-05 10:00:00", "broken"));
    lesson.CompleteData();
    EXPECT_EQ(lesson.begin_date, "2019-03-05 10:00:00");
    auto end = DateTimeUtils::TryParse(lesson.end_date);
    ASSERT_TRUE(end);
    // The clock moves on between CompleteData and this check, hence the five seconds of leeway.
    EXPECT_LE(std::llabs(end->TotalSeconds() - DateTime::Now().TotalSeconds()), 5);
    EXPECT_GT(lesson.play_time, 0);
    EXPECT_TRUE(engine::Log::Contains("broken", engine::LogLevel::Warning));
}

TEST(LessonCompleteData, DatesCenturiesApartStayWithinAnInt) {
    Lesson lesson(1);
    // Nearly 9999 years are over 300 thousand million seconds, while a 32-bit int ends at
    // 2147483647. The play time stops at the upper limit, or at the lower one when the dates are
    // swapped.
    lesson.topic_played.push_back(Topic("0001-01-01 00:00:00", "9999-12-31 23:59:59"));
    lesson.CompleteData();
    EXPECT_EQ(lesson.play_time, std::numeric_limits<int>::max());
    lesson.topic_played[0] = Topic("9999-12-31 23:59:59", "0001-01-01 00:00:00");
    lesson.CompleteData();
    EXPECT_EQ(lesson.play_time, std::numeric_limits<int>::min());
}

TEST(LessonTopicValues, FloatsReadInTheDeviceCulture) {
    LessonTopic t;
    // Both texts are stored before a culture is set, so the separator is judged when the number is
    // read: a comma in es_ES, a point in en_US.
    t.SetValueForKey("es", "2,25");
    t.SetValueForKey("en", "2.25");
    {
        ScopedCulture culture("es_ES.UTF-8");
        EXPECT_FLOAT_EQ(t.GetFloatForKey("es", 0), 2.25f);
    }
    {
        ScopedCulture culture("en_US.UTF-8");
        EXPECT_FLOAT_EQ(t.GetFloatForKey("en", 0), 2.25f);
        // A well-formed number, but beyond the largest float of about 3.4e38, so it throws as a
        // word does.
        t.SetValueForKey("huge", "1e300");
        EXPECT_THROW(t.GetFloatForKey("huge", 0), std::invalid_argument);
    }
}
