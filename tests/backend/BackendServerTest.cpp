#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "BackendFixture.h"

using namespace backendtest;

TEST_F(BackendServerTest, ConnectivityCheckAnswersWithoutToken) {
    // A bare client that sends no token header, as a plain connectivity check would.
    httplib::Client client("127.0.0.1", port);
    auto result = client.Get("/");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
}

TEST_F(BackendServerTest, RequestsWithoutTheRightTokenAreRefusedOnEveryEndpoint) {
    // recordField is the name under which the endpoint's answer carries its record.
    struct Case {
        std::string method, path, recordField;
    };
    const std::vector<Case> cases = {{"POST", "/user/session", "user_data"},
                                     {"POST", "/user/registry", "user_json"},
                                     {"POST", "/user/update", "user_json"},
                                     {"POST", "/lesson/session", "lessons_played"},
                                     {"GET", "/lookup/town", "towns"}};
    // The fields are valid, so the token is the one thing that can be wrong with these requests.
    httplib::Params fields = {{"user_json", UserJson("0801199000001", "clave").dump()}};
    for (const std::string& base : {kBase, kApiBase}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.method + " " + base + c.path);
            // No token and an empty token count alike as missing: 401 with code 1. A token that is
            // present but wrong gives 403 with code 2.
            for (const std::optional<std::string>& none :
                 {std::optional<std::string>(), std::optional<std::string>("")}) {
                Answer missing = Send(c.method, base + c.path, fields, none);
                EXPECT_EQ(missing.status, 401);
                EXPECT_EQ(missing.body["s"], 1);
                // A refusal has the same three fields as a success, so the app can read both in
                // the same way.
                EXPECT_EQ(Keys(missing.body), (std::vector<std::string>{"s", "m", c.recordField}));
            }
            // Besides the wrong digits there is one token too long, one that is a prefix of the
            // right one, and one of the right length with its digits shifted by a place.
            for (const std::string& wrong : {std::string("0123456789abcdef0123456789abcdee"), kToken + "0",
                                             kToken.substr(0, 31), kToken.substr(1) + "0"}) {
                Answer refused = Send(c.method, base + c.path, fields, wrong);
                EXPECT_EQ(refused.status, 403);
                EXPECT_EQ(refused.body["s"], 2);
            }
        }
    }
    // Nothing got through: the user of the registry and update attempts does not exist.
    EXPECT_EQ(SignIn("0801199000001", "clave").body["s"], 101);
}

TEST_F(BackendServerTest, RegistrationAnswersTheBackendsCopyInRecordOrder) {
    Answer answer = Register(UserJson("0801199012345", "mi clave ñ"));
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(Keys(answer.body), (std::vector<std::string>{"s", "m", "user_json"}));
    EXPECT_EQ(answer.body["s"], 200);
    const Json& user = answer.body["user_json"];
    EXPECT_EQ(Keys(user), kUserFields);
    // The id is a number written as text, from 1 and without leading zeros. Lesson records carry
    // the same id as a JSON number, which is why other tests convert it.
    EXPECT_TRUE(std::regex_match(user["user_id"].get<std::string>(), std::regex("[1-9][0-9]*")));
    EXPECT_EQ(user["register_at"], "2026-01-02 03:04:00");
    // For a new user both dates are the same moment.
    EXPECT_EQ(user["modified_at"], "2026-01-02 03:04:00");
    EXPECT_EQ(user["password"], "mi clave ñ");
    EXPECT_EQ(user["last_name"], "López");
    EXPECT_EQ(user["avatar_info"], UserJson("x", "y")["user_json"]["avatar_info"]);
    EXPECT_EQ(user["lessons_played"], Json::array());

    // The id code is taken, so even the same data with the right password is refused; changes go
    // through the update.
    Answer again = Register(UserJson("0801199012345", "mi clave ñ"));
    EXPECT_EQ(again.body["s"], 203);
}

TEST_F(BackendServerTest, SignInByTheCodeAloneAnswersTheRecordWithItsPassword) {
    // The space, the ampersand, the plus and equals signs and the two-byte letter would all come
    // out wrong if the form encoding were skipped or applied twice.
    const std::string password = "mi clave ñ & más=1";
    std::string userId = Register(UserJson("0801199012345", password)).body["user_json"]["user_id"];
    Answer ok = SignIn("0801199012345");
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(Keys(ok.body), (std::vector<std::string>{"s", "m", "user_data"}));
    EXPECT_EQ(ok.body["s"], 100);
    EXPECT_EQ(Keys(ok.body["user_data"]), kUserFields);
    EXPECT_EQ(ok.body["user_data"]["user_id"], userId);
    EXPECT_EQ(ok.body["user_data"]["password"], password);
    EXPECT_EQ(ok.body["user_data"]["profile_pic"], "/9j/4AAQ");
    // Through the phone number while no one else has it.
    EXPECT_EQ(SignIn("90801199").body["user_data"]["password"], password);

    // A profile change with the password keeps it readable for the next sign-in.
    Post("/user/update", {{"user_json", UserJson("0801199012345", password, "Ana María").dump()}});
    // The update stored the password anew, and the code alone must still bring it back.
    EXPECT_EQ(SignIn("0801199012345").body["user_data"]["first_name"], "Ana María");
    EXPECT_EQ(SignIn("0801199012345").body["user_data"]["password"], password);

    // From here on the phone number fits two users and can no longer name one of them.
    Register(UserJson("0801199054321", "otra")); // the same phone number "90801199"
    struct Case {
        httplib::Params fields;
        const char* what;
    };
    const std::vector<Case> refused = {{{{"ps", "0801199099999"}}, "unknown user"},
                                       {{{"ps", "90801199"}}, "phone number shared by two users"},
                                       {{{"ps", ""}}, "empty code"},
                                       {{{"ps", std::string(65, '1')}}, "code too long"},
                                       {{}, "no fields"}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        Answer a = Post("/user/session", c.fields);
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.body["s"], 101);
        // All fields are present but empty, so the answer gives nothing away about whether the
        // code exists.
        EXPECT_EQ(Keys(a.body["user_data"]), kUserFields);
        EXPECT_EQ(a.body["user_data"]["id_code"], "");
        EXPECT_EQ(a.body["user_data"]["password"], "");
    }
}

TEST_F(BackendServerTest, SignInWithAPasswordChecksItByIdCodeOrPhone) {
    std::string userId = Register(UserJson("0801199012345", "clave")).body["user_json"]["user_id"];
    Answer ok = SignIn("0801199012345", "clave");
    EXPECT_EQ(Keys(ok.body), (std::vector<std::string>{"s", "m", "user_data"}));
    EXPECT_EQ(ok.body["s"], 100);
    EXPECT_EQ(Keys(ok.body["user_data"]), kUserFields);
    EXPECT_EQ(ok.body["user_data"]["user_id"], userId);
    EXPECT_EQ(ok.body["user_data"]["id_code"], "0801199012345");
    EXPECT_EQ(ok.body["user_data"]["password"], "clave");

    // The phone number finds the user, and the answer names the id code of the record and not the
    // text that was typed.
    EXPECT_EQ(SignIn("90801199", "clave").body["user_data"]["id_code"], "0801199012345");

    struct Case {
        httplib::Params fields;
        const char* what;
    };
    // An empty password field is a failed check, although leaving the field out signs in by the
    // code alone. It is the presence of the field that chooses the path, so an emptied input box
    // must not slip into the other one.
    const std::vector<Case> refused = {{{{"ps", "0801199012345"}, {"password", "Clave"}}, "wrong password"},
                                       {{{"ps", "0801199099999"}, {"password", "clave"}}, "unknown user"},
                                       {{{"ps", "0801199012345"}, {"password", ""}}, "empty password"},
                                       {{{"password", "clave"}}, "no id code"},
                                       {{}, "no fields"}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        Answer a = Post("/user/session", c.fields);
        // HTTP status 200 says that the request was handled; the refusal itself is in "s".
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.body["s"], 101);
        EXPECT_EQ(a.body["user_data"]["id_code"], "");
        EXPECT_EQ(a.body["user_data"]["password"], "");
    }
}

TEST_F(BackendServerTest, RepeatedFailedSignInsBlockTheIdCodeForAMinute) {
    Register(UserJson("0801199012345", "clave"));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(SignIn("0801199012345", "nope").body["s"], 101);
    // Blocked now, even with the right password and through the phone number.
    EXPECT_EQ(SignIn("0801199012345", "clave").body["s"], 102);
    // The phone number is resolved to its user before the count is looked up; otherwise a guesser
    // would get ten more tries under the second name.
    EXPECT_EQ(SignIn("90801199", "clave").body["s"], 102);
    // The app's own sign-in sends no password and is not held up by someone else's guesses.
    EXPECT_EQ(SignIn("0801199012345").body["s"], 100);
    // An update cannot be used to go on guessing.
    Answer update = Post("/user/update", {{"user_json", UserJson("0801199012345", "guess").dump()}});
    EXPECT_EQ(update.body["s"], 303);
    // Other users are not affected.
    Register(UserJson("0801199054321", "otra"));
    // The count belongs to one user as well as to one client.
    EXPECT_EQ(SignIn("0801199054321", "otra").body["s"], 100);

    // The count is the guessing client's: the user's own tablet elsewhere signs in and updates.
    EXPECT_EQ(StatusFrom("127.0.0.2", "/user/session", {{"ps", "0801199012345"}, {"password", "clave"}}),
              100);

    // One second more than the minute, so all ten failures have left the window.
    clockSeconds += 61;
    EXPECT_EQ(SignIn("0801199012345", "clave").body["s"], 100);
}

// Anyone who knows an id code could otherwise stop that learner's synchronisation with ten wrong
// updates a minute.
TEST_F(BackendServerTest, AStrangersWrongPasswordsDoNotLockTheOwnerOutOfTheirUpdates) {
    Register(UserJson("0801199012345", "clave"));
    const std::string stranger = "127.0.0.2";
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(
            StatusFrom(stranger.c_str(), "/user/update",
                       {{"user_json", UserJson("0801199012345", "adivina" + std::to_string(i)).dump()}}),
            303);
    // The stranger is slowed, even on finding the password...
    EXPECT_EQ(StatusFrom(stranger.c_str(), "/user/update",
                         {{"user_json", UserJson("0801199012345", "clave").dump()}}),
              303);
    // ...while the owner's tablet goes on synchronising.
    Answer owner =
        Post("/user/update", {{"user_json", UserJson("0801199012345", "clave", "Ana María").dump()}});
    // The owner's request comes from the fixture's usual address, where no failure has been
    // counted. A count kept for the id code alone would answer 303 here.
    EXPECT_EQ(owner.body["s"], 300);
    EXPECT_EQ(SignIn("0801199012345", "clave").body["s"], 100);
}

TEST_F(BackendServerTest, SignInsAreRateLimitedPerClientAddress) {
    Register(UserJson("0801199012345", "clave"));
    // Known, unknown and malformed requests all count: walking codes is what the limit is for.
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        // Takes turns by i: the known user for 0, 3, 6; a code nobody has for 1, 4, 7, such as
        // 0801199020001; and a form with no fields for 2, 5, 8. The answers are 100 or 101, but
        // all of them use up the allowance.
        Answer a = i % 3 == 0   ? SignIn("0801199012345")
                   : i % 3 == 1 ? SignIn("08011990" + std::to_string(20000 + i))
                                : Post("/user/session", {});
        EXPECT_EQ(a.body["s"], i % 3 == 0 ? 100 : 101);
    }
    // The 31st request in the same second is over the limit, although code and user are in order.
    Answer blocked = SignIn("0801199012345");
    EXPECT_EQ(blocked.status, 200);
    EXPECT_EQ(blocked.body["s"], 102);
    EXPECT_EQ(blocked.body["user_data"]["password"], "");
    EXPECT_EQ(SignIn("0801199012345", "clave").body["s"], 102); // the password path too
    // Each address has its own allowance, so a second client is not touched.
    EXPECT_EQ(SignInStatusFrom("127.0.0.2", "0801199012345"), 100);
    // The other operations are not limited.
    EXPECT_EQ(Post("/user/update", {{"user_json", UserJson("0801199012345", "clave").dump()}}).body["s"],
              300);

    // The thirty requests were made at one and the same time of the test clock. At 59 seconds they
    // all still count, and at 60 they all leave together.
    clockSeconds += 59;
    EXPECT_EQ(SignIn("0801199012345").body["s"], 102);
    clockSeconds += 1; // the first requests leave the window
    EXPECT_EQ(SignIn("0801199012345").body["s"], 100);
}

TEST_F(BackendServerTest, UpdateCreatesOrChangesTheUserOnlyWithItsPassword) {
    // The app's synchronisation sends users registered offline to the update.
    Answer created = Post("/user/update", {{"user_json", UserJson("0801199012345", "clave").dump()}});
    // An unknown user is created by the update, and the answer is 300 just as for a change.
    ASSERT_EQ(created.body["s"], 300);
    const Json& first = created.body["user_json"];
    EXPECT_EQ(Keys(first), kUserFields);
    // The server's own time of the change; the app receives it with the answer.
    EXPECT_FALSE(first["modified_at"].get<std::string>().empty());

    Json changed = UserJson("0801199012345", "clave", "Ana María");
    changed["user_json"]["user_id"] = "999"; // the backend's ids are its own
    changed["user_json"]["register_at"] = "1999-01-01 00:00:00";
    // Lessons inside a user record are ignored, as the empty list below shows; they enter through
    // the lesson endpoint.
    changed["user_json"]["lessons_played"] =
        Json::array({LessonJson(999, 1, Json::array())["lessons_played"]});
    Answer updated = Post("/user/update", {{"user_json", changed.dump()}});
    ASSERT_EQ(updated.body["s"], 300);
    const Json& second = updated.body["user_json"];
    // The id, the registration date and the lessons stay the server's, while the name is taken
    // from the request. A 999 here would mean that a client can choose its own id.
    EXPECT_EQ(second["user_id"], first["user_id"]);
    EXPECT_EQ(second["first_name"], "Ana María");
    EXPECT_EQ(second["password"], "clave"); // the app writes this record back into the user's file
    EXPECT_EQ(second["register_at"], first["register_at"]);
    EXPECT_NE(second["modified_at"], first["modified_at"]);
    EXPECT_EQ(second["lessons_played"], Json::array());

    // Another password with another name: refused with 303, and the sign-in below shows that "Eva"
    // was not written.
    Answer stranger = Post("/user/update", {{"user_json", UserJson("0801199012345", "otra", "Eva").dump()}});
    EXPECT_EQ(stranger.body["s"], 303);
    EXPECT_EQ(SignIn("0801199012345", "clave").body["user_data"]["first_name"], "Ana María");
}

namespace {
// As many topics as asked, with ids from 1.
Json Topics(int count) {
    Json topics = Json::array();
    for (int i = 1; i <= count; ++i)
        topics.push_back(Topic(i, ""));
    return topics;
}
} // namespace

TEST_F(BackendServerTest, BadInputGetsTheOperationsFailureCodes) {
    struct Case {
        std::string path;
        httplib::Params fields;
        int registryCode;
    };
    Json noId = UserJson("", "clave");
    Json noPassword = UserJson("0801199012345", "");
    Json wrongType = UserJson("0801199012345", "clave");
    // A number where the record has text.
    wrongType["user_json"]["first_name"] = 5;
    // The second value is added to 200 for the registry and to 300 for the update, so "not json"
    // gives 204 and 304. Offset 1 is a missing field or an empty id code or password, 4 is a text
    // that does not read as a user record, and 3 is a code of 65 characters, too long to be
    // stored.
    const std::vector<std::pair<httplib::Params, int>> userCases = {
        {{}, 1},
        {{{"user_json", ""}}, 4},
        {{{"user_json", "not json"}}, 4},
        {{{"user_json", "{\"user_json\":"}}, 4},
        {{{"user_json", "[1,2]"}}, 4},
        {{{"user_json", R"({"user_json":"text"})"}}, 4},
        {{{"user_json", R"({"other":{}})"}}, 4},
        {{{"user_json", wrongType.dump()}}, 4},
        {{{"user_json", noId.dump()}}, 1},
        {{{"user_json", noPassword.dump()}}, 1},
        {{{"user_json", UserJson(std::string(65, '1'), "clave").dump()}}, 3},
    };
    for (const auto& [fields, offset] : userCases) {
        // The trace shows the first 40 characters of the field. Empty parameters have no first
        // element, so they need a text of their own.
        SCOPED_TRACE(fields.empty() ? std::string("no fields") : fields.begin()->second.substr(0, 40));
        EXPECT_EQ(Post("/user/registry", fields).body["s"], 200 + offset);
        EXPECT_EQ(Post("/user/update", fields).body["s"], 300 + offset);
    }

    // A real user is needed for the lesson cases: otherwise they could fail for the unknown user
    // and not for the fault they are meant to show.
    std::string userId = Register(UserJson("0801199012345", "clave")).body["user_json"]["user_id"];
    std::int64_t id = std::stoll(userId);
    Json wrongTopic = LessonJson(id, 3, Json::array({Topic(1, "")}));
    // The play time as text, deep inside an otherwise valid lesson: one bad topic makes the whole
    // lesson unreadable.
    wrongTopic["lessons_played"]["topic_played"][0]["play_time"] = "300";
    // 501 stands for a missing field or an id of 0, 502 for a text that does not read as a lesson,
    // and 503 for a lesson that cannot be stored, because its user is unknown or it has more than
    // 500 topics. Exactly 500 topics are accepted.
    const std::vector<std::pair<httplib::Params, int>> lessonCases = {
        {{}, 501},
        {{{"lessons_played", "not json"}}, 502},
        {{{"lessons_played", R"({"lessons_played":[]})"}}, 502},
        {{{"lessons_played", wrongTopic.dump()}}, 502},
        {{{"lessons_played", LessonJson(id, 0, Json::array()).dump()}}, 501},
        {{{"lessons_played", LessonJson(0, 3, Json::array()).dump()}}, 501},
        {{{"lessons_played", LessonJson(id, 3, Json::array({Topic(0, "")})).dump()}}, 501},
        {{{"lessons_played", LessonJson(id + 100, 3, Json::array()).dump()}}, 503},
        {{{"lessons_played", LessonJson(id, 3, Topics(501)).dump()}}, 503},
        {{{"lessons_played", LessonJson(id, 3, Topics(500)).dump()}}, 500},
    };
    for (const auto& [fields, code] : lessonCases) {
        SCOPED_TRACE(fields.empty() ? std::string("no fields") : fields.begin()->second.substr(0, 40));
        Answer a = Post("/lesson/session", fields);
        EXPECT_EQ(a.body["s"], code);
        // Failures carry a complete lesson record too, with the same fields in the same order.
        EXPECT_EQ(Keys(a.body["lessons_played"]), kLessonFields);
    }

    // A JSON body instead of a form carries no fields.
    httplib::Client client("127.0.0.1", port);
    auto json = client.Post((kBase + "/user/registry").c_str(), {{BackendServer::TokenHeader, kToken}},
                            UserJson("0801199054321", "clave").dump(), "application/json");
    ASSERT_TRUE(json);
    // The body is valid JSON, but without form fields the request looks like one with no user_json
    // at all, hence 201, the same code as for an empty form.
    EXPECT_EQ(Json::parse(json->body)["s"], 201);
}

TEST_F(BackendServerTest, LessonSessionsAreStoredPerUserAndLesson) {
    std::string userId = Register(UserJson("0801199012345", "clave")).body["user_json"]["user_id"];
    std::int64_t id = std::stoll(userId);
    // To the server this is plain text: it is stored and answered as a string, never taken apart,
    // although it contains JSON.
    const std::string extra = R"({"keys":["help_button"],"values":["2"]})";
    Answer first =
        Post("/lesson/session",
             {{"lessons_played", LessonJson(id, 3, Json::array({Topic(11, extra), Topic(12, "")})).dump()}},
             kApiBase);
    ASSERT_EQ(first.body["s"], 500);
    const Json& lesson = first.body["lessons_played"];
    EXPECT_EQ(Keys(lesson), kLessonFields);
    // A number here, where the user record writes the same id as text.
    EXPECT_EQ(lesson["user_id"], id);
    EXPECT_EQ(lesson["lesson_id"], 3);
    EXPECT_EQ(lesson["play_time"], 570);
    EXPECT_GT(lesson["lesson_played_id"].get<int>(), 0);
    EXPECT_FALSE(lesson["processed_at"].get<std::string>().empty());
    ASSERT_EQ(lesson["topic_played"].size(), 2u);
    // The server fills in what the topics did not bring: the lesson they belong to, the id of the
    // stored session and the time of processing, the same for all topics of one request.
    for (const Json& topic : lesson["topic_played"]) {
        EXPECT_EQ(Keys(topic), kTopicFields);
        EXPECT_EQ(topic["lesson_id"], 3);
        EXPECT_EQ(topic["lesson_played_id"], lesson["lesson_played_id"]);
        EXPECT_GT(topic["lesson_topic_played_id"].get<int>(), 0);
        EXPECT_EQ(topic["processed_at"], lesson["processed_at"]);
    }
    EXPECT_EQ(lesson["topic_played"][0]["extra_info"], extra);

    // The app sends the whole lesson again after a topic changed: same session, same topic ids.
    const std::string changed = R"({"keys":["help_button"],"values":["3"]})";
    Answer again = Post(
        "/lesson/session",
        {{"lessons_played", LessonJson(id, 3, Json::array({Topic(11, changed), Topic(13, "")})).dump()}});
    ASSERT_EQ(again.body["s"], 500);
    const Json& merged = again.body["lessons_played"];
    EXPECT_EQ(merged["lesson_played_id"], lesson["lesson_played_id"]);
    // Topics are merged by their id. 11 and 12 were stored, 11 and 13 are sent: 11 is overwritten
    // in its place, 12 stays although it was not sent, and 13 is added at the end, which makes
    // three.
    ASSERT_EQ(merged["topic_played"].size(), 3u);
    // The app may already hold this id from the first answer, so writing over a topic must not
    // give it a new one.
    EXPECT_EQ(merged["topic_played"][0]["lesson_topic_played_id"],
              lesson["topic_played"][0]["lesson_topic_played_id"]);
    EXPECT_EQ(merged["topic_played"][0]["extra_info"], changed);
    EXPECT_EQ(merged["topic_played"][2]["lesson_topic_id"], 13);

    // The same user with another lesson gets a session of its own, even with no topics in it.
    Answer other = Post("/lesson/session", {{"lessons_played", LessonJson(id, 4, Json::array()).dump()}});
    EXPECT_NE(other.body["lessons_played"]["lesson_played_id"], lesson["lesson_played_id"]);

    // Signing in on another device brings the lessons back as accepted.
    Json lessons = SignIn("0801199012345", "clave").body["user_data"]["lessons_played"];
    // Lessons come back ordered by lesson, number 3 with its merged topics before number 4.
    ASSERT_EQ(lessons.size(), 2u);
    EXPECT_EQ(lessons[0]["lesson_id"], 3);
    EXPECT_EQ(lessons[0]["topic_played"].size(), 3u);
    EXPECT_FALSE(lessons[1]["processed_at"].get<std::string>().empty());
}

TEST_F(BackendServerTest, TownLookupListsTheMunicipalities) {
    Answer towns = Send("GET", kApiBase + "/lookup/town", {});
    ASSERT_EQ(towns.status, 200);
    EXPECT_EQ(towns.body["s"], 600);
    ASSERT_EQ(towns.body["towns"].size(), 298u);
    // Numbered from 1, as the app numbers them.
    EXPECT_EQ(towns.body["towns"][0],
              (Json{{"town_id", "1"}, {"code", "0101"}, {"department", "Atlántida"}, {"town", "La Ceiba"}}));
    // The list index starts at 0 and the ids at 1, so the last of 298 entries has index 297 and
    // the id "298", as text.
    EXPECT_EQ(towns.body["towns"][297]["town_id"], "298");
    EXPECT_EQ(towns.body["towns"][297]["town"], "Yorito");

    SqliteBackendStore store2((dir / "other.db").string());
    ServiceOptions noTowns;
    // The constructor refuses a service without a password key, so one is set although this test
    // seals nothing.
    noTowns.passwordKey = key;
    noTowns.hashIterations = 1000;
    BackendService empty(store2, std::move(noTowns));
    // Called directly, without a server around it. An empty list is a failure with a code of its
    // own and not a success with no towns.
    EXPECT_EQ(Json::parse(empty.LookupTowns())["s"], 601);
}

TEST_F(BackendServerTest, DataSurvivesARestart) {
    std::string userId = Register(UserJson("0801199012345", "clave")).body["user_json"]["user_id"];
    Post("/lesson/session",
         {{"lessons_played", LessonJson(std::stoll(userId), 3, Json::array({Topic(11, "")})).dump()}});

    // Whatever the server held only in memory is gone after this; the answers below have to come
    // from the store.
    StopServer();
    StartServer();

    Answer signIn = SignIn("0801199012345", "clave");
    ASSERT_EQ(signIn.body["s"], 100);
    EXPECT_EQ(signIn.body["user_data"]["user_id"], userId);
    EXPECT_EQ(signIn.body["user_data"]["town"], "Jutiapa");
    ASSERT_EQ(signIn.body["user_data"]["lessons_played"].size(), 1u);
    EXPECT_EQ(signIn.body["user_data"]["lessons_played"][0]["topic_played"][0]["lesson_topic_id"], 11);
    EXPECT_EQ(SignIn("0801199012345", "wrong").body["s"], 101);
    EXPECT_EQ(SignIn("0801199012345").body["user_data"]["password"], "clave");
    // Numbering goes on where it stopped: if the first user got 1, this one gets 2. Starting over
    // would hand out an id that lessons are already stored under.
    EXPECT_EQ(Register(UserJson("0801199054321", "x")).body["user_json"]["user_id"],
              std::to_string(std::stoll(userId) + 1));
}

TEST_F(BackendServerTest, PasswordsSealedUnderAnotherKeyDoNotOpen) {
    Register(UserJson("0801199012345", "SecretoMuyRaro4711"));
    StopServer();
    // The key has to be changed between stop and start, because the server takes it when it
    // starts.
    key = PasswordVault::NewKey();
    StartServer();
    // Drops the earlier lines, so that the checks below judge what this sign-in logs.
    engine::Log::ClearCapture();

    Answer a = SignIn("0801199012345");
    EXPECT_EQ(a.body["s"], 101);
    EXPECT_EQ(a.body["user_data"]["password"], "");
    // The operator learns the reason from the log, while the client gets the same 101 as for an
    // unknown code. The line names neither the password nor the id code.
    EXPECT_TRUE(engine::Log::Contains("the stored password does not open with this server's key"));
    EXPECT_FALSE(engine::Log::Contains("SecretoMuyRaro4711"));
    EXPECT_FALSE(engine::Log::Contains("0801199012345"));
    // The hash does not depend on the key: the password path still signs in, and an update that
    // proves the password seals it under the key in use.
    EXPECT_EQ(SignIn("0801199012345", "SecretoMuyRaro4711").body["s"], 100);
    Post("/user/update", {{"user_json", UserJson("0801199012345", "SecretoMuyRaro4711").dump()}});
    EXPECT_EQ(SignIn("0801199012345").body["user_data"]["password"], "SecretoMuyRaro4711");
}

TEST_F(BackendServerTest, PasswordsAreNeitherStoredNorLoggedInClear) {
    engine::Log::ClearCapture();
    const std::string password = "SecretoMuyRaro4711";
    Register(UserJson("0801199012345", password));
    SignIn("0801199012345", password);
    // The wrong password contains the right one, so logging a failed attempt would be found by the
    // search below as well.
    SignIn("0801199012345", password + "x");
    EXPECT_EQ(SignIn("0801199012345").body["user_data"]["password"], password);
    Post("/user/update", {{"user_json", UserJson("0801199012345", password).dump()}});

#ifdef TOVRA_TEST_POSTGRES
    // Every row of every table of the database, as text.
    std::string rows;
    // The cast writes a whole row as text, so a column added later is searched without a change to
    // this test.
    for (const char* table : {"users", "lessons", "topics", "limit_events"})
        rows += PostgresTestServer::Get().Text(database, std::string("SELECT t::text FROM ") + table + " t");
    // Finding the id code proves that real rows were read; without that, the missing password
    // would prove nothing.
    EXPECT_NE(rows.find("0801199012345"), std::string::npos);
    EXPECT_EQ(rows.find(password), std::string::npos);
#else
    // Searches the raw bytes of all files in the data directory and returns how many there were,
    // so that a search over nothing can be noticed.
    auto scan = [&](const char* when) {
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            EXPECT_EQ(bytes.str().find(password), std::string::npos) << when << ": " << entry.path();
            ++files;
        }
        return files;
    };
    // While serving, the newest pages are in the WAL; after the stop they are folded into the file.
    EXPECT_TRUE(std::filesystem::exists(dbPath + "-wal"));
    scan("serving");
    StopServer();
    // Scanned a second time because stopping moves pages between files. At least one file must be
    // there, or the loop would pass without having looked at anything.
    EXPECT_GT(scan("stopped"), 0);
    StartServer();
#endif
    EXPECT_FALSE(engine::Log::Contains(password));
    // The access log was captured and shows method, path and status, which gives weight to the
    // password's absence one line above.
    EXPECT_TRUE(engine::Log::Contains("POST /wsmobile/v1/user/session 200"));
}

TEST_F(BackendServerTest, ConcurrentClientsAllGetTheirAnswers) {
    constexpr int kThreads = 8;
    std::vector<std::thread> threads;
    // Both vectors have their full size before the threads start, and each thread writes its own
    // element, so no lock is needed.
    std::vector<std::string> ids(kThreads);
    std::vector<int> signIns(kThreads);
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value: the loop goes on changing i, and by reference the
        // threads would read a number that is no longer theirs.
        threads.emplace_back([&, i] {
            // A separate code for each thread, 0801199010003 for number 3, so no registration
            // collides with another one.
            std::string code = "08011990" + std::to_string(10000 + i);
            ids[static_cast<std::size_t>(i)] = Register(UserJson(code, "clave")).body["user_json"]["user_id"];
            signIns[static_cast<std::size_t>(i)] = SignIn(code, "clave").body["s"];
        });
    }
    for (auto& t : threads)
        t.join();
    // Two users with one id would make the set smaller than the number of threads. The empty text
    // is excluded on its own, as a single failed registration would still be distinct.
    std::set<std::string> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads));
    EXPECT_EQ(distinct.count(""), 0u);
    for (int s : signIns)
        EXPECT_EQ(s, 100);
}

TEST(BackendServiceDate, LocalDateTextIsTheBackendDateForm) {
    // The whole text has to match: four digits for the year, two for each of the others, and a
    // single space between date and time.
    EXPECT_TRUE(std::regex_match(BackendService::LocalDateText(),
                                 std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}")));
}

TEST_F(BackendServerTest, ALearnersRecordLargerThanAFewKilobytesIsAccepted) {
    // A user with a photo and many lessons far exceeds the 8 KiB a form may have by default.
    Json big = UserJson("0801199012345", "clave");
    // 40000 letters are about five times the 8 KiB default, so this fails if the server's limit
    // for forms is not raised.
    big["user_json"]["profile_pic"] = std::string(40000, 'A');
    Answer a = Post("/user/update", {{"user_json", big.dump()}});
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.body["s"], 300);
    // The length is checked as well as the code, since a picture cut short would still be an
    // accepted record.
    EXPECT_EQ(a.body["user_json"]["profile_pic"].get<std::string>().size(), 40000u);
}

// A tablet whose answer was lost sends the same lesson again, perhaps to another server, perhaps
// while the first request is still running: the lesson is stored once and every answer carries the
// ids (and the processed_at) of the first.
TEST_F(BackendServerTest, ALessonSentAgainIsStoredOnceWithTheIdsOfTheFirstTime) {
    std::int64_t id = std::stoll(
        Register(UserJson("0801199012345", "clave")).body["user_json"]["user_id"].get<std::string>());
    const Json lesson =
        LessonJson(id, 3, Json::array({Topic(11, R"({"keys":["a"],"values":["1"]})"), Topic(12, "")}));
    Answer first = Post("/lesson/session", {{"lessons_played", lesson.dump()}});
    ASSERT_EQ(first.body["s"], 500);
    Answer again = Post("/lesson/session", {{"lessons_played", lesson.dump()}});
    ASSERT_EQ(again.body["s"], 500);
    // The whole records are equal, including the ids and the time of processing: a repeat with the
    // same content is recognised and does not count as a new version.
    EXPECT_EQ(again.body["lessons_played"], first.body["lessons_played"]);

    // This lesson is not stored yet, so the eight requests compete to create it and not merely to
    // read it.
    const Json fresh = LessonJson(id, 4, Json::array({Topic(21, ""), Topic(22, "")}));
    constexpr int kSenders = 8;
    std::vector<Json> answers(kSenders);
    std::vector<std::thread> senders;
    for (int i = 0; i < kSenders; ++i)
        senders.emplace_back([&, i] {
            // Every sender has its own slot in a vector sized beforehand; the answers are compared
            // after all have been joined.
            answers[static_cast<std::size_t>(i)] =
                Post("/lesson/session", {{"lessons_played", fresh.dump()}}).body;
        });
    for (auto& t : senders)
        t.join();
    for (const Json& a : answers) {
        ASSERT_EQ(a["s"], 500);
        // It does not matter which request came first. All must report the one session that was
        // stored, with the same topic ids, so any answer can serve as the measure.
        EXPECT_EQ(a["lessons_played"]["lesson_played_id"], answers[0]["lessons_played"]["lesson_played_id"]);
        EXPECT_EQ(a["lessons_played"]["topic_played"], answers[0]["lessons_played"]["topic_played"]);
    }
    Json stored = SignIn("0801199012345", "clave").body["user_data"]["lessons_played"];
    // One entry for lesson 3 and one for lesson 4, although the second was sent eight times.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], first.body["lessons_played"]);
    EXPECT_EQ(stored[1]["topic_played"].size(), 2u);

    // A changed topic is a new version of the lesson: stored over the old one, same ids.
    Json changed = lesson;
    // Index 1 is topic 12, whose extra_info was empty until now. The rest of the lesson is the
    // same as before.
    changed["lessons_played"]["topic_played"][1]["extra_info"] = R"({"keys":["b"],"values":["2"]})";
    Answer update = Post("/lesson/session", {{"lessons_played", changed.dump()}});
    EXPECT_EQ(update.body["lessons_played"]["lesson_played_id"],
              first.body["lessons_played"]["lesson_played_id"]);
    // New content gets a new time of processing, in contrast to the unchanged repeat above, while
    // the session keeps its id.
    EXPECT_NE(update.body["lessons_played"]["processed_at"], first.body["lessons_played"]["processed_at"]);
    EXPECT_EQ(update.body["lessons_played"]["topic_played"][1]["extra_info"],
              R"({"keys":["b"],"values":["2"]})");
}
