#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class JsonValue;

// A background scene load. Its progress climbs to 0.9 while the scene is read and holds there
// until activation is allowed; the switch then happens at the end of that frame.
class AsyncOperation {
public:
    bool IsDone() const { return done_; }
    float progress() const { return progress_; }
    bool allowSceneActivation = true;
    bool failed() const { return failed_; }

private:
    friend struct SceneManager;
    friend struct SceneLoadJob;
    std::atomic<bool> done_{false};
    std::atomic<float> progress_{0};
    bool failed_ = false;
};

// Scenes by name or build index; content/scenes/build.json lists the build order.
struct SceneManager {
    static void LoadScene(const std::string& name);
    static void LoadScene(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    // Loads now, outside any frame (start-up, tests).
    static bool LoadSceneNow(const std::string& name);
    static bool LoadSceneFromText(const std::string& name, const std::string& text);

    static std::string ActiveSceneName();
    static int ActiveSceneBuildIndex();
    static std::vector<std::string> BuildList();
    static int BuildIndexOf(const std::string& name);
    static bool Exists(const std::string& name);
    static std::string PathOf(const std::string& name);

    // Called by the world once a frame, after its sweep.
    // True when it switched a scene or a load is still under way (the next frame is needed).
    static bool ProcessFrame();
    static void Reset();
};

} // namespace engine
