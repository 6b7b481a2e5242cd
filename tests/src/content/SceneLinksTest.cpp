// Every button that goes to a scene names one the app ships: a misspelt name would only show as a
// tap that does nothing.
#include "core/SceneLoading.h"

#include "engine/core/Files.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/testing/Harness.h"

#include <gtest/gtest.h>

TEST(SceneLinks, EverySceneLoaderOfTheBuildScenesNamesABuildScene) {
    engine::testing::Harness h;
    const auto scenes = engine::SceneManager::BuildList();
    int loaders = 0;
    for (const auto& name : scenes) {
        auto text = engine::Files::Read(engine::Content::PathOf(engine::SceneManager::PathOf(name)));
        ASSERT_TRUE(text) << name;
        auto doc = engine::JsonValue::Parse(*text, nullptr, true);
        ASSERT_TRUE(doc) << name;
        engine::World world;
        auto& scene = world.CreateScene(name);
        engine::BuildScene(*doc, scene, nullptr);
        for (SceneLoader* loader : world.FindObjectsOfType<SceneLoader>(true)) {
            ++loaders;
            EXPECT_TRUE(engine::SceneManager::BuildIndexOf(loader->sceneToLoad) >= 0)
                << name << ": " << loader->gameObject()->name << " goes to \"" << loader->sceneToLoad << "\"";
        }
    }
    EXPECT_GT(loaders, 0) << "the module menu alone has eleven";
}
