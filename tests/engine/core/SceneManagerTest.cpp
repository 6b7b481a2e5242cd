#include "CoreTestSupport.h"

#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace coretest;
using engine::Ref;
using engine::SceneManager;
using engine::SceneObject;
using engine::testing::Harness;
using ::testing::Contains;
using ::testing::Not;

namespace {

// Keeps its object across scene loads, as the app's managers do.
class Keeper : public engine::Component {
public:
    int loads = 0;
    void Awake() override { engine::DontDestroyOnLoad(gameObject()); }
    static void Register(engine::TypeBuilder<Keeper>& t) { t.Base<engine::Component>(); }
};

// Loads a scene in the background and waits for it, as the loader screen does.
class Loader : public engine::Component {
public:
    std::shared_ptr<engine::AsyncOperation> op;
    bool resumed = false;
    engine::Routine Load(std::string scene) {
        op = SceneManager::LoadSceneAsync(scene);
        op->allowSceneActivation = false;
        co_await op;
        resumed = true;
    }
};

} // namespace

TOVRA_REGISTER_TYPE(Keeper, "Test.Scene.Keeper");

namespace {

Harness::Options TestContent() {
    Harness::Options o;
    o.contentRoot = ContentDir();
    return o;
}

class SceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearEvents();
        ASSERT_TRUE(h.LoadScene("A"));
        h.StepFrames(1);
        keeper = h.Find("Keeper");
        ASSERT_TRUE(keeper);
        ClearEvents();
    }
    Harness h{TestContent()};
    Ref<SceneObject> keeper;
};

TEST_F(SceneManagerTest, LoadByNameSwitchesAtTheEndOfTheFrameAndKeepsKeptObjects) {
    Ref<SceneObject> inA(h.Find("InA"));
    SceneManager::LoadScene("B");
    EXPECT_EQ(SceneManager::ActiveSceneName(), "A");
    EXPECT_TRUE(inA);
    h.StepFrames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "B");
    EXPECT_EQ(SceneManager::ActiveSceneBuildIndex(), 1);
    EXPECT_FALSE(inA);
    EXPECT_TRUE(h.Find("InB"));
    EXPECT_TRUE(keeper);
    EXPECT_EQ(h.Find("Keeper"), keeper.get());
    EXPECT_EQ(keeper->scene(), &h.world().DontDestroyScene());
    // The frame ran with the old scene; the new one woke up at its end.
    EXPECT_THAT(Events(), ::testing::ElementsAre("InA.Update", "InA.LateUpdate", "InA.OnDisable",
                                                 "InA.OnDestroy", "InB.Awake", "InB.OnEnable"));
}

TEST_F(SceneManagerTest, LoadByBuildIndex) {
    SceneManager::LoadScene(1);
    h.StepFrames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "B");
    SceneManager::LoadScene(0);
    h.StepFrames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "A");
    EXPECT_TRUE(h.Find("InA"));
    // The kept object survives every load.
    EXPECT_TRUE(keeper);
    SceneManager::LoadScene(7);
    h.StepFrames(1);
    EXPECT_TRUE(
        engine::Log::Contains("Scene with build index 7 couldn't be loaded", engine::LogLevel::Error));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "A");
}

TEST_F(SceneManagerTest, UnknownSceneLogsAndKeepsTheCurrentScene) {
    SceneManager::LoadScene("Nowhere");
    h.StepFrames(2);
    EXPECT_TRUE(
        engine::Log::Contains("Scene 'Nowhere' couldn't be loaded because it has not been added to the build "
                              "settings",
                              engine::LogLevel::Error));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "A");
    EXPECT_TRUE(h.Find("InA"));
    // Listed in the build but its file is gone.
    SceneManager::LoadScene("Broken");
    h.StepFrames(1);
    EXPECT_TRUE(engine::Log::Contains("Scene 'Broken' cannot be read", engine::LogLevel::Error));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "A");
    EXPECT_TRUE(h.Find("InA"));
    auto op = SceneManager::LoadSceneAsync("Nowhere");
    h.StepFrames(2);
    EXPECT_TRUE(op->failed());
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "A");
}

// Makes a new object while it is being destroyed, as a manager that leaves a farewell behind might.
class Heir : public engine::Component {
public:
    static inline Ref<SceneObject> made;
    void OnDestroy() override {
        auto* o = SceneObject::Create("Orphan");
        o->AddComponent<Recorder>();
        made = o;
    }
};

TEST_F(SceneManagerTest, ObjectsMadeWhileASceneUnloadsDoNotOutliveItUnnoticed) {
    h.Find("InA")->AddComponent<Heir>();
    SceneManager::LoadScene("B");
    h.StepFrames(2);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "B");
    // Whatever became of it, a reference to it never reaches freed memory.
    if (Heir::made) {
        EXPECT_TRUE(Heir::made->scene() && Heir::made->scene()->isLoaded);
        EXPECT_EQ(Heir::made->scene(), &h.world().ActiveScene());
    } else {
        EXPECT_THAT(Events(), Contains("Orphan.OnDestroy"));
    }
    Heir::made.Reset();
}

TEST_F(SceneManagerTest, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    auto* loader = keeper->AddComponent<Loader>(); // kept, so it sees the load through
    loader->StartRoutine(loader->Load("B"));
    auto op = loader->op;
    ASSERT_TRUE(op);
    // The file is read on a worker thread: give it real time, frame by frame.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (op->progress() < 0.9f && std::chrono::steady_clock::now() < deadline) {
        h.StepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(op->progress(), 0.9f);
    h.StepFrames(5);
    EXPECT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_FALSE(loader->resumed);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "A");
    EXPECT_TRUE(h.Find("InA"));

    op->allowSceneActivation = true;
    h.StepFrames(1);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "B");
    EXPECT_TRUE(h.Find("InB"));
    EXPECT_TRUE(keeper);
    h.StepFrames(1);
    EXPECT_TRUE(loader->resumed);
}

} // namespace
