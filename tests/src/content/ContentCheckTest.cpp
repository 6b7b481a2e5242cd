// Loads every scene of the build list, every template and every data asset of the shipped content,
// and fails on anything that does not resolve.
#include "engine/core/Files.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/testing/Harness.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Returns paths relative to the content root, the form that PathOf takes again. A missing
// directory gives an empty list and no exception, because errors go to ec and end the loop.
std::vector<std::string> FilesUnder(const std::string& rel, const std::string& ext) {
    std::vector<std::string> out;
    std::error_code ec;
    fs::path root = engine::Content::PathOf(rel);
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ext)
            out.push_back(fs::relative(it->path(), engine::Content::Root()).string());
    return out;
}

// Puts each problem on an indented line of its own, so the message starts below the name it
// follows.
std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (auto& l : lines)
        s += "\n  " + l;
    return s;
}

} // namespace

TEST(Content, EveryBuildSceneLoadsWithoutProblems) {
    engine::testing::Harness h;
    auto scenes = engine::SceneManager::BuildList();
    // With an empty list the loop below would check nothing and the test would still pass.
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.front(), "Inicio");
    for (auto& name : scenes) {
        auto text = engine::Files::Read(engine::Content::PathOf(engine::SceneManager::PathOf(name)));
        ASSERT_TRUE(text) << "scene file of " << name;
        std::string error;
        auto doc = engine::JsonValue::Parse(*text, &error, true);
        ASSERT_TRUE(doc) << name << ": " << error;
        // A new world for each scene keeps objects of one scene from satisfying references in the
        // next.
        engine::World world;
        auto& scene = world.CreateScene(name);
        engine::BuildResult result;
        engine::BuildScene(*doc, scene, &result);
        EXPECT_TRUE(result.problems.empty()) << name << ":" << Join(result.problems);
    }
}

TEST(Content, EveryTemplateResolves) {
    engine::testing::Harness h;
    // The resources directory mixes templates and data assets, and a file counts as an asset only
    // when it has both "type" and "settings".
    for (auto& dir : {"templates", "resources"}) {
        for (auto& path : FilesUnder(dir, ".json")) {
            auto text = engine::Files::Read(engine::Content::PathOf(path));
            auto doc = engine::JsonValue::Parse(*text, nullptr, true);
            ASSERT_TRUE(doc) << path;
            if (doc->Has("type") && doc->Has("settings")) continue; // a data asset, checked below
            auto t = engine::Resources::LoadTemplate(path);
            ASSERT_TRUE(t) << path;
            engine::BuildResult result;
            // Loading alone is not enough here: the check collects unresolved parts in the result,
            // and the message lists them all at once.
            engine::CheckTemplate(t, result);
            EXPECT_TRUE(result.problems.empty()) << path << ":" << Join(result.problems);
        }
    }
}

TEST(Content, EveryDataAssetLoadsCleanly) {
    engine::testing::Harness h;
    for (auto& path : FilesUnder("resources", ".json")) {
        auto doc =
            engine::JsonValue::Parse(*engine::Files::Read(engine::Content::PathOf(path)), nullptr, true);
        if (!doc->Has("type") || !doc->Has("settings")) continue;
        // Clearing the captured log for each file ties the error count to that path. An asset can
        // load and still log errors, so both are checked.
        engine::Log::ClearCapture();
        EXPECT_TRUE(engine::Resources::LoadAsset(path)) << path;
        EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 0u) << path;
    }
}
