/*
 * Runs a tree of scene objects frame by frame and owns it through nested lists: a world holds
 * scenes, scenes hold root objects, objects hold children and components. Step advances the clock,
 * then runs starts, updates, routines, delayed calls and hooks in a fixed order, and near its end
 * Sweep carries out queued destruction. Destroyed things are marked, detached and parked in
 * graveyards, so pointers still on the call stack stay valid until the graveyards are emptied.
 * Work that outlives a call reaches its target through a Ref or a life flag that is checked before
 * use. The free functions at the end act on the current world.
 */
#include "engine/core/World.h"

#include "engine/core/Log.h"
#include "engine/core/Messages.h"
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {
World* gWorld = nullptr;
// Goes up by one per world, so a serial tells two worlds apart even when the second is allocated
// at the address of the first.
std::uint64_t gNextSerial = 1;
// Live worlds, oldest first: the newest is current, whatever order they end in.
std::vector<World*>& LiveWorlds() {
    // Built on first use, so a world constructed during static initialisation finds it ready, and
    // it outlives such a world at exit.
    static std::vector<World*> worlds;
    return worlds;
}
} // namespace

// Takes the first living match in list order, active or not. The scene keeps ownership of what is
// returned.
SceneObject* Scene::FindRoot(std::string_view n) const {
    for (auto& r : roots_)
        if (r->IsAlive() && r->name == n) return r.get();
    return nullptr;
}

World::World() : serial_(gNextSerial++), wakeAt_(std::numeric_limits<double>::infinity()) {
    LiveWorlds().push_back(this);
    gWorld = this;
    RoutineScheduler::SetCurrent(&routines_);
    // The kept scene goes in before any other, so it sits at the front of scenes_. FindPath relies
    // on that to search it last.
    auto keep = std::make_unique<Scene>();
    keep->name = "DontDestroyOnLoad";
    keep->isLoaded = true;
    keepScene_ = keep.get();
    scenes_.push_back(std::move(keep));
    activeScene_ = &CreateScene("Untitled");
}

World::~World() {
    SceneManager::Reset();
    Shutdown();
    // Shutdown leaves the graveyards alone while a routine is still running, so routines are
    // stopped here before the parked objects they may use are freed.
    routines_.StopEverything();
    objectGraveyard_.clear();
    componentGraveyard_.clear();
    // Leaves the list before the next current world is picked, or back() could return the world
    // being destroyed. With worlds A, B and C, ending B keeps C current, and ending C then makes A
    // current.
    std::erase(LiveWorlds(), this);
    gWorld = LiveWorlds().empty() ? nullptr : LiveWorlds().back();
    RoutineScheduler::SetCurrent(gWorld ? &gWorld->routines_ : nullptr);
}

World* World::Current() {
    return gWorld;
}

Scene& World::CreateScene(std::string name) {
    auto s = std::make_unique<Scene>();
    s->name = std::move(name);
    s->isLoaded = true;
    Scene* raw = s.get();
    scenes_.push_back(std::move(s));
    return *raw;
}

// The kept scene is marked loaded in the constructor, so it is part of the result.
std::vector<Scene*> World::LoadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_)
        if (s->isLoaded) out.push_back(s.get());
    return out;
}

void World::DestroyRoots(Scene& scene) {
    // Destroy hooks may make new objects in the scene: they go too, with their own hooks. A scene
    // that keeps refilling itself is cut off after a while rather than looping for ever.
    for (int round = 0; round < 100 && !scene.roots_.empty(); ++round) {
        // Held as Refs because destroying one root can run hooks that destroy another, which the
        // check below then skips.
        std::vector<Ref<SceneObject>> roots;
        for (auto& r : scene.roots_)
            roots.emplace_back(r.get());
        for (auto& r : roots)
            if (r) DestroyImmediate(r.get());
    }
}

void World::UnloadScene(Scene& scene) {
    if (&scene == keepScene_) return;
    DestroyRoots(scene);
    scene.isLoaded = false;
    // Looked up only after DestroyRoots, since hooks run there may add scenes and move the
    // vector's storage.
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& p) { return p.get() == &scene; });
    if (activeScene_ == &scene) {
        activeScene_ = nullptr;
        // There is no break, so the last loaded scene that qualifies wins, which is the one
        // created latest. The kept scene is passed over and never becomes active this way.
        for (auto& s : scenes_)
            if (s.get() != &scene && s.get() != keepScene_ && s->isLoaded) activeScene_ = s.get();
    }
    // Frees the scene, so the caller's reference is dangling from here on. CreateScene has to come
    // after this line, because its push_back could invalidate the iterator.
    if (it != scenes_.end()) scenes_.erase(it);
    if (!activeScene_) activeScene_ = &CreateScene("Untitled");
}

// Moves the whole tree that obj belongs to, not just obj, since the root is what a scene owns. It
// bypasses Attach, so the tree is not activated a second time.
void World::DontDestroyOnLoad(SceneObject* obj) {
    if (!obj || !obj->IsAlive()) return;
    SceneObject* root = obj->root();
    if (root->scene_ == keepScene_) return;
    auto self = Detach(root);
    if (!self) return;
    keepScene_->roots_.push_back(std::move(self));
    root->SetSceneRecursive(keepScene_);
}

// Takes obj out of the list that owns it, its parent's children or its scene's roots, and hands
// ownership to the caller. Null means it was in neither list. scene_ keeps its old value, so a
// caller that puts the object elsewhere must set it anew.
std::unique_ptr<SceneObject> World::Detach(SceneObject* obj) {
    auto* list = obj->parent_ ? &obj->parent_->children_ : (obj->scene_ ? &obj->scene_->roots_ : nullptr);
    if (!list) return nullptr;
    auto it = std::find_if(list->begin(), list->end(), [obj](auto& p) { return p.get() == obj; });
    if (it == list->end()) return nullptr;
    std::unique_ptr<SceneObject> self = std::move(*it);
    list->erase(it);
    obj->parent_ = nullptr;
    return self;
}

// Takes ownership and appends to the parent's children, or else to the roots of the given or
// active scene. When a parent is given its scene decides and the scene argument is ignored.
SceneObject* World::Attach(std::unique_ptr<SceneObject> obj, SceneObject* parent, Scene* scene) {
    SceneObject* raw = obj.get();
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(obj));
        raw->SetSceneRecursive(parent->scene_);
    } else {
        Scene* s = scene ? scene : activeScene_;
        raw->parent_ = nullptr;
        s->roots_.push_back(std::move(obj));
        raw->SetSceneRecursive(s);
    }
    // The scene and parent must be set by now, since they decide whether the tree is active: a
    // child follows its parent, a root follows whether its scene is loaded.
    bool parentActive = parent ? parent->activeInHierarchy_ : (raw->scene_ && raw->scene_->isLoaded);
    if (parentActive && raw->activeSelf_) raw->ActivateTree();
    return raw;
}

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
    return Attach(std::make_unique<SceneObject>(std::move(name)), parent);
}

// Only queues the object; Sweep destroys it. The delay counts in scaled time: called at time 10
// with a delay of 2, it is due in the first sweep at time 12 or later, and it waits as long as the
// time scale is 0. A zero or negative delay means the next sweep.
void World::Destroy(SceneObject* obj, double delaySeconds) {
    if (!obj || !obj->IsAlive()) return;
    if (delaySeconds > 0)
        delayedDestroy_.emplace_back(clock_.time + delaySeconds, Ref<SceneObject>(obj));
    else
        destroyQueue_.emplace_back(obj);
}

void World::Destroy(Component* c) {
    if (c && c->IsAlive()) componentDestroyQueue_.emplace_back(c);
}

// Works in three passes over the tree: OnDisable for every component that had its enable
// delivered, then OnDestroy for those that were awoken, then marking. No OnDestroy runs until the
// OnDisable pass is over, so hooks of the first pass can still use their neighbours.
void World::DestroyTree(SceneObject* obj) {
    // Fixed before any hook runs. Objects that hooks create later are absent from it, so they get
    // no hooks from these passes and are only marked at the end.
    std::vector<Ref<SceneObject>> order;
    obj->ForEachInTree([&](SceneObject* o) {
        order.emplace_back(o);
        return true;
    });
    auto forEachComponent = [&](auto fn) {
        for (auto& ref : order)
            if (SceneObject* o = ref.get()) {
                // Hooks may add or remove components, which would upset a walk over components_
                // itself, so each object's list is first copied into Refs.
                std::vector<Ref<Component>> comps;
                for (auto& c : o->components_)
                    comps.emplace_back(c.get());
                for (auto& c : comps)
                    if (c) fn(c.get());
            }
    };
    forEachComponent([&](Component* c) {
        routines_.StopAll(c);
        if (c->enableDelivered_) {
            // Cleared before the call, so a hook that destroys the same component again does not
            // get a second OnDisable.
            c->enableDelivered_ = false;
            SafeCall(c, "OnDisable", &Component::OnDisable);
        }
    });
    forEachComponent([&](Component* c) {
        if (c->awoken_ && !c->destroyed_) {
            c->destroyed_ = true;
            SafeCall(c, "OnDestroy", &Component::OnDestroy);
        }
    });
    // Whatever the hooks made below the object goes with it.
    obj->ForEachInTree([&](SceneObject* o) {
        o->destroyed_ = true;
        o->activeInHierarchy_ = false;
        for (auto& c : o->components_) {
            routines_.StopAll(c.get());
            CancelInvoke(c.get(), nullptr);
            c->destroyed_ = true;
            c->MarkDestroyed();
        }
        o->MarkDestroyed();
        return true;
    });
}

void World::DestroyImmediate(SceneObject* obj) {
    if (!obj || obj->destroyed_) return;
    obj->destroyed_ = true;
    // Marked first so that hooks of the tree see it as going; the object itself stays findable by
    // nothing once detached below.
    DestroyTree(obj);
    // Detached only after the hooks, which can therefore still reach the parent and scene. The
    // graveyard keeps the memory alive because the caller may itself be a method of this object's
    // components.
    if (auto self = Detach(obj)) objectGraveyard_.push_back(std::move(self));
}

// The single-component form of DestroyTree: OnDisable if enabled was delivered, OnDestroy if
// awoken, then mark and park in the graveyard. The owner stays alive.
void World::DestroyImmediate(Component* c) {
    if (!c || c->destroyed_ || !c->IsAlive()) return;
    routines_.StopAll(c);
    CancelInvoke(c, nullptr);
    if (c->enableDelivered_) {
        c->enableDelivered_ = false;
        SafeCall(c, "OnDisable", &Component::OnDisable);
    }
    if (c->awoken_) {
        c->destroyed_ = true;
        SafeCall(c, "OnDestroy", &Component::OnDestroy);
    }
    c->destroyed_ = true;
    // Repeated because the hooks above may have started routines or delayed calls after the first
    // clearing.
    routines_.StopAll(c);
    CancelInvoke(c, nullptr);
    c->MarkDestroyed();
    SceneObject* o = c->owner_;
    if (!o) return;
    auto it =
        std::find_if(o->components_.begin(), o->components_.end(), [c](auto& p) { return p.get() == c; });
    if (it != o->components_.end()) {
        componentGraveyard_.push_back(std::move(*it));
        o->components_.erase(it);
    }
}

// Roots are copied first, so fn may add or destroy root objects. scenes_ is walked directly, so fn
// must not create or unload scenes.
void World::ForEachObject(const std::function<void(SceneObject*)>& fn, bool includeInactive) const {
    for (auto& s : scenes_) {
        if (!s->isLoaded) continue;
        std::vector<SceneObject*> roots;
        for (auto& r : s->roots_)
            roots.push_back(r.get());
        for (auto* r : roots)
            r->ForEachInTree([&](SceneObject* o) {
                if (!o->IsAlive() || (!includeInactive && !o->activeInHierarchy_)) return false;
                fn(o);
                return true;
            });
    }
}

// Splits at the first slash: "/A/B/C" gives root name "A" and "B/C" for Find below it, while "A"
// alone gives an empty rest and returns the root itself. If a matching root lacks the rest, or the
// result is inactive and not wanted, the search goes on to other roots of that name.
SceneObject* World::FindPath(std::string_view path, bool includeInactive) const {
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Scenes loaded later first, as the newest scene is what a path usually means; kept objects last.
    for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it) {
        if (!(*it)->isLoaded) continue;
        for (auto& r : (*it)->roots_) {
            if (!r->IsAlive() || r->name != first) continue;
            SceneObject* found = rest.empty() ? r.get() : r->Find(rest);
            if (found && (includeInactive || found->activeInHierarchy_)) return found;
        }
    }
    return nullptr;
}

// Keeps an exception in one component's hook from ending the frame for the others. It is logged
// with the type and object name, and the result tells whether the hook finished.
bool World::SafeCall(Component* c, const char* hook, void (Component::*fn)()) {
    try {
        (c->*fn)();
        return true;
    } catch (const std::exception& e) {
        Log::Error(std::string(hook) + " of " + c->TypeName() + " on '" + c->name() +
                   "' failed: " + e.what());
    } catch (...) {
        Log::Error(std::string(hook) + " of " + c->TypeName() + " on '" + c->name() + "' failed.");
    }
    return false;
}

void World::QueueStart(Component* c) {
    if (c->started_ || c->queuedForStart_) return;
    c->queuedForStart_ = true;
    // The frame number lets RunStarts hold back what was queued in the running frame. Queued
    // during frame 5, a component starts in frame 6; queued after frame 5 has ended, it still
    // carries 5 and also starts in frame 6.
    pendingStart_.push_back({c, c->life(), clock_.frameCount});
}

bool World::RunStarts() {
    bool ran = false;
    std::vector<Tracked> batch;
    // Swapped out because Start may enable other components, and QueueStart would then grow the
    // list being walked.
    batch.swap(pendingStart_);
    for (auto& t : batch) {
        // The life flag is checked before t.c is touched, as the component may already have been
        // freed.
        if (!t.life->alive) continue;
        // Made during this frame (by an input handler): its first frame is the next one.
        if (t.frame >= clock_.frameCount) {
            pendingStart_.push_back(t);
            continue;
        }
        Component* c = t.c;
        // Cleared before the enabled check, otherwise a component found disabled here could never
        // be queued again.
        c->queuedForStart_ = false;
        if (c->started_) continue;
        if (!c->isActiveAndEnabled()) continue; // queued again when it is next enabled
        c->started_ = true;
        ran = true;
        // Joins the update list before Start runs, so it gets Update in this same frame even if
        // Start throws. Updates follow the order in which components started.
        updaters_.push_back({c, t.life});
        SafeCall(c, "Start", &Component::Start);
    }
    return ran;
}

void World::RunUpdates(bool late) {
    // The pass covers the entries present at its start. Dead ones are skipped and erased after the
    // loop, which keeps the indices steady while hooks run.
    std::size_t n = updaters_.size();
    bool anyDead = false;
    for (std::size_t i = 0; i < n; ++i) {
        Tracked t = updaters_[i];
        if (!t.life->alive) {
            anyDead = true;
            continue;
        }
        // Disabled components keep their place in the list, so enabling them again resumes updates
        // without another Start.
        if (!t.c->enabled_ || !t.c->owner_->activeInHierarchy_) continue;
        if (late)
            SafeCall(t.c, "LateUpdate", &Component::LateUpdate);
        else
            SafeCall(t.c, "Update", &Component::Update);
    }
    if (anyDead) std::erase_if(updaters_, [](const Tracked& t) { return !t.life->alive; });
}

void World::Invoke(Component* c, const std::string& method, double seconds) {
    if (!c || !c->IsAlive()) return;
    // Negative delays count as zero. Recording the frame means that even a zero delay waits for a
    // later frame, so a method that invokes itself with zero runs once a frame instead of looping.
    invokes_.push_back({clock_.time + std::max(0.0, seconds), clock_.frameCount, Ref<Component>(c), method});
}

// A null method cancels every call pending for c. Entries whose target is gone are dropped along
// the way, whoever they belonged to.
void World::CancelInvoke(const Component* c, const std::string* method) {
    std::erase_if(invokes_, [&](const Delayed& d) {
        Component* t = d.target.get();
        return !t || (t == c && (!method || d.method == *method));
    });
}

bool World::IsInvoking(const Component* c, const std::string& method) const {
    for (auto& d : invokes_)
        if (d.target.get() == c && d.method == method) return true;
    return false;
}

bool World::RunInvokes() {
    std::vector<Delayed> due;
    std::vector<Delayed> keep;
    for (auto& d : invokes_) {
        if (!d.target) continue;
        // The small tolerance covers rounding in the summed clock: a call due at 2.5 still runs
        // when the time has come to 2.4999999, rather than a frame late.
        if (d.frame < clock_.frameCount && d.time <= clock_.time + 1e-6)
            due.push_back(d);
        else
            keep.push_back(d);
    }
    // The waiting calls go back before any due one runs, so a method that calls Invoke adds to the
    // live list and its entry is not lost.
    invokes_.swap(keep);
    // A long frame can bring several due at once: they run in the order they fell due.
    std::stable_sort(due.begin(), due.end(),
                     [](const Delayed& a, const Delayed& b) { return a.time < b.time; });
    for (auto& d : due) {
        Component* c = d.target.get();
        // Checked again because an earlier call in this batch may have destroyed the target.
        if (!c) continue;
        auto* info = c->typeInfo();
        if (!info || !info->HasMessage(d.method)) {
            Log::Error("Trying to Invoke method: " + c->TypeName() + "." + d.method + " couldn't be called.");
            continue;
        }
        CallMessage(c, d.method, MessageArg{});
    }
    return !due.empty();
}

int World::AddHook(Phase phase, std::function<void()> fn) {
    int id = nextHook_++;
    hooks_.push_back({id, phase, std::move(fn)});
    return id;
}

void World::RemoveHook(int id) {
    std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

// Copies the functions of the phase first, so a hook may add or remove hooks while it runs. Such
// changes count from the next time the phase is run.
void World::RunHooks(Phase phase) {
    std::vector<std::function<void()>> fns;
    for (auto& h : hooks_)
        if (h.phase == phase) fns.push_back(h.fn);
    for (auto& f : fns) {
        try {
            f();
        } catch (const std::exception& e) {
            Log::Error(std::string("Frame step failed: ") + e.what());
        }
    }
}

void World::AtEndOfFrame(std::function<void()> fn) {
    endOfFrame_.push_back(std::move(fn));
}

// Runs one frame. With realDelta 0.02 and a time scale of 0.5, deltaTime is 0.01 and time moves by
// 0.01 while unscaledTime moves by 0.02. Starts come before updates so a component has Start
// before its first Update, and LateUpdate follows routines, delayed calls and tweens so it sees
// their results.
void World::Step(double realDelta) {
    auto& c = clock_;
    // Raised before anything runs, so work queued between frames carries a lower number and is
    // allowed in this frame.
    c.frameCount++;
    c.unscaledDeltaTime = static_cast<float>(realDelta);
    c.deltaTime = static_cast<float>(realDelta * c.timeScale);
    c.unscaledTime += realDelta;
    c.time += realDelta * c.timeScale;
    inFrame_ = true;
    routines_.BeginFrame(c.time, c.unscaledTime, c.frameCount);
    // Collects whether this frame did work that calls for another at once; SecondsUntilDue then
    // returns 0. Update and LateUpdate do not set it here, so code that changes things there has
    // to ask for a wake-up if it needs one.
    awake_ = false;
    if (wakeAt_ <= c.unscaledTime + 1e-6) wakeAt_ = std::numeric_limits<double>::infinity();
    const std::uint64_t resumes = routines_.resumeCount();

    RunHooks(Phase::Input);
    if (RunStarts()) awake_ = true;
    RunUpdates(false);
    routines_.Tick();
    if (RunInvokes()) awake_ = true;
    RunHooks(Phase::Tweens);
    RunUpdates(true);
    RunHooks(Phase::Layout);
    RunHooks(Phase::Render);
    routines_.TickEndOfFrame();
    RunHooks(Phase::EndOfFrame);
    Sweep();
    if (routines_.resumeCount() != resumes) awake_ = true;

    std::vector<std::function<void()>> after;
    // Swapped out first, so a function that calls AtEndOfFrame again is run at the end of the next
    // frame.
    after.swap(endOfFrame_);
    if (!after.empty()) awake_ = true;
    for (auto& f : after)
        f();
    if (SceneManager::ProcessFrame()) awake_ = true;
    inFrame_ = false;
    if (shutdownAsked_) Shutdown();
}

// Resumes routines without advancing the clock or sweeping, so what they destroy stays parked
// until the next frame. inFrame_ is set meanwhile to hold back a shutdown they ask for.
bool World::RunBetweenFrames() {
    if (inFrame_ || quitting_) return false;
    inFrame_ = true;
    const bool ran = routines_.ResumeBetweenFrames() > 0;
    inFrame_ = false;
    if (ran) awake_ = true;
    if (shutdownAsked_) Shutdown();
    return ran;
}

void World::WakeAt(double unscaledTime) {
    // Only the earliest request is kept. Step resets it to infinity once it has been reached, so
    // later wishes must be made again.
    wakeAt_ = std::min(wakeAt_, unscaledTime);
}

// Turns scaled seconds into real ones at the current scale: 3 seconds at scale 0.5 is a wake-up in
// 6. A later change of scale does not move it, and at scale 0 no wake-up is set.
void World::WakeIn(double seconds, bool realTime) {
    seconds = std::max(0.0, seconds);
    if (realTime)
        WakeAt(clock_.unscaledTime + seconds);
    else if (clock_.timeScale > 0)
        WakeAt(clock_.unscaledTime + seconds / clock_.timeScale);
}

// Gives the real seconds the caller may idle before the next Step: 0 when work is waiting,
// infinity when nothing is due. Scaled deadlines are converted, so at time 10 and scale 2 a call
// due at 14 is 2 seconds away.
double World::SecondsUntilDue() const {
    if (awake_ || !pendingStart_.empty() || !endOfFrame_.empty() || routines_.HasFrameWaits()) return 0;
    const double inf = std::numeric_limits<double>::infinity();
    double real = std::min(routines_.NextRealWait(), wakeAt_) - clock_.unscaledTime;
    double scaled = routines_.NextScaledWait();
    for (auto& d : invokes_)
        if (d.target) scaled = std::min(scaled, d.time);
    for (auto& [when, ref] : delayedDestroy_)
        if (ref) scaled = std::min(scaled, when);
    // Frozen scaled time never brings a scaled wait due.
    double fromScaled =
        clock_.timeScale > 0 && std::isfinite(scaled) ? (scaled - clock_.time) / clock_.timeScale : inf;
    return std::max(0.0, std::min(real, fromScaled));
}

void World::Sweep() {
    for (auto& [when, ref] : delayedDestroy_)
        if (ref && when <= clock_.time) destroyQueue_.push_back(ref);
    // Uses the same time limit as the loop above, so an entry is either queued and removed or kept
    // whole.
    std::erase_if(delayedDestroy_, [&](auto& p) { return !p.second || p.first <= clock_.time; });
    // Hooks run by the destruction may queue more, so both queues are swapped out and drained
    // again until they stay empty.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        std::vector<Ref<Component>> comps;
        comps.swap(componentDestroyQueue_);
        for (auto& c : comps)
            if (c) DestroyImmediate(c.get());
        std::vector<Ref<SceneObject>> objs;
        objs.swap(destroyQueue_);
        for (auto& o : objs)
            if (o) DestroyImmediate(o.get());
    }
    // These lists hold plain component pointers, so dead entries are dropped before the graveyards
    // free the memory.
    std::erase_if(pendingStart_, [](const Tracked& t) { return !t.life->alive; });
    std::erase_if(updaters_, [](const Tracked& t) { return !t.life->alive; });
    componentGraveyard_.clear();
    objectGraveyard_.clear();
}

void World::Shutdown() {
    // Asked for by something the frame runs (a routine, a hook): what asked must be able to return
    // into a live object and frame, so the shutdown waits for the frame's end.
    if (inFrame_) {
        shutdownAsked_ = true;
        return;
    }
    if (quitting_) return;
    // Set before any hook runs, so a hook that asks for shutdown again returns at the check above.
    quitting_ = true;
    shutdownAsked_ = false;
    // Collected first because OnApplicationQuit may change the tree. Only components on active
    // objects are asked.
    std::vector<Ref<Component>> all;
    ForEachObject(
        [&](SceneObject* o) {
            for (auto& c : o->components_)
                all.emplace_back(c.get());
        },
        false);
    for (auto& c : all)
        if (c) SafeCall(c.get(), "OnApplicationQuit", &Component::OnApplicationQuit);
    // Takes in the kept scene and scenes not loaded. A copy is used because destroy hooks may
    // create scenes and so move scenes_.
    std::vector<Scene*> scenes;
    for (auto& s : scenes_)
        scenes.push_back(s.get());
    for (auto* s : scenes)
        DestroyRoots(*s);
    routines_.StopEverything();
    invokes_.clear();
    // A routine that asked for this outside a frame still runs on its component: the destroyed
    // ones live until the next sweep or the world's end.
    if (!routines_.AnyRunning()) {
        componentGraveyard_.clear();
        objectGraveyard_.clear();
    }
}

// The Time functions read the current world's clock. Without a world they return neutral values: 0
// for times and counts, 1 for the scale and -1 for the target frame rate.
float Time::deltaTime() {
    return gWorld ? gWorld->clock().deltaTime : 0;
}
float Time::unscaledDeltaTime() {
    return gWorld ? gWorld->clock().unscaledDeltaTime : 0;
}
double Time::time() {
    return gWorld ? gWorld->clock().time : 0;
}
double Time::unscaledTime() {
    return gWorld ? gWorld->clock().unscaledTime : 0;
}
float Time::timeScale() {
    return gWorld ? gWorld->clock().timeScale : 1;
}
void Time::SetTimeScale(float s) {
    // Negative scales become 0, so scaled time can stop but not run backwards. deltaTime is worked
    // out in Step, so a change made during a frame shows from the next one.
    if (gWorld) gWorld->clock().timeScale = std::max(0.0f, s);
}
std::uint64_t Time::frameCount() {
    return gWorld ? gWorld->clock().frameCount : 0;
}
void Time::SetTargetFrameRate(int fps) {
    if (gWorld) gWorld->clock().targetFrameRate = fps;
}
int Time::targetFrameRate() {
    return gWorld ? gWorld->clock().targetFrameRate : -1;
}

// This and the functions below pass the request to the current world and do nothing when there is
// none.
void Destroy(SceneObject* obj, double delaySeconds) {
    if (gWorld) gWorld->Destroy(obj, delaySeconds);
}
void Destroy(Component* c) {
    if (gWorld) gWorld->Destroy(c);
}
void DestroyImmediate(SceneObject* obj) {
    if (gWorld) gWorld->DestroyImmediate(obj);
}
void DontDestroyOnLoad(SceneObject* obj) {
    if (gWorld) gWorld->DontDestroyOnLoad(obj);
}

} // namespace engine
