#pragma once

#include "engine/core/Object.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scene {
public:
    std::string name;
    std::string path;
    int buildIndex = -1;
    bool isLoaded = false;

    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    SceneObject* FindRoot(std::string_view name) const;

private:
    friend class World;
    friend class SceneObject;
    friend class SceneBuilder;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

// The frame clock: one sample per frame; scaled time stops at time scale 0.
struct Clock {
    double time = 0, unscaledTime = 0;
    float deltaTime = 0, unscaledDeltaTime = 0;
    float timeScale = 1;
    std::uint64_t frameCount = 0;
    int targetFrameRate = -1;
    bool neverSleep = false;
};

// Everything that lives in the running app: scenes, objects, the clock, routines and delayed calls.
// One world is current at a time; tests make their own.
class World {
public:
    enum class Phase { Input, Tweens, Layout, Render, EndOfFrame, Count };

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current();
    // A number no other world of this process has had: what lives "for the whole app" lives for one
    // world (tests make many).
    std::uint64_t serial() const { return serial_; }

    // ---- scenes ----
    Scene& ActiveScene() { return *activeScene_; }
    void SetActiveScene(Scene& s) { activeScene_ = &s; }
    Scene& DontDestroyScene() { return *keepScene_; }
    Scene& CreateScene(std::string name);
    // Destroys every object of the scene and removes it (the kept scene cannot be unloaded).
    void UnloadScene(Scene& scene);
    std::vector<Scene*> LoadedScenes() const;
    void DontDestroyOnLoad(SceneObject* obj);
    // Adds a built, inactive tree as a root of the scene, or under a parent, and runs its lifecycle.
    SceneObject* Attach(std::unique_ptr<SceneObject> obj, SceneObject* parent, Scene* scene = nullptr);

    // ---- objects ----
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    void Destroy(SceneObject* obj, double delaySeconds = 0);
    void Destroy(Component* c);
    void DestroyImmediate(SceneObject* obj);
    void DestroyImmediate(Component* c);
    // "Root/Child/Leaf" from a root of any loaded scene.
    SceneObject* FindPath(std::string_view path, bool includeInactive = true) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEachObject(
            [&](SceneObject* o) {
                for (auto& c : o->components())
                    if (c->IsAlive())
                        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
            },
            includeInactive);
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        ForEachObject(
            [&](SceneObject* o) {
                if (!found) found = o->GetComponent<T>();
            },
            includeInactive);
        return found;
    }
    void ForEachObject(const std::function<void(SceneObject*)>& fn, bool includeInactive) const;

    // ---- time and the frame ----
    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    // One frame: input, Start, Update, routines and delayed calls, tweens, LateUpdate, layout, render,
    // end-of-frame routines, sweep. The step is real seconds; scaled time follows the time scale.
    void Step(double realDeltaSeconds);
    int AddHook(Phase phase, std::function<void()> fn);
    void RemoveHook(int id);
    // Runs at the end of the current frame, after the sweep (scene switches).
    void AtEndOfFrame(std::function<void()> fn);

    RoutineScheduler& routines() { return routines_; }

    // ---- resting between frames ----
    // A loop may rest after a frame until the next one is due. Whatever happened in a frame (input,
    // a routine resumed, a delayed call, a component started, a scene switched, a change on screen)
    // may go on in the next, so such a frame keeps the world awake: the next frame comes at the
    // frame rate. Subsystems that advance every frame (tweens, sound on a device, physics) call
    // this while they have work.
    void KeepAwake() { awake_ = true; }
    // A frame wanted at this unscaled time, for what advances with time outside routines, tweens
    // and delayed calls (a blinking cursor, a long press). The earliest request wins; each holds
    // until its time comes.
    void WakeAt(double unscaledTime);
    // The same, so many seconds from now in scaled time (never while time is frozen) or real time.
    void WakeIn(double seconds, bool realTime = false);
    // Real seconds from now until the next frame is due: 0 for at once, infinity when nothing is
    // due before the next event.
    double SecondsUntilDue() const;
    // Between two frames, resumes the routines waiting on something that has just finished outside
    // the world (a request answered while the loop rests), so that what they do next (the next
    // request) need not wait for a frame. The clock stays that of the last frame. True when any ran.
    bool RunBetweenFrames();

    // ---- delayed calls ----
    void Invoke(Component* c, const std::string& method, double seconds);
    void CancelInvoke(const Component* c, const std::string* method);
    bool IsInvoking(const Component* c, const std::string& method) const;

    // ---- quitting ----
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Application quit hooks, then every scene destroyed. Asked for during a frame, it happens
    // once the frame has ended.
    void Shutdown();
    bool isQuitting() const { return quitting_; }

    // ---- lifecycle plumbing for SceneObject and Component ----
    void QueueStart(Component* c);
    // Takes the object out of its parent or scene, without any hook.
    std::unique_ptr<SceneObject> Detach(SceneObject* obj);
    static bool SafeCall(Component* c, const char* hook, void (Component::*fn)());

private:
    struct Tracked {
        Component* c;
        std::shared_ptr<LifeToken> life;
        std::uint64_t frame = 0; // when it was queued for Start
    };
    struct Delayed {
        double time;
        std::uint64_t frame;
        Ref<Component> target;
        std::string method;
    };
    struct Hook {
        int id;
        Phase phase;
        std::function<void()> fn;
    };

    // Each returns whether it ran anything.
    bool RunStarts();
    void RunUpdates(bool late);
    bool RunInvokes();
    void RunHooks(Phase phase);
    void Sweep();
    void DestroyTree(SceneObject* obj);
    void DestroyRoots(Scene& scene);

    Clock clock_;
    RoutineScheduler routines_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* activeScene_ = nullptr;
    Scene* keepScene_ = nullptr;
    std::vector<Tracked> pendingStart_;
    std::vector<Tracked> updaters_;
    std::vector<Delayed> invokes_;
    std::vector<std::pair<double, Ref<SceneObject>>> delayedDestroy_;
    std::vector<Ref<SceneObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<std::unique_ptr<SceneObject>> objectGraveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::vector<Hook> hooks_;
    int nextHook_ = 1;
    std::vector<std::function<void()>> endOfFrame_;
    std::uint64_t serial_ = 0;
    bool quitRequested_ = false;
    bool quitting_ = false;
    bool inFrame_ = false;
    bool shutdownAsked_ = false;
    bool awake_ = true;
    double wakeAt_;
};

// Static accessors of the current world's clock.
struct Time {
    static float deltaTime();
    static float unscaledDeltaTime();
    static double time();
    static double unscaledTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static std::uint64_t frameCount();
    static void SetTargetFrameRate(int fps);
    static int targetFrameRate();
};

// Free helpers over the current world.
void Destroy(SceneObject* obj, double delaySeconds = 0);
void Destroy(Component* c);
void DestroyImmediate(SceneObject* obj);
void DontDestroyOnLoad(SceneObject* obj);

} // namespace engine
