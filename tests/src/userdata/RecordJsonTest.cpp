/*
 * Pins the exact JSON text of the user records and backend results, and checks how such text is
 * read back. Records are built in code, written with ToJson and compared as whole strings, so the
 * order of fields counts as much as their values. The reading tests go the other way through
 * FromJson, with complete, partial and odd input. The texts of the empty records are shared
 * constants, because containers and results nest the same records.
 */
#include "userdata/BackendResults.h"
#include "userdata/UserData.h"

#include "engine/core/Json.h"

#include <gtest/gtest.h>

namespace {

// A default user as text: the text fields are "" and both lists are []. It is also nested in the
// container, login and registration cases, so a field added to the user or moved has to be changed
// here too.
const char* const kEmptyUser =
    R"({"user_id":"","first_name":"","last_name":"","gender":"","privacy":"","id_code":"","birthdate":"",)"
    R"("phone_number":"","password":"","email":"","town_id":"","town":"","profile_pic":"","campaign_id":"",)"
    R"("device_name":"","avatar_info":"","register_at":"","modified_at":"","lessons_played":[],"topics_played":[]})";
// extra_info is an empty text here, not an empty pair of lists; the lists appear once a key has
// been set.
const char* const kEmptyTopic =
    R"({"lesson_topic_id":0,"lesson_id":0,"extra_info":"","begin_date":"","end_date":"",)"
    R"("play_time":0,"lesson_topic_played_id":0,"lesson_played_id":0,"processed_at":""})";
// Nested again in the lesson result case. The lesson container case spells out its own text
// because its ids, 7 and 3, are not zero.
const char* const kEmptyLesson =
    R"({"user_id":0,"lesson_id":0,"game_data":"","begin_date":"","end_date":"",)"
    R"("play_time":0,"version":"","topic_played":[],"lesson_played_id":0,"processed_at":""})";

// Builds a user with three lessons of two topics each, with accents, slashes and quotes in the
// values, so that one round trip covers both nesting and escaping.
UserData RealisticUser() {
    UserData u("0801-1990-12345");
    u.user_id = "42";
    u.first_name = "María José";
    u.last_name = "Núñez Peña";
    u.gender = "f";
    u.privacy = "1";
    u.birthdate = "1990-3-5 00:00:00";
    u.phone_number = "99887766";
    u.password = "año/2019\"x\"";
    u.email = "maria@example.org";
    u.town_id = "17";
    u.town = "San Pedro Sula";
    u.profile_pic = "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEw8UHRofHh0aHBwg";
    u.campaign_id = "3";
    u.device_name = "owner@example.org";
    // The avatar is stored as JSON inside a text field, so its quotes are escaped when the user
    // itself is written.
    u.avatar_info = engine::Json::ToJson(AvatarInfo("f", "1", "2", "3", "4", "0", "2"));
    u.modified_at = "2019-03-05 14:07:09";
    for (int l = 1; l <= 3; ++l) {
        Lesson lesson(42, l);
        for (int t = 1; t <= 2; ++t) {
            // Gives the ids 101, 102, 201, 202, 301 and 302, so a topic's id tells its lesson and
            // position.
            auto topic = std::make_shared<LessonTopic>(l * 100 + t);
            topic->begin_date = "2019-03-05 10:00:00";
            topic->end_date = "2019-03-05 10:05:00";
            topic->play_time = 300;
            // Stores "1" or "2" by position, which lets the round trip test tell the two topics of
            // a lesson apart.
            topic->SetValueForKey("help_button", std::to_string(t));
            lesson.topic_played.push_back(topic);
        }
        // Has to follow the loop above, since it computes from the topics. Both topics cover the
        // same five minutes, so the lesson's play time is 300 and not 600.
        lesson.CompleteData();
        u.lessons_played.push_back(lesson);
    }
    return u;
}

} // namespace

// The texts the backend and the stored files share, byte for byte.
TEST(RecordJson, WritesEachRecordInItsTableOrder) {
    // The name is printed when a comparison fails, as the long texts alone would not show quickly
    // which record differs.
    struct Case {
        const char* name;
        std::string actual;
        std::string expected;
    };
    LessonTopic topic(12);
    // Makes extra_info hold JSON of its own, so the expected text below has a backslash before
    // each inner quote.
    topic.SetValueForKey("help_button", "2");
    topic.begin_date = "2019-03-05 09:05:03";
    UserLoginResult login;
    login.s = 101;
    login.m = "ERROR_101";
    UserProfilePicResult pic;
    pic.s = 400;
    pic.url = "http://127.0.0.1/p/1.jpg";
    // Where a shared text is joined in, the first piece is made a std::string, because two plain C
    // strings cannot be added with +.
    Case cases[] = {
        {"empty user", engine::Json::ToJson(UserData()), kEmptyUser},
        {"empty topic", engine::Json::ToJson(LessonTopic()), kEmptyTopic},
        {"empty lesson", engine::Json::ToJson(Lesson()), kEmptyLesson},
        {"avatar", engine::Json::ToJson(AvatarInfo("f", "0", "1", "2", "3", "4", "5")),
         R"({"g":"f","c1":"0","c2":"1","c3":"2","c4":"3","c5":"4","m":"5"})"},
        {"topic with extra info", engine::Json::ToJson(topic),
         R"({"lesson_topic_id":12,"lesson_id":0,"extra_info":"{\"keys\":[\"help_button\"],\"values\":[\"2\"]}",)"
         R"("begin_date":"2019-03-05 09:05:03","end_date":"","play_time":0,"lesson_topic_played_id":0,)"
         R"("lesson_played_id":0,"processed_at":""})"},
        {"container", engine::Json::ToJson(UserDataContainer()),
         std::string(R"({"user_json":)") + kEmptyUser + "}"},
        {"lesson container", engine::Json::ToJson(LessonContainer(Lesson(7, 3))),
         R"({"lessons_played":{"user_id":7,"lesson_id":3,"game_data":"","begin_date":"","end_date":"","play_time":0,)"
         R"("version":"","topic_played":[],"lesson_played_id":0,"processed_at":""}})"},
        {"login result", engine::Json::ToJson(login),
         std::string(R"({"s":101,"m":"ERROR_101","user_data":)") + kEmptyUser + "}"},
        {"registration result", engine::Json::ToJson(UserRegistrationResult()),
         std::string(R"({"s":0,"m":"","user_json":)") + kEmptyUser + "}"},
        {"picture result", engine::Json::ToJson(pic), R"({"s":400,"m":"","url":"http://127.0.0.1/p/1.jpg"})"},
        {"lesson result", engine::Json::ToJson(LessonReportResult()),
         std::string(R"({"s":0,"m":"","lessons_played":)") + kEmptyLesson + "}"},
        {"catalogue", engine::Json::ToJson(MunicipalitiesCatalogData()), "{}"},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(RecordJson, RealisticUserRoundTripsByteForByte) {
    UserData u = RealisticUser();
    std::string text = engine::Json::ToJson(UserDataContainer(u));
    // Raw UTF-8, "/" unescaped, quotes escaped.
    EXPECT_NE(text.find(R"("first_name":"María José")"), std::string::npos);
    EXPECT_NE(text.find(R"("password":"año/2019\"x\"")"), std::string::npos);
    EXPECT_NE(text.find(R"("avatar_info":"{\"g\":\"f\",\"c1\":\"1\",)"), std::string::npos);

    auto back = engine::Json::FromJson<UserDataContainer>(text);
    EXPECT_EQ(back.user_json.first_name, "María José");
    EXPECT_EQ(back.user_json.password, u.password);
    // The sizes are asserted before indexing, so a short list ends the test instead of being read
    // past its end.
    ASSERT_EQ(back.user_json.lessons_played.size(), 3u);
    ASSERT_EQ(back.user_json.lessons_played[2].topic_played.size(), 2u);
    // This is topic 302, the second of the third lesson, whose help_button was set to "2". Reading
    // it goes through the JSON text nested in extra_info, so that has to survive the trip as well.
    EXPECT_EQ(back.user_json.lessons_played[2].topic_played[1]->GetIntForKey("help_button", 0), 2);
    EXPECT_EQ(back.user_json.lessons_played[0].play_time, 300);
    // Writing the read record again compares the remaining fields at once, without naming each of
    // them.
    EXPECT_EQ(engine::Json::ToJson(back), text);
}

TEST(RecordJson, MissingFieldsKeepDefaultsAndUnknownNamesAreIgnored) {
    // Leaves fields out at three levels, user, lesson and topic, and adds unknown names to the
    // user and the topic. The unknown object with a list inside has to be skipped as a whole for
    // the lessons after it to be read.
    auto u = engine::Json::FromJson<UserData>(
        R"({"first_name":"Ana","unknown":{"x":[1,2]},"lessons_played":[{"lesson_id":5,"topic_played":[{"lesson_topic_id":9,"extra":1}]}]})");
    EXPECT_EQ(u.first_name, "Ana");
    EXPECT_EQ(u.modified_at, "");
    EXPECT_TRUE(u.topics_played.empty());
    ASSERT_EQ(u.lessons_played.size(), 1u);
    EXPECT_EQ(u.lessons_played[0].lesson_id, 5);
    EXPECT_EQ(u.lessons_played[0].user_id, 0);
    ASSERT_EQ(u.lessons_played[0].topic_played.size(), 1u);
    EXPECT_EQ(u.lessons_played[0].topic_played[0]->lesson_topic_id, 9);

    // An absent modified_at and topics_played write as "" and [].
    std::string text = engine::Json::ToJson(u);
    EXPECT_NE(text.find(R"("modified_at":"","lessons_played":[)"), std::string::npos);
    EXPECT_NE(text.find(R"(,"topics_played":[]})"), std::string::npos);
}

TEST(RecordJson, NullTopicsInTextNeverBecomeNullPointers) {
    // The null and the number 7 keep their places as topic objects instead of being dropped, so
    // the list has three entries and the real topic sits at index 2. Code that walks topic_played
    // after a read can then dereference its entries.
    auto lesson = engine::Json::FromJson<Lesson>(R"({"topic_played":[null,7,{"lesson_topic_id":3}]})");
    ASSERT_EQ(lesson.topic_played.size(), 3u);
    for (auto& t : lesson.topic_played)
        ASSERT_NE(t, nullptr);
    EXPECT_EQ(lesson.topic_played[2]->lesson_topic_id, 3);
}

TEST(RecordJson, ConstructorsSetTheirFields) {
    EXPECT_EQ(UserData("123").id_code, "123");
    // With one argument the number is the lesson id; with two, the user id comes first.
    Lesson a(4), b(9, 4);
    EXPECT_EQ(a.lesson_id, 4);
    EXPECT_EQ(a.user_id, 0);
    EXPECT_EQ(b.user_id, 9);
    EXPECT_EQ(b.lesson_id, 4);
}

TEST(RecordJson, NumbersBeyondAnyIntKeepTheDefault) {
    // 1e300 and -1e19 lie outside even the 64-bit range, so those fields stay at 0 instead of
    // taking a cut-down number. 12.0 has no fraction and is read as 12.
    auto lesson = engine::Json::FromJson<Lesson>(
        R"({"user_id":1e300,"lesson_id":-1e19,"play_time":12.0,"lesson_played_id":9223372036854775808})");
    EXPECT_EQ(lesson.user_id, 0);
    EXPECT_EQ(lesson.lesson_id, 0);
    EXPECT_EQ(lesson.play_time, 12);
}
