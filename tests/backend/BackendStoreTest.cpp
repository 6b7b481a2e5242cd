// The store under the service: what it keeps, and that a long write never holds up the others.
#include <future>

#include <sqlite3.h>

#include "BackendFixture.h"

using namespace backendtest;

namespace {

// The process id in the folder name keeps test runs going on at the same time apart, and the name
// argument does the same for tests within one run. Anything left under that path is deleted first,
// so a test starts with an empty folder; removing it afterwards is up to the caller.
std::string TempDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("tovra_backend_store_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

ServiceOptions QuickOptions() {
    ServiceOptions options;
    options.passwordKey = PasswordVault::NewKey();
    options.hashIterations = 1000;
    return options;
}

// A store whose lesson writes stop halfway until the test lets them go on.
class HeldStore : public BackendStore {
public:
    // Takes its future from release, so release has to stay declared before released: members are
    // initialised in declaration order.
    explicit HeldStore(BackendStore& inner) : inner(inner), released(release.get_future().share()) {}

    std::optional<StoredUser> FindUserByIdCode(const std::string& idCode) override {
        return inner.FindUserByIdCode(idCode);
    }
    std::vector<StoredUser> FindUsersByPhone(const std::string& phone) override {
        return inner.FindUsersByPhone(phone);
    }
    bool UserExists(std::int64_t userId) override { return inner.UserExists(userId); }
    bool InsertUser(StoredUser& user) override { return inner.InsertUser(user); }
    void UpdateUser(const StoredUser& user) override { inner.UpdateUser(user); }
    LessonRecord SaveLesson(const LessonRecord& lesson) override {
        // Tells the test that the write has begun, before blocking. A promise can be set only
        // once, so a second SaveLesson on the same object would throw std::future_error.
        entered.set_value();
        released.wait();
        // Reached only after the release, so SQLite holds no lock for this lesson during the wait;
        // what the test measures is whether the service itself makes others wait.
        return inner.SaveLesson(lesson);
    }
    std::vector<LessonRecord> LessonsOfUser(std::int64_t userId) override {
        return inner.LessonsOfUser(userId);
    }
    LimitStore& Limits() override { return inner.Limits(); }

    // Held by reference, so the wrapped store must outlive this one.
    BackendStore& inner;
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released;
};

} // namespace

TEST(BackendServiceConcurrency, ASignInIsAnsweredWhileALessonIsBeingStored) {
    const std::string dir = TempDir("held");
    SqliteBackendStore sqlite(dir + "/backend.db");
    HeldStore held(sqlite);
    BackendService service(held, QuickOptions());
    Json registered =
        Json::parse(service.Register({{"user_json", UserJson("0801199012345", "clave").dump()}}));
    std::int64_t userId = std::stoll(registered["user_json"]["user_id"].get<std::string>());

    auto lesson = std::async(std::launch::async, [&] {
        return service.ReportLesson(
            {{"lessons_played", LessonJson(userId, 1, Json::array({Topic(1, "")})).dump()}});
    });
    // Without this wait the sign-in could run before the lesson reached the store, and the test
    // would pass without proving anything.
    held.entered.get_future().wait();
    auto signIn = std::async(std::launch::async, [&] {
        return service.SignIn({{"ps", "0801199012345"}}, "client");
    });
    // The answer is noted while the lesson is still held. The time limit turns a blocked sign-in
    // into a failed check instead of a hang.
    const bool answered = signIn.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Must come before anything that can leave the test: the future from std::async waits for its
    // task when destroyed, and that task waits for this release.
    held.release.set_value();
    EXPECT_TRUE(answered) << "the sign-in waited for the lesson being stored";
    EXPECT_EQ(Json::parse(signIn.get())["s"], 100);
    EXPECT_EQ(Json::parse(lesson.get())["s"], 500);
    std::filesystem::remove_all(dir);
}

// Another process (or connection) in the middle of a write transaction: the store's readers go on
// reading what was committed, and its writers wait their turn instead of failing.
TEST(SqliteBackendStore, ReadersAreNotBlockedByAWriterAndWritersQueue) {
    const std::string dir = TempDir("wal");
    const std::string path = dir + "/backend.db";
    SqliteBackendStore store(path);
    StoredUser ana;
    ana.record.idCode = "0801199012345";
    ana.passwordHash = "h";
    ana.sealedPassword = "s";
    ASSERT_TRUE(store.InsertUser(ana));

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, and it stays held until the COMMIT below.
    ASSERT_EQ(
        sqlite3_exec(other,
                     "BEGIN IMMEDIATE; UPDATE users SET first_name = 'Eva' WHERE id_code = '0801199012345';",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    auto found = store.FindUserByIdCode("0801199012345");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->record.firstName, "");

    LessonRecord lesson;
    // The insert fills in the new user's id, which is why ana is passed as a non-const object and
    // read back here.
    lesson.userId = std::stoll(ana.record.userId);
    lesson.lessonId = 1;
    auto write = std::async(std::launch::async, [&] { return store.SaveLesson(lesson); });
    // A timeout means the write is still waiting: had it failed with an exception, the future
    // would be ready too.
    EXPECT_EQ(write.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // get() also rethrows whatever SaveLesson threw, so a write that gave up on the lock fails
    // here.
    EXPECT_GT(write.get().lessonPlayedId, 0);
    EXPECT_EQ(store.FindUserByIdCode("0801199012345")->record.firstName, "Eva");
    std::filesystem::remove_all(dir);
}
