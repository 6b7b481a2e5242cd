/*
 * Saves, loads and clears user files in a real data directory, and compares what is on disk, what
 * comes back and what is logged. SomeUser supplies a record with an accented name, a password and
 * lessons, so that byte counts, masking and topic totals have something to show. Log checks read a
 * shared capture, so a test clears it where earlier lines could satisfy the check. The last tests
 * cover file permissions, the panel callback and the UTF-16 count that the log lines report.
 */
#include "userdata/TovraSaveCache.h"
#include "userdata/TovraCache.h"
#include "userdata/Utf16.h"

#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/StoredSettings.h"
#include "engine/render/ImageCodec.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Tovra::Framework::Managers::TovraSaveCache;

namespace {

class TovraSaveCacheTest : public ::testing::Test {
protected:
    std::string File(const std::string& name) const { return harness.dataDir() + "/" + name; }
    engine::testing::Harness harness;
};

// The two lessons carry two topics between them, both in the first; the topic total expected by
// the load test relies on this.
UserData SomeUser(const std::string& code) {
    UserData u(code);
    u.first_name = "Ramón";
    u.phone_number = "99887766";
    u.password = "s3cr3t-pw";
    Lesson lesson(1, 4);
    lesson.topic_played = {std::make_shared<LessonTopic>(1), std::make_shared<LessonTopic>(2)};
    u.lessons_played = {lesson, Lesson(1, 5)};
    return u;
}

} // namespace

TEST_F(TovraSaveCacheTest, SavesOneFilePerIdentityCodeAtomically) {
    EXPECT_EQ(TovraSaveCache::GetUserDataFileName("123"), "/userDataCache_123.db");
    // An empty code still gives a usable name, so a user without an identity number can be saved.
    EXPECT_EQ(TovraSaveCache::GetUserDataFileName(""), "/userDataCache_.db");

    UserData u = SomeUser("123");
    ASSERT_TRUE(TovraSaveCache::SaveUserData(u));
    auto text = engine::Files::Read(File("userDataCache_123.db"));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, engine::Json::ToJson(UserDataContainer(u)));
    auto doc = engine::JsonValue::Parse(*text);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->Size(), 1u);
    EXPECT_TRUE((*doc)["user_json"].IsObject());
    // Two bytes a character, one character for "ó".
    // The identity code in the file name never reaches the log.
    EXPECT_TRUE(engine::Log::Contains("/userDataCache_****.db " + std::to_string(2 * (text->size() - 1)) +
                                      " bytes written."));

    u.first_name = "Otro";
    ASSERT_TRUE(TovraSaveCache::SaveUserData(u));
    EXPECT_EQ(engine::Files::List(harness.dataDir(), "*"), std::vector<std::string>{"userDataCache_123.db"});
    EXPECT_EQ(TovraSaveCache::LoadUserData("123").user_data.first_name, "Otro");
}

TEST_F(TovraSaveCacheTest, LoadsTheUserAndLogsNeitherThePasswordNorWhoTheUserIs) {
    ASSERT_TRUE(TovraSaveCache::SaveUserData(SomeUser("0801-1990_7")));
    engine::Log::ClearCapture();
    auto r = TovraSaveCache::LoadUserData("0801-1990_7");
    EXPECT_EQ(r.s, 100);
    EXPECT_EQ(r.m, "OK");
    EXPECT_EQ(r.user_data.first_name, "Ramón");
    ASSERT_EQ(r.user_data.lessons_played.size(), 2u);
    auto lines = engine::Log::Captured();
    ASSERT_EQ(lines.size(), 4u);
    // The name, the phone and the identity code in the file name: masked.
    EXPECT_EQ(lines[0].text, "****");
    EXPECT_EQ(lines[1].text, "****");
    // The log reports UTF-16 bytes, not the file's own size, so the expected number goes through
    // the same count. The "ó" in the name takes two bytes in either encoding, while an ASCII
    // letter grows from one to two.
    auto size = Utf16::ByteCount(*engine::Files::Read(File("userDataCache_0801-1990_7.db")));
    EXPECT_EQ(lines[2].text,
              "User cache file: /userDataCache_****.db " + std::to_string(size) + " bytes read.");
    EXPECT_EQ(lines[3].text, "2 Lessons fetched from server with 2 topics total.");
    for (auto& l : lines)
        EXPECT_EQ(l.text.find("s3cr3t-pw"), std::string::npos);
}

TEST_F(TovraSaveCacheTest, MissingFileGives101) {
    auto r = TovraSaveCache::LoadUserData("555");
    EXPECT_EQ(r.s, 101);
    EXPECT_EQ(r.m, "ERROR_101");
    EXPECT_EQ(r.user_data.id_code, "");
    EXPECT_TRUE(engine::Files::List(harness.dataDir(), "*").empty());
}

TEST_F(TovraSaveCacheTest, UnreadableFilesFailTheLoadAndStayAsTheyAre) {
    const std::string contents[] = {
        "", "{\"user_json\":", "[1,2]", "{\"other\":{}}", "{\"user_json\":\"x\"}", "\xff\xfe",
        // Nested past the parser's limit: refused, not a crash at every start.
        "{\"user_json\":{\"first_name\":" + std::string(100000, '[') + std::string(100000, ']') + "}}"};
    for (const std::string& content : contents) {
        // Cleared in each round, or the error logged for the first content would satisfy the check
        // for the rest.
        engine::Log::ClearCapture();
        ASSERT_TRUE(engine::Files::WriteAtomic(File("userDataCache_77.db"), content));
        auto r = TovraSaveCache::LoadUserData("77");
        EXPECT_EQ(r.s, TovraSaveCache::kUnreadableFile) << content.substr(0, 40);
        EXPECT_TRUE(engine::Log::Contains("User cache file: /userDataCache_****.db cannot be read",
                                          engine::LogLevel::Error))
            << content.substr(0, 40);
        EXPECT_EQ(*engine::Files::Read(File("userDataCache_77.db")), content);
    }
}

TEST_F(TovraSaveCacheTest, RefusesIdentityCodesThatCouldNameAnotherFile) {
    // A bystander whose name begins like the file for an empty code. The listing at the end shows
    // that no refused code touched it or created a file.
    ASSERT_TRUE(engine::Files::WriteAtomic(File("userDataCache_.db.bak"), "keep"));
    // The code with a zero byte is built with an explicit length of 3; from the bare literal the
    // string would end at the zero and become the valid code "a". The last code consists of
    // digits, so only its length of 201 can get it refused.
    const std::string codes[] = {"../x",
                                 "a/b",
                                 "..",
                                 "a.b",
                                 "a b",
                                 "a\nb",
                                 std::string("a\0b", 3),
                                 "ñandú",
                                 "a\\b",
                                 "*",
                                 std::string(201, '1')};
    for (auto& code : codes) {
        engine::Log::ClearCapture();
        EXPECT_FALSE(TovraSaveCache::IsValidIdCode(code));
        EXPECT_FALSE(TovraSaveCache::SaveUserData(UserData(code)));
        EXPECT_TRUE(engine::Log::Contains("refused", engine::LogLevel::Error));
        EXPECT_EQ(TovraSaveCache::LoadUserData(code).s, 101);
    }
    EXPECT_EQ(engine::Files::List(harness.dataDir(), "*"), std::vector<std::string>{"userDataCache_.db.bak"});
    for (const char* ok : {"", "0801-1990-12345", "abc_XYZ-09"})
        EXPECT_TRUE(TovraSaveCache::IsValidIdCode(ok)) << ok;
}

TEST_F(TovraSaveCacheTest, ClearingDeletesEveryDbFileAndTheCopiesOfInterruptedSaves) {
    for (const char* code : {"1", "2", "3"})
        ASSERT_TRUE(TovraSaveCache::SaveUserData(UserData(code)));
    ASSERT_TRUE(engine::Files::WriteAtomic(File("other.db"), "x"));
    // A save that a crash stopped after its copy was written, by a process long gone.
    pid_t gone = ::fork();
    // The child leaves through _exit, so it runs none of the exit handlers or stream flushes
    // inherited from the test process. Once waitpid has collected it, its number belongs to a
    // process that has ended.
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    ASSERT_TRUE(engine::Files::WriteAtomic(File("userDataCache_4.db.tmp" + std::to_string(gone) + "-9"),
                                           R"({"user_json":{"password":"s3cr3t-pw"}})"));
    ASSERT_TRUE(engine::Files::WriteAtomic(File("settings.json"), "{}"));
    auto* cache = TovraSaveCache::Instance();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(TovraSaveCache::persistentDataPath, harness.dataDir());
    cache->ClearLocalDatabase();
    // Three saved users plus other.db make 4: a .db file counts whatever its name, while the
    // leftover copy is deleted without being counted.
    EXPECT_TRUE(engine::Log::Contains("Cleared local database, 4 users deleted."));
    EXPECT_EQ(engine::Files::List(harness.dataDir(), "*"), std::vector<std::string>{"settings.json"});
}

TEST_F(TovraSaveCacheTest, WhatHoldsPasswordsAndPhotosIsTheOwnersAlone) {
    ASSERT_TRUE(TovraSaveCache::SaveUserData(SomeUser("123")));
    Tovra::Framework::Managers::TovraCache::SetString("MunicipalitiesCatalog", "{}");
    engine::StoredSettings::SetString("SceneToLoad", "Loader");
    const std::uint8_t picture[] = {0xff, 0xd8, 0xff, 0xd9};
    ASSERT_TRUE(engine::ImageCodec::WriteFileAtomic(File("Diploma_ana@example.org.jpg"), picture));
    engine::Files::WaitForWrites();
    for (const char* name :
         {"userDataCache_123.db", "cache.txt", "storedsettings.json", "Diploma_ana@example.org.jpg"}) {
        struct stat st {};
        ASSERT_EQ(::stat(File(name).c_str(), &st), 0) << name;
        // The mask drops the file type bits from st_mode; 0600 leaves reading and writing to the
        // owner and nothing to group or others.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
}

TEST_F(TovraSaveCacheTest, LogGoesToThePanelWhenThereIsOne) {
    auto* cache = TovraSaveCache::Instance();
    // Without a ui callback the line is dropped rather than held back, so it does not turn up in
    // the panel once one is set.
    cache->Log("ignored");
    std::string panel;
    cache->ui = [&](const std::string& s) { panel += s; };
    cache->Log("uno");
    cache->Log("dos");
    EXPECT_EQ(panel, "uno\ndos\n");
}

TEST(Utf16, CountsCodeUnitsTwoBytesEach) {
    EXPECT_EQ(Utf16::ByteCount(""), 0u);
    EXPECT_EQ(Utf16::ByteCount("abc"), 6u);
    EXPECT_EQ(Utf16::ByteCount("ñá"), 4u);
    EXPECT_EQ(Utf16::ByteCount("€"), 2u);
    // This character lies outside the basic plane and needs a surrogate pair: two units of two
    // bytes.
    EXPECT_EQ(Utf16::ByteCount("😀"), 4u);
    // The literal is split because a hex escape swallows every hex digit that follows, and "a" is
    // one. The stray byte counts as one replacement character, so together with the "a" there are
    // 2 units, 4 bytes.
    EXPECT_EQ(Utf16::ByteCount("\xff"
                               "a"),
              4u);
    EXPECT_EQ(Utf16::ByteCount("\xe2\x82"), 4u); // a cut-off sequence: each byte replaced
}
