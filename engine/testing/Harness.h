#pragma once

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::testing {

// A headless world on a fixed clock for tests: a fresh app data folder, the repository's content
// (or another), scenes from files or strings, frames stepped by count or by seconds.
class Harness {
public:
    struct Options {
        std::string contentRoot; // default: the repository's content folder
        double step = 1.0 / 60.0;
    };

    Harness();
    explicit Harness(Options options);
    ~Harness();

    World& world() { return *world_; }
    const std::string& dataDir() const { return dataDir_; }
    double step() const { return options_.step; }

    bool LoadScene(const std::string& name);
    bool LoadSceneText(const std::string& json, const std::string& name = "Test");

    void StepFrames(int frames = 1);
    // Steps whole frames until at least this much real time has passed.
    void StepSeconds(double seconds);
    // Steps until the condition holds or the time runs out; true when it held.
    bool StepUntil(const std::function<bool()>& condition, double timeoutSeconds = 10);
    // The same against the wall clock, for what runs outside the app's time (network, files): frames
    // are stepped with a short sleep between them.
    bool WaitFor(const std::function<bool()>& condition, double realTimeoutSeconds = 10);

    SceneObject* Find(const std::string& path) const { return world_->FindPath(path); }
    SceneObject* Create(const std::string& name, SceneObject* parent = nullptr) {
        return world_->CreateObject(name, parent);
    }

    static std::vector<Log::Entry> LogLines() { return Log::Captured(); }
    static bool LogContains(const std::string& text, LogLevel atLeast = LogLevel::Info) {
        return Log::Contains(text, atLeast);
    }

private:
    Options options_;
    std::string dataDir_;
    std::unique_ptr<World> world_;
};

} // namespace engine::testing
