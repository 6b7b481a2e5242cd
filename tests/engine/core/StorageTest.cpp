/*
 * Checks how data is turned into text and kept on disk, from JSON values and registered records up
 * to files, stored settings and configuration. The record types at the top list their fields for
 * the JSON conversion. Tests that touch the disk make a Harness and work under its data folder,
 * often comparing the whole folder listing so that a leftover file shows. Background writes are
 * readable before they reach the disk, so a test has to call WaitForWrites before it looks at the
 * folder itself. Configuration tests change process-wide state, such as environment variables and
 * declared settings, and depend on the order of those changes.
 */
#include "CoreTestSupport.h"

#include "engine/core/Config.h"
#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/JsonValue.h"
#include "engine/core/StoredSettings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using engine::Files;
using engine::JsonValue;
using engine::StoredSettings;
using engine::testing::Harness;

namespace {

struct Answer {
    int id = 0;
    std::string text;
    static void Register(engine::TypeBuilder<Answer>& t) {
        t.Setting("id", &Answer::id);
        t.Setting("text", &Answer::text);
    }
};

struct Lesson {
    std::string title = "untitled";
    int number = 3;
    float score = 0.5f;
    double ratio = 0.25;
    bool done = false;
    std::vector<int> marks;
    std::vector<Answer> answers;
    Answer best;
    std::vector<std::string> tags;
    // Not registered below, so it stays out of the JSON; it counts how often the hook has run.
    int loadedHook = 0;
    void AfterLoad() { ++loadedHook; }
    // The order of these calls is the order of the fields in the written JSON, so moving one
    // changes the text the tests expect.
    static void Register(engine::TypeBuilder<Lesson>& t) {
        t.Setting("title", &Lesson::title);
        t.Setting("number", &Lesson::number);
        t.Setting("score", &Lesson::score);
        t.Setting("ratio", &Lesson::ratio);
        t.Setting("done", &Lesson::done);
        t.Setting("marks", &Lesson::marks);
        t.Setting("answers", &Lesson::answers);
        t.Setting("best", &Lesson::best);
        t.Setting("tags", &Lesson::tags);
        t.AfterDeserialize(&Lesson::AfterLoad);
    }
};

} // namespace

// The anonymous namespace is closed before these two lines and reopened after them, so the macro
// expands at global scope.
TOVRA_REGISTER_TYPE(Answer, "Test.Storage.Answer");
TOVRA_REGISTER_TYPE(Lesson, "Test.Storage.Lesson");

namespace {

// Sorted because directory_iterator promises no order, which would make exact comparisons of the
// list fail at random.
std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(JsonValueTest, ParseAndDumpKeepOrderNumberKindsAndUtf8) {
    const std::string text =
        R"({"b":1,"a":2.5,"c":"ñandú €","d":[true,null,-7,1.0,1e+20],"e":{"z":{},"y":[]}})";
    auto v = JsonValue::Parse(text);
    ASSERT_TRUE(v);
    // The dump must match the input to the letter, which is why the input has no spaces and
    // already uses the dumper's number forms, such as 1.0 and 1e+20.
    EXPECT_EQ(v->Dump(), text);
    EXPECT_TRUE((*v)["b"].IsInt());
    EXPECT_FALSE((*v)["a"].IsInt());
    EXPECT_TRUE((*v)["d"].AsArray()[3].IsNumber());
    // The element is 1.0: its kind follows how it was written, not whether its value is whole.
    EXPECT_FALSE((*v)["d"].AsArray()[3].IsInt());
    EXPECT_EQ((*v)["c"].AsString(), "ñandú €");
    EXPECT_EQ(v->AsObject().front().first, "b");

    // Floats written from single precision print short; doubles that are whole stay floats.
    EXPECT_EQ(JsonValue(0.1f).Dump(), "0.1");
    EXPECT_EQ(JsonValue(2.0).Dump(), "2.0");
    EXPECT_EQ(JsonValue(3).Dump(), "3");
    EXPECT_EQ(JsonValue(std::string("a/b\"\n")).Dump(), R"("a/b\"\n")");
    // Invalid UTF-8 never makes a broken document.
    EXPECT_EQ(JsonValue(std::string("x\xff")).Dump(), "\"x\xef\xbf\xbd\"");

    JsonValue o = JsonValue::MakeObject();
    o.Set("k", 1);
    o.Set("j", "two");
    o.Set("k", 3);
    // Setting "k" a second time changes its value to 3 but leaves it ahead of "j".
    EXPECT_EQ(o.Dump(), R"({"k":3,"j":"two"})");
    EXPECT_EQ(o.Dump(2), "{\n  \"k\": 3,\n  \"j\": \"two\"\n}");
}

TEST(JsonValueTest, ParseErrorsAndComments) {
    std::string error;
    EXPECT_FALSE(JsonValue::Parse("{\"a\": }", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(JsonValue::Parse("// note\n{}"));
    // Both comment styles are accepted here because the third argument is true; the call above
    // leaves it out and is refused.
    EXPECT_TRUE(JsonValue::Parse("// note\n{\"a\": 1 /* one */}", nullptr, true));
    EXPECT_FALSE(JsonValue::Parse(""));
    EXPECT_FALSE(JsonValue::Parse("{} trailing"));
}

TEST(JsonValueTest, NestingDeeperThanTheLimitIsAnErrorNotACrash) {
    // Repeats open, puts inner in the middle and repeats close as often. An inner that is itself a
    // container adds one more level than depth says.
    auto nested = [](std::size_t depth, std::string_view open, std::string_view inner,
                     std::string_view close) {
        std::string s;
        for (std::size_t i = 0; i < depth; ++i)
            s += open;
        s += inner;
        for (std::size_t i = 0; i < depth; ++i)
            s += close;
        return s;
    };
    const std::size_t limit = JsonValue::kMaxDepth;
    auto deepest = JsonValue::Parse(nested(limit, "[", "1", "]"));
    ASSERT_TRUE(deepest);
    EXPECT_EQ(deepest->Dump(), nested(limit, "[", "1", "]"));
    // The empty object is a level too, so limit - 1 objects around it make exactly limit. The
    // number in the case above adds none.
    EXPECT_TRUE(JsonValue::Parse(nested(limit - 1, "{\"a\":", "{}", "}")));
    const std::string tooDeep[] = {
        nested(limit + 1, "[", "", "]"), nested(200000, "[", "", "]"), nested(200000, "{\"a\":", "1", "}"),
        nested(200000, "[{\"x\":", "", ""), // never closed
    };
    for (const auto& text : tooDeep) {
        std::string error;
        EXPECT_FALSE(JsonValue::Parse(text, &error));
        // The text that is never closed gives this message as well: each repeat opens two levels,
        // so the limit is met long before the input ends.
        EXPECT_EQ(error, "nested deeper than " + std::to_string(limit) + " levels");
    }
}

TEST(JsonValueTest, ErrorsNeverQuoteTheText) {
    // A damaged record can stop inside its password; the error reaches the log.
    const std::string texts[] = {
        R"({"password":"clave-sec)",
        "{\"password\":\"clave-sec\x01reta\"}",
        R"({"password": clave-secreta})",
        R"({"password":"clave-sec\q"})",
    };
    // The four texts break in different ways: cut off inside the string, a raw control character,
    // missing quotes and an unknown escape. Each error must still say that parsing failed, without
    // carrying any of the value along.
    for (const auto& text : texts) {
        std::string error;
        EXPECT_FALSE(JsonValue::Parse(text, &error));
        EXPECT_THAT(error, ::testing::HasSubstr("parse error")) << text;
        EXPECT_THAT(error, ::testing::Not(::testing::HasSubstr("clave"))) << error;
        EXPECT_THAT(error, ::testing::Not(::testing::HasSubstr("json.exception"))) << error;
    }
}

TEST(JsonValueTest, ARepeatedNameKeepsItsFirstPlaceAndTakesTheLastValue) {
    EXPECT_EQ(JsonValue::Parse(R"({"a":1,"b":2,"a":{"c":3}})")->Dump(), R"({"a":{"c":3},"b":2})");
    // Large objects too, whose members are found through an index.
    std::string text = "{";
    // Puts each name at the index of its own number. The comma left after k39 leads into two
    // repeats, so the size stays 40 while positions 3 and 39 take the new values.
    for (int i = 0; i < 40; ++i)
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    text += R"("k3":"again","k39":[]})";
    auto v = JsonValue::Parse(text);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Size(), 40u);
    EXPECT_EQ(v->AsObject()[3].second.AsString(), "again");
    EXPECT_TRUE(v->AsObject()[39].second.IsArray());
    EXPECT_EQ(v->AsObject()[39].first, "k39");
}

TEST(RecordJsonTest, ToJsonWritesFieldsInOrderWithNestedRecords) {
    Lesson l;
    l.title = "Ahorro";
    l.number = 7;
    l.score = 0.75f;
    l.done = true;
    l.marks = {1, 2};
    l.answers = {Answer{1, "sí"}, Answer{2, "no"}};
    l.best = Answer{9, "¿por qué?"};
    l.tags = {"a"};
    EXPECT_EQ(engine::Json::ToJson(l),
              R"({"title":"Ahorro","number":7,"score":0.75,"ratio":0.25,"done":true,"marks":[1,2],)"
              R"("answers":[{"id":1,"text":"sí"},{"id":2,"text":"no"}],"best":{"id":9,"text":"¿por qué?"},)"
              R"("tags":["a"]})");
    auto back = engine::Json::FromJson<Lesson>(engine::Json::ToJson(l));
    // Comparing the two texts covers the registered fields at once, without an equality operator
    // on the records.
    EXPECT_EQ(engine::Json::ToJson(back), engine::Json::ToJson(l));
    EXPECT_EQ(back.answers.size(), 2u);
    EXPECT_EQ(back.best.text, "¿por qué?");
    // One load runs the AfterLoad hook once; the nested answers do not add to it.
    EXPECT_EQ(back.loadedHook, 1);
}

TEST(RecordJsonTest, FromJsonKeepsDefaultsForMissingFieldsAndIgnoresUnknownOnes) {
    auto l =
        engine::Json::FromJson<Lesson>(R"({"number": 12, "extra": {"x": 1}, "score": 2, "best": {"id": 4}})");
    EXPECT_EQ(l.number, 12);
    EXPECT_EQ(l.title, "untitled");
    // The text holds the integer 2, which a float field accepts.
    EXPECT_FLOAT_EQ(l.score, 2.0f);
    EXPECT_DOUBLE_EQ(l.ratio, 0.25);
    EXPECT_EQ(l.best.id, 4);
    // The nested record is merged like the outer one: only its id was given, so text keeps its
    // default.
    EXPECT_EQ(l.best.text, "");

    std::string error;
    Lesson untouched;
    untouched.number = 99;
    // An array is valid JSON but not a record, so the call fails and leaves the target as it was.
    EXPECT_FALSE(engine::Json::FromJsonOverwrite("[1,2]", untouched, &error));
    EXPECT_EQ(untouched.number, 99);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(engine::Json::FromJsonOverwrite("{broken", untouched, &error));
    // Unreadable text gives a record with its defaults, and 3 is the initial value of number.
    EXPECT_EQ(engine::Json::FromJson<Lesson>("not json").number, 3);
}

TEST(FilesTest, BackgroundWritesLandInOrderAndAreReadBackAtOnce) {
    Harness h;
    const std::string path = h.dataDir() + "/learner.db", other = h.dataDir() + "/other.db";
    // The listener is called on another thread, so the lock guards the two containers it shares
    // with this test.
    std::mutex m;
    std::vector<std::string> written;
    std::set<std::thread::id> threads;
    Files::SetWrittenListener([&](const std::string& p, std::string_view bytes, bool ok) {
        std::lock_guard lock(m);
        if (ok) written.push_back(std::filesystem::path(p).filename().string() + "=" + std::string(bytes));
        threads.insert(std::this_thread::get_id());
    });
    // Payload i is i * 1000 letters followed by i in digits. Skipping the letters gives the number
    // back, so an older version returned by Read would show at once.
    for (int i = 1; i <= 50; ++i) {
        Files::WriteAtomicInBackground(
            path, std::string(static_cast<std::size_t>(i) * 1000, 'a') + std::to_string(i),
            "The learner's file");
        // What was just asked for is what is read, whether or not it is on the disk yet.
        ASSERT_EQ(Files::Read(path)->substr(static_cast<std::size_t>(i) * 1000), std::to_string(i));
        ASSERT_TRUE(Files::Exists(path));
    }
    Files::WriteAtomicInBackground(other, "x", "Another file");
    EXPECT_THAT(Files::List(h.dataDir(), "*.db"), ::testing::ElementsAre("learner.db", "other.db"));
    EXPECT_TRUE(Files::Delete(other)); // after its write, in turn
    EXPECT_FALSE(Files::Exists(other));
    EXPECT_THAT(Files::List(h.dataDir(), "*.db"), ::testing::ElementsAre("learner.db"));
    Files::WaitForWrites();
    // Removed only after the wait above: the listener holds references to locals of this test and
    // must not be called once they are gone.
    Files::SetWrittenListener(nullptr);
    EXPECT_THAT(FilesIn(h.dataDir()), ::testing::ElementsAre("learner.db"));
    std::error_code ec;
    // The last payload is 50000 letters plus the two digits of 50.
    EXPECT_EQ(std::filesystem::file_size(path, ec), 50u * 1000 + 2);
    // Fifty writes of one file and one of the other: no write is dropped, even when a newer one
    // for the same file is already queued.
    ASSERT_EQ(written.size(), 51u);
    for (int i = 1; i <= 50; ++i)
        EXPECT_TRUE(written[static_cast<std::size_t>(i - 1)].ends_with("a" + std::to_string(i))) << i;
    // The deletion did not cancel the queued write; it was carried out and reported before the
    // file went.
    EXPECT_EQ(written.back(), "other.db=x");
    EXPECT_FALSE(threads.count(std::this_thread::get_id())) << "written on the caller's thread";
    // A write the caller waits for comes after those it asked for before.
    Files::WriteAtomicInBackground(path, "late", "The learner's file");
    ASSERT_TRUE(Files::WriteAtomic(path, "now"));
    Files::WaitForWrites();
    EXPECT_EQ(*Files::Read(path), "now");
}

TEST(FilesTest, WriteAtomicReplacesWholeAndLeavesNoTemporaryFile) {
    Harness h;
    std::string path = h.dataDir() + "/user.json";
    ASSERT_TRUE(Files::WriteAtomic(path, "first"));
    ASSERT_TRUE(Files::WriteAtomic(path, "second, longer"));
    EXPECT_EQ(*Files::Read(path), "second, longer");
    EXPECT_THAT(FilesIn(h.dataDir()), ::testing::ElementsAre("user.json"));

    std::string error;
    // The missing folders are not created, so the write fails and reports why.
    EXPECT_FALSE(Files::WriteAtomic(h.dataDir() + "/no/such/dir/x.json", "x", &error));
    EXPECT_THAT(error, ::testing::HasSubstr("cannot create"));
    EXPECT_THAT(FilesIn(h.dataDir()), ::testing::ElementsAre("user.json"));
    EXPECT_FALSE(Files::Read(h.dataDir() + "/missing"));
}

// The mask keeps the permission, set-id and sticky bits and drops the file type. A failed stat
// gives 0, which none of the expected modes equals.
unsigned ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A process id that no process has any more: a child that has ended and been reaped.
int GonePid() {
    pid_t child = ::fork();
    // Ends the child without running exit handlers or flushing buffers it inherited from the test
    // process.
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(FilesTest, FilesAndTheDataFolderAreTheOwnersAlone) {
    Harness h;
    EXPECT_EQ(ModeOf(h.dataDir()), 0700u);
    ASSERT_TRUE(Files::WriteAtomic(h.dataDir() + "/user.db", "secret"));
    EXPECT_EQ(ModeOf(h.dataDir() + "/user.db"), 0600u);

    // A folder an older version left open to others is closed when the app opens it.
    std::string old = h.dataDir() + "/old";
    std::filesystem::create_directory(old);
    ::chmod(old.c_str(), 0755);
    engine::AppData::SetPath(old);
    EXPECT_EQ(ModeOf(old), 0700u);
    // Points the process-wide path back at the harness's own folder.
    engine::AppData::SetPath(h.dataDir());
}

TEST(FilesTest, TemporaryCopiesOfInterruptedSavesGoWhenTheFolderIsOpened) {
    Harness h;
    const std::string dir = h.dataDir();
    const std::string gone = std::to_string(GonePid()), mine = std::to_string(::getpid());
    // A temporary copy is named after its target, then ".tmp", the writer's process id, a dash and
    // a number. These two have every part and a writer that is gone, so they may be removed.
    const std::vector<std::string> stale = {"userDataCache_1.db.tmp" + gone + "-1",
                                            "cache.txt.tmp" + gone + "-22"};
    // Each of these fails one condition: no ".tmp" part, a writer still running, no process id, an
    // id that is not a number, nothing after the dash, or nothing before ".tmp".
    const std::vector<std::string> kept = {"userDataCache_1.db",
                                           "userDataCache_2.db.tmp" + mine +
                                               "-3",                    // this process's own save, in flight
                                           "userDataCache_3.db.tmp1-4", // a process that runs
                                           "notes.tmp",
                                           "photo.tmpx-1",
                                           "a.tmp" + gone + "-",
                                           ".tmp" + gone + "-1"};
    for (const auto& name : stale)
        ASSERT_TRUE(Files::WriteAtomic(dir + "/" + name, "half"));
    for (const auto& name : kept)
        ASSERT_TRUE(Files::WriteAtomic(dir + "/" + name, "x"));

    // The pattern narrows the removal to the .db copy. The cache.txt one stays until SetPath goes
    // through the folder.
    EXPECT_EQ(Files::RemoveStaleTemporaries(dir, "*.db.tmp*"), 1u);
    EXPECT_FALSE(Files::Exists(dir + "/" + stale[0]));
    engine::AppData::SetPath(dir); // as at start-up
    auto left = FilesIn(dir);
    auto expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    EXPECT_TRUE(engine::Log::Contains("temporary copies left in"));
}

TEST(FilesTest, ACopyKeptAsideIsNeverOverwritten) {
    Harness h;
    const std::string path = h.dataDir() + "/cache.txt";
    for (const char* content : {"first", "second", "third"}) {
        ASSERT_TRUE(Files::WriteAtomic(path, content));
        // Moves the file instead of copying it, so the path is free for the next round, and
        // returns a name that is empty only when nothing was moved.
        EXPECT_NE(Files::KeepAside(path), "");
    }
    EXPECT_EQ(*Files::Read(path + ".unreadable"), "first");
    EXPECT_EQ(*Files::Read(path + ".unreadable-2"), "second");
    EXPECT_EQ(*Files::Read(path + ".unreadable-3"), "third");
    EXPECT_FALSE(Files::Exists(path));
    EXPECT_EQ(Files::KeepAside(path), ""); // nothing to move
}

TEST(FilesTest, ConcurrentWritersOfOneFileEachReplaceItWhole) {
    Harness h;
    std::string path = h.dataDir() + "/outbox.json";
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 6; ++t)
        writers.emplace_back([&, t] {
            // Each thread writes 4096 copies of its own letter, so a second letter in the result
            // would mean that two writes were mixed.
            std::string payload(4096, static_cast<char>('a' + t));
            for (int i = 0; i < 25; ++i)
                if (!Files::WriteAtomic(path, payload)) ++failures;
        });
    // The threads use path and failures by reference, so they must end before those are read or
    // destroyed.
    for (auto& w : writers)
        w.join();
    EXPECT_EQ(failures.load(), 0);
    auto text = Files::Read(path);
    ASSERT_TRUE(text);
    ASSERT_EQ(text->size(), 4096u);
    EXPECT_EQ(text->find_first_not_of(text->front()), std::string::npos) << "mixed writers in one file";
    EXPECT_THAT(FilesIn(h.dataDir()), ::testing::ElementsAre("outbox.json"));
}

TEST(FilesTest, WildcardMatching) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    // A star stands for any run of characters, even none, and the pattern must cover the whole
    // name: "outbox-*.json" takes "outbox-.json", while "abc" does not take "abcd".
    const Case cases[] = {
        {"outbox-1.json", "outbox-*.json", true},
        {"outbox-.json", "outbox-*.json", true},
        {"outbox-1.jso", "outbox-*.json", false},
        {"abc", "*", true},
        {"", "*", true},
        {"abc", "a*c*", true},
        {"abc", "a*d", false},
        {"aXbXc", "a*b*c", true},
        {"abc", "abc", true},
        {"abcd", "abc", false},
    };
    for (auto& c : cases)
        EXPECT_EQ(Files::Matches(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
    Harness h;
    // Created in reverse order, so the listing below also shows that List sorts its result.
    Files::WriteAtomic(h.dataDir() + "/b-2.json", "");
    Files::WriteAtomic(h.dataDir() + "/b-1.json", "");
    Files::WriteAtomic(h.dataDir() + "/c.json", "");
    EXPECT_THAT(Files::List(h.dataDir(), "b-*.json"), ::testing::ElementsAre("b-1.json", "b-2.json"));
}

TEST(StoredSettingsTest, ValuesPersistAtomicallyAndReload) {
    Harness h;
    StoredSettings::SetString("SceneToLoad", "Lección");
    StoredSettings::SetInt("Count", 4);
    StoredSettings::SetFloat("Volume", 0.5f);
    EXPECT_EQ(StoredSettings::FilePath(), h.dataDir() + "/storedsettings.json");
    EXPECT_EQ(*Files::Read(StoredSettings::FilePath()),
              R"({"SceneToLoad":"Lección","Count":4,"Volume":0.5})"); // read back before it is written
    Files::WaitForWrites();
    EXPECT_THAT(FilesIn(h.dataDir()), ::testing::ElementsAre("storedsettings.json"));
    EXPECT_EQ(*Files::Read(StoredSettings::FilePath()),
              R"({"SceneToLoad":"Lección","Count":4,"Volume":0.5})");

    // Makes the reads below come from the stored text instead of the values just set.
    StoredSettings::Reload();
    EXPECT_EQ(StoredSettings::GetString("SceneToLoad"), "Lección");
    EXPECT_EQ(StoredSettings::GetInt("Count"), 4);
    EXPECT_FLOAT_EQ(StoredSettings::GetFloat("Volume"), 0.5f);
    EXPECT_EQ(StoredSettings::GetInt("Missing", -1), -1);
    StoredSettings::SetFloat("Whole", 2.0f); // a whole float must not come back as an integer
    StoredSettings::Reload();
    EXPECT_FLOAT_EQ(StoredSettings::GetFloat("Whole", -1), 2.0f);
    EXPECT_EQ(StoredSettings::GetString("Count", "fallback"), "fallback"); // kinds are kept apart
    EXPECT_TRUE(StoredSettings::HasKey("Count"));
    StoredSettings::DeleteKey("Count");
    EXPECT_FALSE(StoredSettings::HasKey("Count"));

    // Another writer changed the file: Reload reads it again.
    Files::WriteAtomic(StoredSettings::FilePath(), R"({"SceneToLoad": "Menu"})");
    StoredSettings::Reload();
    EXPECT_EQ(StoredSettings::GetString("SceneToLoad"), "Menu");
    StoredSettings::DeleteAll();
    // Reloading shows that DeleteAll emptied the stored data and not just the values in memory.
    StoredSettings::Reload();
    EXPECT_FALSE(StoredSettings::HasKey("SceneToLoad"));
}

TEST(StoredSettingsTest, AnUnreadableFileIsLoggedAndTheAppGoesOn) {
    Harness h;
    Files::WriteAtomic(StoredSettings::FilePath(), "{\"SceneToLoad\": \"Me");
    StoredSettings::Reload();
    EXPECT_EQ(StoredSettings::GetString("SceneToLoad", "none"), "none");
    EXPECT_TRUE(engine::Log::Contains("Stored settings in", engine::LogLevel::Warning));
    StoredSettings::SetString("SceneToLoad", "Menu");
    StoredSettings::Reload();
    EXPECT_EQ(StoredSettings::GetString("SceneToLoad"), "Menu");
    // The broken file is kept aside, not lost, and a second one does not replace the first.
    EXPECT_EQ(*Files::Read(StoredSettings::FilePath() + ".unreadable"), "{\"SceneToLoad\": \"Me");
    // Parses as JSON but is not an object, so it is set aside just like the text that was cut off.
    Files::WriteAtomic(StoredSettings::FilePath(), "[2]");
    StoredSettings::Reload();
    EXPECT_EQ(StoredSettings::GetString("SceneToLoad", "none"), "none");
    EXPECT_EQ(*Files::Read(StoredSettings::FilePath() + ".unreadable"), "{\"SceneToLoad\": \"Me");
    EXPECT_EQ(*Files::Read(StoredSettings::FilePath() + ".unreadable-2"), "[2]");
}

// Settings as a subsystem declares them beside its code.
constexpr engine::ConfigSetting kHost{"developmentHost", "TOVRA_DEVELOPMENT_HOST", "http://127.0.0.1:8080",
                                      "the backend"};
// The parts are the name in the settings file, the environment variable, the default and a
// description. Defaults are text even for numbers and flags; GetInt and GetBool convert them on
// reading.
constexpr engine::ConfigSetting kStall{"httpStallSeconds", "TOVRA_HTTP_STALL", "30", "stall limit"};
constexpr engine::ConfigSetting kKeys{"developerKeys", "TOVRA_DEVELOPER_KEYS", "false", "developer keys"};
constexpr engine::ConfigSetting kKind{"urlType", "TOVRA_URL_TYPE", "Development", "which host"};
constexpr engine::ConfigSetting kPort{"smtpPort", "TOVRA_SMTP_PORT", "587", "mail port"};
constexpr engine::ConfigSetting kMailHost{"smtpHost", "TOVRA_SMTP_HOST", "", "mail server"};
// The last argument marks the value as secret, which IsSecret reports.
constexpr engine::ConfigSetting kToken{"appToken", "TOVRA_APP_TOKEN", "", "app token", true};
// The variable leaves out "SECONDS", which a name derived from the setting would include, so a
// lookup shows whether the declared variable wins.
constexpr engine::ConfigSetting kConnect{"httpConnectTimeoutSeconds", "TOVRA_HTTP_CONNECT_TIMEOUT", "10",
                                         "connect"};
// The order matters: a later test expects developmentHost first and urlType at index 3.
constexpr const engine::ConfigSetting* kDeclared[] = {&kHost, &kStall,    &kKeys,  &kKind,
                                                      &kPort, &kMailHost, &kToken, &kConnect};

TEST(ConfigTest, SettingsFileThenEnvironmentThenOverrides) {
    Harness h;
    engine::Config::Declare(kDeclared);
    Files::WriteAtomic(
        h.dataDir() + "/settings.json",
        R"({"developmentHost": "http://127.0.0.1:9000", "httpStallSeconds": 12, "developerKeys": true})");
    engine::Config::Load();
    EXPECT_EQ(engine::Config::Get(kHost), "http://127.0.0.1:9000");
    EXPECT_EQ(engine::Config::GetInt(kStall), 12);
    EXPECT_TRUE(engine::Config::GetBool(kKeys));
    EXPECT_EQ(engine::Config::Get(kKind), "Development");
    EXPECT_EQ(engine::Config::GetInt(kPort), 587);
    EXPECT_EQ(engine::Config::GetInt("smtpHost", 25), 25); // empty: the fallback
    // By name, a declared setting reads the same as through its declaration.
    EXPECT_EQ(engine::Config::Get("developmentHost"), "http://127.0.0.1:9000");
    EXPECT_EQ(engine::Config::GetInt("smtpPort", 0), 587);

    ::setenv("TOVRA_DEVELOPMENT_HOST", "http://127.0.0.1:7000", 1);
    // The variable was set after Load and counts at once, so the environment is consulted on each
    // read and not captured with the file.
    EXPECT_EQ(engine::Config::Get(kHost), "http://127.0.0.1:7000");
    engine::Config::Override("developmentHost", "http://127.0.0.1:6000");
    EXPECT_EQ(engine::Config::Get(kHost), "http://127.0.0.1:6000");
    ::unsetenv("TOVRA_DEVELOPMENT_HOST");
    engine::Config::ClearOverrides();
    // With the variable and the override gone, the value from the file shows again without another
    // Load.
    EXPECT_EQ(engine::Config::Get(kHost), "http://127.0.0.1:9000");

    EXPECT_EQ(engine::Config::EnvironmentName("smtpPassword"), "TOVRA_SMTP_PASSWORD"); // undeclared: derived
    EXPECT_EQ(engine::Config::EnvironmentName("httpConnectTimeoutSeconds"), "TOVRA_HTTP_CONNECT_TIMEOUT");
    EXPECT_TRUE(engine::Config::IsSecret("appToken"));
    EXPECT_FALSE(engine::Config::IsSecret("developmentHost"));

    Files::WriteAtomic(h.dataDir() + "/settings.json", "[not an object");
    engine::Config::Load();
    EXPECT_TRUE(engine::Log::Contains("cannot be read", engine::LogLevel::Warning));
    // A failed load also drops what the earlier file gave: this is the declared default, not the
    // 9000 read before.
    EXPECT_EQ(engine::Config::Get(kHost), "http://127.0.0.1:8080");
}

TEST(ConfigTest, DeclaredSettingsKeepTheirOrderAndADeclarationAgainReplacesItsName) {
    // Declared settings are kept by address: they live as long as the program.
    static constexpr engine::ConfigSetting again{"urlType", "TOVRA_URL_TYPE", "Production",
                                                 "which host, again"};
    static constexpr const engine::ConfigSetting* more[] = {&again};
    engine::Config::Declare(kDeclared);
    // The new urlType takes over the old one's slot at index 3 instead of being added at the end.
    engine::Config::Declare(more);
    auto declared = engine::Config::Declared();
    // Not an exact count, since other code in the process may have declared settings too.
    ASSERT_GE(declared.size(), std::size(kDeclared));
    EXPECT_STREQ(declared[0]->name, "developmentHost");
    EXPECT_EQ(declared[3], &again);
    EXPECT_EQ(std::count_if(declared.begin(), declared.end(),
                            [](auto* d) { return std::string_view(d->name) == "urlType"; }),
              1);
    const std::string text = engine::Config::Describe();
    // An entry is the name with its variable and default in brackets, then the description on an
    // indented line of its own.
    EXPECT_NE(text.find("  urlType (TOVRA_URL_TYPE, default Production)\n      which host, again\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  appToken (TOVRA_APP_TOKEN)\n"), std::string::npos) << text;
}

} // namespace
