// What only a database server does to the store: it drops connections, it goes away and comes back,
// and several servers migrate one schema.
#include <future>

#include "BackendFixture.h"

using namespace backendtest;

namespace {

// Ends every session the backend holds on the test database, as a restart or a network cut would.
void DropBackendConnections(const std::string& database) {
    PostgresTestServer::Get().Exec(database,
                                   "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                   "WHERE application_name = 'tovra-backend' AND pid <> pg_backend_pid()");
}

} // namespace

TEST(PostgresBackendStore, CreatesItsSchemaOnceAndRefusesANewerOne) {
    const std::string uri = PostgresTestServer::Get().Database("schema");
    // Two servers starting on one new database at once.
    auto first = std::async(std::launch::async, [&] { return std::make_unique<PostgresBackendStore>(uri); });
    auto second = std::async(std::launch::async, [&] { return std::make_unique<PostgresBackendStore>(uri); });
    auto a = first.get();
    auto b = second.get();
    EXPECT_EQ(PostgresTestServer::Get().Text("schema", "SELECT version FROM schema_version"),
              std::to_string(PostgresBackendStore::SchemaVersion));
    EXPECT_EQ(PostgresTestServer::Get().Text("schema", "SELECT count(*) FROM schema_version"), "1");
    StoredUser ana;
    ana.record.idCode = "0801199012345";
    EXPECT_TRUE(a->InsertUser(ana));
    EXPECT_FALSE(b->InsertUser(ana));
    a.reset();
    b.reset();

    PostgresTestServer::Get().Exec("schema", "UPDATE schema_version SET version = 99");
    try {
        PostgresBackendStore newer(uri);
        ADD_FAILURE() << "a newer schema was taken";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("schema version 99, newer than this program's"),
                  std::string::npos)
            << e.what();
    }
}

TEST(PostgresBackendStore, KeepsPasswordsOutOfItsMessages) {
    EXPECT_EQ(PostgresBackendStore::Redacted("postgresql://tovra:s3cret@db.example:5432/tovra"),
              "postgresql://tovra:***@db.example:5432/tovra");
    EXPECT_EQ(PostgresBackendStore::Redacted(
                  "postgresql://db.example/tovra?user=a&password=s3cret&sslmode=require"),
              "postgresql://db.example/tovra?user=a&password=***&sslmode=require");
    EXPECT_EQ(PostgresBackendStore::Redacted("postgresql://tovra@db.example/tovra"),
              "postgresql://tovra@db.example/tovra");
    try {
        PostgresBackendStore unreachable("postgresql://tovra:s3cret@127.0.0.1:1/none");
        ADD_FAILURE() << "connected to nothing";
    } catch (const StoreError& e) {
        EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("tovra:***@127.0.0.1:1/none"), std::string::npos) << e.what();
    }
}

// The pool's connections die under it (the database restarted, a proxy cut them): each request
// meets a dead connection, and is served on a fresh one all the same.
TEST_F(BackendServerTest, ADroppedDatabaseConnectionIsReplacedAndTheRequestServed) {
    std::string userId = Register(UserJson("0801199012345", "clave")).body["user_json"]["user_id"];
    DropBackendConnections(database);
    EXPECT_EQ(SignIn("0801199012345").body["s"], 100);
    DropBackendConnections(database);
    Answer lesson =
        Post("/lesson/session",
             {{"lessons_played", LessonJson(std::stoll(userId), 3, Json::array({Topic(11, "")})).dump()}});
    EXPECT_EQ(lesson.body["s"], 500);
    DropBackendConnections(database);
    EXPECT_EQ(
        Post("/user/update", {{"user_json", UserJson("0801199012345", "clave", "Eva").dump()}}).body["s"],
        300);
    Json stored = SignIn("0801199012345").body["user_data"];
    EXPECT_EQ(stored["first_name"], "Eva");
    EXPECT_EQ(stored["lessons_played"].size(), 1u);
}

// The one case that cannot be retried: the connection goes while COMMIT is under way. The
// database's own trigger ends the session at commit, for lesson 999 only.
TEST_F(BackendServerTest, AWriteCutOffDuringItsCommitIsNeverAnsweredAsStored) {
    PostgresTestServer::Get().Exec(database, R"sql(
CREATE FUNCTION cut_at_commit() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.lesson_id = 999 THEN PERFORM pg_terminate_backend(pg_backend_pid()); END IF;
  RETURN NULL;
END $$;
CREATE CONSTRAINT TRIGGER cut_at_commit AFTER INSERT OR UPDATE ON lessons
  DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION cut_at_commit();
)sql");
    engine::Log::ClearCapture();
    std::int64_t id = std::stoll(
        Register(UserJson("0801199012345", "clave")).body["user_json"]["user_id"].get<std::string>());
    Answer cut = Post("/lesson/session",
                      {{"lessons_played", LessonJson(id, 999, Json::array({Topic(1, "")})).dump()}});
    EXPECT_EQ(cut.body["s"], 504);
    EXPECT_EQ(cut.body["lessons_played"]["lesson_played_id"], 0);
    EXPECT_TRUE(engine::Log::Contains("the write may not be stored", engine::LogLevel::Error));
    // It was not stored, and the server goes on.
    EXPECT_EQ(PostgresTestServer::Get().Text(database, "SELECT count(*) FROM lessons WHERE lesson_id = 999"),
              "0");
    Answer next =
        Post("/lesson/session", {{"lessons_played", LessonJson(id, 1, Json::array({Topic(1, "")})).dump()}});
    EXPECT_EQ(next.body["s"], 500);
}

TEST_F(BackendServerTest, WhileTheDatabaseIsDownEveryAnswerIsAFailureAndServiceReturnsWithIt) {
    std::int64_t id = std::stoll(
        Register(UserJson("0801199012345", "clave")).body["user_json"]["user_id"].get<std::string>());
    PostgresTestServer::Get().Stop();
    EXPECT_EQ(Post("/user/update", {{"user_json", UserJson("0801199012345", "clave").dump()}}).body["s"],
              302);
    EXPECT_EQ(Post("/user/registry", {{"user_json", UserJson("0801199054321", "otra").dump()}}).body["s"],
              202);
    EXPECT_EQ(
        Post("/lesson/session", {{"lessons_played", LessonJson(id, 1, Json::array()).dump()}}).body["s"],
        504);
    Answer signIn = SignIn("0801199012345");
    EXPECT_EQ(signIn.body["s"], 101);
    EXPECT_EQ(signIn.body["m"], "Database error");
    PostgresTestServer::Get().Start();
    EXPECT_EQ(Post("/user/update", {{"user_json", UserJson("0801199012345", "clave").dump()}}).body["s"],
              300);
    EXPECT_EQ(
        Post("/lesson/session", {{"lessons_played", LessonJson(id, 1, Json::array()).dump()}}).body["s"],
        500);
    EXPECT_EQ(SignIn("0801199054321").body["s"], 101); // the registry did not happen
}
