/*
 * Checks how one scene hands over to the next: a name is stored under "SceneToLoad", the Loader
 * scene opens, and the named scene replaces it. The name has to be stored before Loader is loaded,
 * so tests that open Loader directly write it first. The later tests cover small components on
 * objects built by hand.
 */
#include "core/SceneLoading.h"
#include "engine/core/SceneManager.h"
#include "engine/core/StoredSettings.h"
#include "engine/testing/Harness.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

// The loading scene shows its own bar and a short text, never an empty screen.
TEST(SceneLoading, LoaderFillsItsBarAndActivatesTheStoredScene) {
    engine::testing::Harness h;
    engine::StoredSettings::SetString("SceneToLoad", "Inicio");
    ASSERT_TRUE(h.LoadScene("Loader"));
    auto* loaderObj = h.Find("Loader");
    ASSERT_TRUE(loaderObj);
    // Held as a Ref, not a plain pointer, because the bar is destroyed with its scene and is
    // tested again at the end.
    engine::Ref<engine::Slider> bar(loaderObj->GetComponent<Loader>()->slider.get());
    ASSERT_TRUE(bar) << "the loader has a bar";
    EXPECT_TRUE(bar->gameObject()->activeInHierarchy());
    EXPECT_TRUE(bar->fillRect);
    EXPECT_FALSE(bar->interactable) << "a touch cannot move it";
    auto* text = h.Find("Canvas/Texto");
    ASSERT_TRUE(text && text->GetComponent<engine::Text>());
    EXPECT_FALSE(text->GetComponent<engine::Text>()->text.empty());
    std::vector<float> shown;
    bar->onValueChanged.push_back([&](float v) { shown.push_back(v); });
    ASSERT_TRUE(h.StepUntil([&] { return engine::SceneManager::ActiveSceneName() == "Inicio"; }, 5));
    // 0.9 / 0.9: a full bar in the frame the scene is let in.
    EXPECT_EQ(shown, std::vector<float>{1.0f});
    EXPECT_FALSE(bar); // the loader's scene is gone
}

// A name that cannot be loaded is reported as an error and leaves Loader as the active scene.
TEST(SceneLoading, UnknownStoredSceneLeavesTheLoaderRunning) {
    engine::testing::Harness h;
    engine::StoredSettings::SetString("SceneToLoad", "No Such Scene");
    ASSERT_TRUE(h.LoadScene("Loader"));
    h.StepFrames(10);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Loader");
    EXPECT_TRUE(h.LogContains("Scene 'No Such Scene' couldn't be loaded", engine::LogLevel::Error));
}

TEST(SceneLoading, SceneLoaderStoresTheNameAndGoesThroughLoader) {
    engine::testing::Harness h;
    ASSERT_TRUE(h.LoadScene("Inicio"));
    auto* s = h.Create("Button")->AddComponent<SceneLoader>();
    s->sceneToLoad = "Inicio";
    s->LoadScene();
    // LoadScene acts late: after 0.2 s the name is still not stored, and it must appear within the
    // short wait that follows.
    h.StepSeconds(0.2);
    EXPECT_EQ(engine::StoredSettings::GetString("SceneToLoad"), "");
    ASSERT_TRUE(
        h.StepUntil([] { return engine::StoredSettings::GetString("SceneToLoad") == "Inicio"; }, 0.1));
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Loader");
}

TEST(SceneLoading, TemplateLoaderKeepsOneInstanceForItsLifetime) {
    engine::testing::Harness h;
    auto* host = h.Create("Host");
    auto* original = h.Create("Original");
    auto* t = new TemplateLoader();
    t->templateRef.live = engine::Ref<engine::SceneObject>(original);
    // The host is inactive while the component is added, so activating it is what makes the
    // instance, with no frame needed. The host owns the component from AddComponent on, and t only
    // borrows it.
    host->SetActive(false);
    host->AddComponent(std::unique_ptr<engine::Component>(t));
    host->SetActive(true);
    engine::Ref<engine::SceneObject> made = t->instance;
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "Original(Clone)");
    // The instance goes with its host, checked one frame later.
    engine::DestroyImmediate(host);
    h.StepFrames(1);
    EXPECT_FALSE(made);
}

TEST(SceneLoading, UrlLauncherOpensOnlyWebAddresses) {
    engine::testing::Harness h;
    auto* u = h.Create("Link")->AddComponent<URLLauncher>();
    u->URL = "file:///etc/passwd";
    u->urlLinkOrWeb();
    EXPECT_TRUE(h.LogContains("Only web addresses (http, https) are opened", engine::LogLevel::Warning));
}

TEST(SceneLoading, VersionNumberShowsInItsText) {
    engine::testing::Harness h;
    auto* o = h.Create("Version");
    o->EnsureRectTransform();
    auto* text = o->AddComponent<engine::Text>();
    o->AddComponent<SetTextFromVersionNumber>();
    h.StepFrames(1);
    // The expected text is built from VersionText, and the literal below pins the number, so it
    // must change together with the app's version.
    EXPECT_EQ(text->text, "V " + SetTextFromVersionNumber::VersionText());
    EXPECT_EQ(SetTextFromVersionNumber::VersionText(), "1.0.0");
}
