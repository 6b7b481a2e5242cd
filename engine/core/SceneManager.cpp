/*
 * Replaces the world's loaded scenes with one built from a JSON document. LoadScene and
 * LoadSceneAsync only check the name against the build list and leave a request or a job in one
 * shared State; ProcessFrame picks these up once a frame and carries out the switch. LoadSceneNow
 * and LoadSceneFromText bypass that queue and switch before they return. Every route parses the
 * document first and ends in Switch, which needs a current World.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Files.h"
#include "engine/core/JsonValue.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

namespace engine {

// A background load reads its scene at the end of the frame it was asked for (progress 0.9), and
// switches at the end of the first frame in which activation is allowed. Reading at a frame boundary
// rather than on a thread keeps headless runs, which step frames far faster than real time,
// frame-exact.
struct SceneLoadJob {
    std::string name;
    std::shared_ptr<AsyncOperation> op;
    std::optional<JsonValue> doc;
    std::string error;
    // Tells "not tried yet" from "tried and failed", since doc is empty in both cases.
    bool read = false;
};

namespace {

struct State {
    std::vector<std::shared_ptr<SceneLoadJob>> jobs;
    std::string requested;
    bool hasRequest = false;
};

State& S() {
    static State s;
    return s;
}

std::optional<JsonValue> ReadScene(const std::string& name, std::string& error) {
    auto text = Files::Read(Content::PathOf(SceneManager::PathOf(name)));
    if (!text) {
        error = "file missing";
        return std::nullopt;
    }
    return JsonValue::Parse(*text, &error, true);
}

void Unavailable(const std::string& name) {
    Log::Error(
        "Scene '" + name +
        "' couldn't be loaded because it has not been added to the build settings or the AssetBundle has "
        "not been loaded.");
}

// Single-scene switch: everything but the kept objects goes, then the new scene wakes up.
bool Switch(const std::string& name, const JsonValue& doc) {
    auto* w = World::Current();
    if (!w) return false;
    for (auto* s : w->LoadedScenes())
        if (s != &w->DontDestroyScene()) w->UnloadScene(*s);
    Scene& scene = w->CreateScene(name);
    scene.path = SceneManager::PathOf(name);
    scene.buildIndex = SceneManager::BuildIndexOf(name);
    // Also drops an empty "Untitled" scene that is loaded by now; the new scene is excluded by
    // address, so it may itself bear that name.
    for (auto* s : w->LoadedScenes())
        if (s != &scene && s != &w->DontDestroyScene() && s->roots().empty() && s->name == "Untitled")
            w->UnloadScene(*s);
    // Must come before BuildScene: that call runs the objects' lifecycle, and a root object
    // created from there goes into the active scene.
    w->SetActiveScene(scene);
    BuildScene(doc, scene);
    return true;
}

} // namespace

std::vector<std::string> SceneManager::BuildList() {
    static std::string cachedRoot;
    static std::vector<std::string> cached;
    // The cache holds for one content root. An empty list doesn't count as cached, so after a
    // failed read the next call tries the file again.
    if (cachedRoot == Content::Root() && !cached.empty()) return cached;
    cached.clear();
    cachedRoot = Content::Root();
    auto text = Files::Read(Content::PathOf("scenes/build.json"));
    std::string error;
    auto doc = text ? JsonValue::Parse(*text, &error, true) : std::nullopt;
    if (!doc) {
        Log::Error("The build list content/scenes/build.json cannot be read: " +
                   (text ? error : "file missing"));
        return cached;
    }
    // Entries that aren't strings are skipped and take no index: ["A", 5, "B"] gives B index 1.
    for (auto& e : (*doc)["scenes"].AsArray())
        if (e.IsString()) cached.push_back(e.AsString());
    return cached;
}

int SceneManager::BuildIndexOf(const std::string& name) {
    auto list = BuildList();
    // A name listed twice gets the index of its first entry.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) return static_cast<int>(i);
    return -1;
}

bool SceneManager::Exists(const std::string& name) {
    return !name.empty() && BuildIndexOf(name) >= 0;
}

std::string SceneManager::PathOf(const std::string& name) {
    return "scenes/" + name + ".json";
}

std::string SceneManager::ActiveSceneName() {
    auto* w = World::Current();
    return w ? w->ActiveScene().name : std::string();
}

int SceneManager::ActiveSceneBuildIndex() {
    auto* w = World::Current();
    return w ? w->ActiveScene().buildIndex : -1;
}

void SceneManager::LoadScene(const std::string& name) {
    if (!Exists(name)) {
        Unavailable(name);
        return;
    }
    auto& s = S();
    // There is one slot, so the last valid request before ProcessFrame wins. An unknown name
    // returned above and leaves an earlier request standing.
    s.requested = name;
    s.hasRequest = true;
}

void SceneManager::LoadScene(int buildIndex) {
    auto list = BuildList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it has not been added to the build settings.");
        return;
    }
    LoadScene(list[static_cast<std::size_t>(buildIndex)]);
}

bool SceneManager::LoadSceneNow(const std::string& name) {
    if (!Exists(name)) {
        Unavailable(name);
        return false;
    }
    std::string error;
    auto doc = ReadScene(name, error);
    if (!doc) {
        Log::Error("Scene '" + name + "' cannot be read: " + error);
        return false;
    }
    return Switch(name, *doc);
}

// Skips the build list check, so a name outside the list works and its scene gets buildIndex -1.
bool SceneManager::LoadSceneFromText(const std::string& name, const std::string& text) {
    std::string error;
    auto doc = JsonValue::Parse(text, &error, true);
    if (!doc) {
        Log::Error("Scene '" + name + "' cannot be read: " + error);
        return false;
    }
    return Switch(name, *doc);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    if (!Exists(name)) {
        Unavailable(name);
        op->failed_ = true;
        return op; // never done: the caller's scene stays
    }
    auto job = std::make_shared<SceneLoadJob>();
    job->name = name;
    job->op = op;
    S().jobs.push_back(job);
    return op;
}

bool SceneManager::ProcessFrame() {
    auto& s = S();
    bool worked = false;
    if (s.hasRequest) {
        // Cleared before the load, because the new scene's lifecycle code may call LoadScene;
        // clearing it afterwards would lose that request.
        s.hasRequest = false;
        LoadSceneNow(s.requested);
        worked = true;
    }
    std::vector<std::shared_ptr<SceneLoadJob>> keep;
    // Taken out of the state first: a Switch below can run code that calls LoadSceneAsync, which
    // would otherwise grow the list being walked.
    auto jobs = std::move(s.jobs);
    s.jobs.clear();
    for (auto& job : jobs) {
        if (!job->read) {
            job->doc = ReadScene(job->name, job->error);
            job->read = true;
            job->op->progress_ = 0.9f;
            if (job->doc) {
                keep.push_back(job);
                // A job that was just read waits for a later call even if activation is allowed,
                // so progress 0.9 can be seen for a frame.
                continue;
            }
        }
        if (job->doc && !job->op->allowSceneActivation) {
            keep.push_back(job);
            continue;
        }
        // A failed read ends the job with failed_ set; done_ stays false and progress stays at
        // 0.9.
        if (!job->doc) {
            Log::Error("Scene '" + job->name + "' cannot be read: " + job->error);
            job->op->failed_ = true;
            continue;
        }
        Switch(job->name, *job->doc);
        job->op->progress_ = 1.0f;
        job->op->done_ = true;
        worked = true;
    }
    // Appended rather than assigned, to keep jobs that were queued during the loop.
    s.jobs.insert(s.jobs.end(), keep.begin(), keep.end());
    return worked || !s.jobs.empty();
}

// Operations of dropped jobs never become done. The name left in requested is ignored while
// hasRequest is false.
void SceneManager::Reset() {
    auto& s = S();
    s.jobs.clear();
    s.hasRequest = false;
}

} // namespace engine
