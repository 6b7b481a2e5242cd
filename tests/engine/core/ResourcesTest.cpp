/*
 * Checks that resources are found by name or path, shared through a cache and loaded according to
 * their file extension, and that component types and log messages can be looked up. The resource
 * tests first build a Harness whose content root is the test content folder, and their lookups
 * then go through static calls. A test that registers a loader therefore removes it again itself.
 * The type and log tests need no content and use a plain Harness.
 */
#include "CoreTestSupport.h"

#include "engine/core/Asset.h"
#include "engine/core/Files.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Type.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace coretest;
using engine::Resources;
using engine::testing::Harness;

namespace {

class Picture : public engine::Asset {
public:
    std::string fullPath;
};

Harness::Options TestContent() {
    Harness::Options o;
    o.contentRoot = ContentDir();
    return o;
}

TEST(ResourcesTest, LoadByResourceNameOrPathSharedAndCached) {
    Harness h(TestContent());
    auto note = Resources::Load<engine::TextAsset>("Note");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->path, "resources/Note.txt");
    EXPECT_EQ(Resources::LoadPath<engine::TextAsset>("resources/Note.txt"), note);
    auto csv = Resources::Load<engine::TextAsset>("Texts/Numbers");
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->text, "uno,dos\n");
    EXPECT_EQ(csv->name, "Numbers");
    EXPECT_FALSE(Resources::Load<engine::TextAsset>("Nothing"));
    EXPECT_FALSE(Resources::Load<engine::TextAsset>("../scenes/A"));
    Resources::ClearCache();
    // The old note is still held here, so its address cannot be reused, and a different pointer
    // proves that a second asset was loaded.
    EXPECT_NE(Resources::Load<engine::TextAsset>("Note"), note);

    // A template kept among the resources is found by its name too.
    auto t = Resources::LoadTemplate("KeyResource");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->path, "resources/KeyResource.json");
    // The clone is named after the object inside the template, "Key", and not after the file
    // KeyResource.json.
    EXPECT_EQ(engine::Instantiate(t)->name, "Key(Clone)");
}

TEST(ResourcesTest, LoadersByExtension) {
    Harness h(TestContent());
    // The loader receives the full path on disk and stores it, while the asset's own path stays
    // relative to the content root, as the two checks below show.
    Resources::RegisterLoader("csv", [](const std::string& full, std::type_index) {
        auto p = std::make_shared<Picture>();
        p->fullPath = full;
        return p;
    });
    auto p = Resources::Load<Picture>("Texts/Numbers");
    // Removed before the first ASSERT, which leaves the test on failure and would otherwise leave
    // the loader registered.
    Resources::RegisterLoader("csv", nullptr);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->fullPath, ContentDir() + "/resources/Texts/Numbers.csv");
    EXPECT_EQ(p->path, "resources/Texts/Numbers.csv");
    Resources::ClearCache();
    EXPECT_EQ(Resources::Load<engine::TextAsset>("Texts/Numbers")->text, "uno,dos\n");
}

TEST(TypeRegistryTest, NamesAndLookups) {
    auto* info = engine::TypeRegistry::Get<Recorder>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->fullName, "Test.Recorder");
    EXPECT_EQ(info->simpleName, "Recorder");
    EXPECT_EQ(engine::TypeRegistry::Find("Test.Recorder"), info);
    EXPECT_EQ(engine::TypeRegistry::Find("Recorder"), info);
    EXPECT_TRUE(info->FindField("label"));
    EXPECT_FALSE(info->FindField("nope"));
    EXPECT_TRUE(info->HasMessage("Ping"));
    Harness h;
    auto* c = h.Create("X")->AddComponent(info);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->TypeName(), "Test.Recorder");
    EXPECT_TRUE(dynamic_cast<Recorder*>(c));
    // The cast makes the argument a null TypeInfo pointer. Adding it yields null and an error in
    // the log, not a crash.
    EXPECT_EQ(h.Create("Y")->AddComponent(static_cast<const engine::TypeInfo*>(nullptr)), nullptr);
    EXPECT_TRUE(engine::Log::Contains("Cannot add a component", engine::LogLevel::Error));
}

TEST(LogTest, CaptureListenersAndFile) {
    Harness h;
    std::vector<std::string> heard;
    int id = engine::Log::AddListener([&](engine::LogLevel, const std::string& t) { heard.push_back(t); });
    std::string file = h.dataDir() + "/log.txt";
    ASSERT_TRUE(engine::Log::SetFile(file));
    engine::Log::Info("uno");
    engine::Log::Warning("dos");
    engine::Log::Error("tres ñ");
    // The listener captures heard by reference, so it has to go before heard does. "cuatro" is
    // logged later and must not be heard.
    engine::Log::RemoveListener(id);
    engine::Log::SetFile("");
    engine::Log::Info("cuatro");
    EXPECT_THAT(heard, ::testing::ElementsAre("uno", "dos", "tres ñ"));
    EXPECT_TRUE(engine::Log::Contains("dos", engine::LogLevel::Warning));
    EXPECT_FALSE(engine::Log::Contains("uno", engine::LogLevel::Warning));
    EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 1u);
    EXPECT_EQ(*engine::Files::Read(file), "[Info] uno\n[Warning] dos\n[Error] tres ñ\n");
}

} // namespace
