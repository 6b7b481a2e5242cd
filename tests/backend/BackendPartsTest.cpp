#include <gtest/gtest.h>

#include "BackendOptions.h"
#include "BackendRecords.h"
#include "BackendServer.h"
#include "PasswordHasher.h"
#include "SignInLimiter.h"

using namespace backend;

namespace {
const std::string kToken = "0123456789abcdef0123456789abcdef";
}

TEST(BackendOptions, ParsesTheCommandLine) {
    ParsedOptions p = ParseBackendOptions(
        {"--port", "0", "--db", "a.db", "--host", "0.0.0.0", "--towns", "t.csv"}, kToken.c_str());
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.options.port, 0);
    EXPECT_EQ(p.options.db, "a.db");
    EXPECT_EQ(p.options.host, "0.0.0.0");
    EXPECT_EQ(p.options.townsFile, "t.csv");
    EXPECT_EQ(p.options.token, kToken);

    ParsedOptions defaults =
        ParseBackendOptions({"--db", "a.db", "--token", kToken}, "ffffffffffffffffffffffffffffffff");
    EXPECT_EQ(defaults.error, "");
    EXPECT_EQ(defaults.options.host, "127.0.0.1");
    EXPECT_EQ(defaults.options.port, 8080);
    EXPECT_EQ(defaults.options.token, kToken); // the command line wins over the environment

    EXPECT_TRUE(ParseBackendOptions({"--help"}, nullptr).options.help);
}

TEST(BackendOptions, RefusesBadCommandLines) {
    struct Case {
        std::vector<std::string> args;
        const char* env;
        std::string errorPart;
    };
    const std::vector<Case> cases = {
        {{"--db", "a.db"}, nullptr, "no app token"},
        {{"--db", "a.db"}, "", "no app token"},
        {{"--db", "a.db", "--token", "0123456789ABCDEF0123456789ABCDEF"}, nullptr, "32 lowercase"},
        {{"--db", "a.db", "--token", "0123"}, nullptr, "32 lowercase"},
        {{"--token", kToken}, nullptr, "--db FILE is required"},
        {{"--db", "a.db", "--port", "65536"}, kToken.c_str(), "--port"},
        {{"--db", "a.db", "--port", "80x"}, kToken.c_str(), "--port"},
        {{"--db"}, kToken.c_str(), "needs a value"},
        {{"--db", "a.db", "--verbose"}, kToken.c_str(), "unknown argument"},
    };
    for (const Case& c : cases) {
        ParsedOptions p = ParseBackendOptions(c.args, c.env);
        EXPECT_NE(p.error.find(c.errorPart), std::string::npos) << p.error;
        // A rejected token is a secret and is never echoed.
        EXPECT_EQ(p.error.find("0123456789ABCDEF"), std::string::npos);
    }
}

TEST(PasswordHasher, SaltedHashesVerifyOnlyTheirPassword) {
    PasswordHasher hasher(1000);
    std::string a = hasher.Hash("clave ñ");
    std::string b = hasher.Hash("clave ñ");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind("pbkdf2-sha256$1000$", 0), 0u);
    EXPECT_EQ(a.find("clave"), std::string::npos);
    EXPECT_TRUE(PasswordHasher::Verify("clave ñ", a));
    EXPECT_TRUE(PasswordHasher::Verify("clave ñ", b));
    EXPECT_FALSE(PasswordHasher::Verify("clave n", a));
    EXPECT_FALSE(PasswordHasher::Verify("", a));

    std::string hash = a.substr(a.rfind('$') + 1);
    std::string salt = a.substr(19, a.rfind('$') - 19);
    for (const std::string& broken :
         {std::string(""), std::string("clave ñ"), "sha1$1000$" + salt + "$" + hash,
          "pbkdf2-sha256$0$" + salt + "$" + hash, "pbkdf2-sha256$99999999999$" + salt + "$" + hash,
          "pbkdf2-sha256$1000$zz$" + hash, "pbkdf2-sha256$1000$" + salt + "$" + hash + "0",
          "pbkdf2-sha256$1000$" + salt})
        EXPECT_FALSE(PasswordHasher::Verify("clave ñ", broken)) << broken;
}

TEST(PasswordHasher, SecretsEqualComparesWholeTexts) {
    EXPECT_TRUE(SecretsEqual(kToken, kToken));
    EXPECT_FALSE(SecretsEqual(kToken, kToken.substr(0, 31)));
    EXPECT_FALSE(SecretsEqual(kToken, ""));
    EXPECT_TRUE(SecretsEqual("", ""));
}

TEST(SignInLimiter, BlocksWithinTheWindowOnly) {
    auto t = SignInLimiter::Clock::time_point(std::chrono::seconds(100));
    SignInLimiter limiter(3, std::chrono::seconds(60), [&] { return t; });
    limiter.RecordFailure("a");
    t += std::chrono::seconds(30);
    limiter.RecordFailure("a");
    limiter.RecordFailure("a");
    EXPECT_TRUE(limiter.IsBlocked("a"));
    EXPECT_FALSE(limiter.IsBlocked("b"));
    t += std::chrono::seconds(30); // the first failure leaves the window
    EXPECT_FALSE(limiter.IsBlocked("a"));
    limiter.RecordFailure("a");
    EXPECT_TRUE(limiter.IsBlocked("a"));
    limiter.RecordSuccess("a");
    EXPECT_FALSE(limiter.IsBlocked("a"));
}

TEST(DecodeForm, DecodesUrlEncodedBodies) {
    auto fields =
        DecodeForm("ps=0801+1990%2B1&user_json=%7B%22a%22%3A%22%C3%B1%22%7D&ps=second&flag&bad=%zz%4&=v");
    EXPECT_EQ(fields["ps"], "0801 1990+1");
    EXPECT_EQ(fields["user_json"], "{\"a\":\"ñ\"}");
    EXPECT_EQ(fields["flag"], "");
    EXPECT_EQ(fields["bad"], "%zz%4");
    EXPECT_EQ(fields[""], "v");
    EXPECT_TRUE(DecodeForm("").empty());
}

TEST(BackendRecords, ReadsContainersLeniently) {
    auto user =
        ParseUserContainer(R"({"user_json":{"id_code":"1","password":null,"unknown":[1],"town":"Tela"}})");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->idCode, "1");
    EXPECT_EQ(user->password, "");
    EXPECT_EQ(user->town, "Tela");

    auto lesson = ParseLessonContainer(
        R"({"lessons_played":{"user_id":7,"lesson_id":3,"topic_played":[{"lesson_topic_id":4}]}})");
    ASSERT_TRUE(lesson);
    EXPECT_EQ(lesson->userId, 7);
    ASSERT_EQ(lesson->topicPlayed.size(), 1u);
    EXPECT_EQ(lesson->topicPlayed[0].lessonTopicId, 4);
    // Deep nesting in an ignored field, closed and unclosed, must not exhaust the stack.
    const std::string deep(200000, '[');
    EXPECT_TRUE(ParseUserContainer(R"({"user_json":{"x":)" + deep + std::string(200000, ']') + "}}"));
    EXPECT_FALSE(ParseUserContainer(R"({"user_json":{"x":)" + deep));
    EXPECT_FALSE(ParseLessonContainer(R"({"lessons_played":{"lesson_id":4294967296}})"));
    EXPECT_FALSE(ParseLessonContainer(R"({"lessons_played":{"lesson_id":1.5}})"));
}

TEST(BackendRecords, WritesCompactJsonInRecordOrder) {
    LessonRecord lesson;
    lesson.userId = 7;
    lesson.lessonId = 3;
    TopicRecord topic;
    topic.lessonTopicId = 4;
    topic.extraInfo = "ñ";
    lesson.topicPlayed.push_back(topic);
    EXPECT_EQ(
        LessonAnswer(500, "OK", lesson),
        R"({"s":500,"m":"OK","lessons_played":{"user_id":7,"lesson_id":3,"game_data":"","begin_date":"",)"
        R"("end_date":"","play_time":0,"version":"","topic_played":[{"lesson_topic_id":4,"lesson_id":0,)"
        R"("extra_info":"ñ","begin_date":"","end_date":"","play_time":0,"lesson_topic_played_id":0,)"
        R"("lesson_played_id":0,"processed_at":""}],"lesson_played_id":0,"processed_at":""}})");
    UserRecord user;
    user.firstName = "bad \xff byte";
    EXPECT_NE(LoginAnswer(100, "OK", user).find("\"first_name\":\"bad \xEF\xBF\xBD byte\""),
              std::string::npos);
}

TEST(BackendRecords, ReadsTownsCsv) {
    auto towns = ParseTownsCsv(
        "codigo,departamento,municipio\r\n0101,Atlántida,La Ceiba\r\n\r\nbroken\n0102,Atlántida,El Porvenir");
    ASSERT_EQ(towns.size(), 2u);
    EXPECT_EQ(towns[0].name, "La Ceiba");
    EXPECT_EQ(towns[1].code, "0102");
}
