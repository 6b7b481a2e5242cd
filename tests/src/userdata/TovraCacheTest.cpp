/*
 * Checks that the key-value cache carries over from one run to the next through its file in the
 * harness's data directory. The fixture loads the cache into class-wide state before a test body
 * runs. The tests then mix calls on the cache with direct reads and writes of the file, and a
 * repeated LoadCache stands for a restart.
 */
#include "userdata/TovraCache.h"
#include "userdata/UserDataHooks.h"

#include "engine/core/Files.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

using Tovra::Framework::Managers::TovraCache;

namespace {
class TovraCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        UserDataHooks::debug = [] { return true; };
        TovraCache::LoadCache();
    }
    engine::testing::Harness harness;
};
} // namespace

TEST_F(TovraCacheTest, EntriesOutliveTheRun) {
    EXPECT_TRUE(engine::Log::Contains("No cache found, creating a new one."));
    EXPECT_EQ(TovraCache::GetString("MunicipalitiesCatalog", "none"), "none");
    // The value is itself JSON text but is stored as a plain string, so its quotes come out
    // escaped in the file.
    TovraCache::SetString("MunicipalitiesCatalog", R"({"s":600,"m":"Olanchito"})");
    TovraCache::SetString("año", "ñ");
    EXPECT_EQ(*engine::Files::Read(harness.dataDir() + "/cache.txt"),
              R"({"MunicipalitiesCatalog":"{\"s\":600,\"m\":\"Olanchito\"}","año":"ñ"})");

    engine::Log::ClearCapture();
    TovraCache::LoadCache(); // as the next run does
    EXPECT_TRUE(engine::Log::Contains("Cache found!"));
    EXPECT_EQ(TovraCache::GetString("MunicipalitiesCatalog", ""), R"({"s":600,"m":"Olanchito"})");
    EXPECT_EQ(TovraCache::GetString("año", ""), "ñ");
    EXPECT_EQ(engine::Files::List(harness.dataDir(), "*"), std::vector<std::string>{"cache.txt"});
}

TEST_F(TovraCacheTest, ABrokenFileGivesAnEmptyCacheAndIsKeptAside) {
    for (const char* content : {"{broken", "[1]", R"({"a":1,"b":"ok"})"}) {
        // Each round overwrites the file of the round before, so the two copies checked below must
        // be made inside LoadCache, not by the later save.
        ASSERT_TRUE(engine::Files::WriteAtomic(TovraCache::FilePath(), content));
        TovraCache::LoadCache();
        EXPECT_EQ(TovraCache::GetString("a", "d"), "d") << content;
    }
    // In the third file only the number under "a" is dropped; the string beside it is kept.
    EXPECT_EQ(TovraCache::GetString("b", ""), "ok");
    // The next save would have replaced them.
    TovraCache::SetString("k", "v");
    EXPECT_EQ(*engine::Files::Read(TovraCache::FilePath() + ".unreadable"), "{broken");
    EXPECT_EQ(*engine::Files::Read(TovraCache::FilePath() + ".unreadable-2"), "[1]");
    EXPECT_TRUE(engine::Log::Contains("The unreadable cache file is kept as", engine::LogLevel::Warning));
}

TEST_F(TovraCacheTest, DestroyingTheComponentSavesTheCache) {
    auto* obj = harness.Create("Cache");
    obj->AddComponent<TovraCache>();
    // Written straight into the dictionary, without SetString, so destroying the component is what
    // puts it in the file.
    TovraCache::cacheDiactionary()["k"] = "v";
    harness.world().DestroyImmediate(obj);
    EXPECT_EQ(*engine::Files::Read(TovraCache::FilePath()), R"({"k":"v"})");
}
