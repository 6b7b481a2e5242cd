#include "engine/audio/AudioEngine.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <cmath>
#include <map>
#include <string>

namespace engine {
namespace {

// Owned by the world's frame hook, so the system goes with the world (its hooks die with it)
// without the world knowing about audio.
struct Installed {
    const World* world = nullptr;
    std::unique_ptr<AudioSystem> system;
    int hook = 0;
    // The frame's real time from the double clock: its float delta would drift the sound by
    // microseconds a second against the routines that wait on it.
    double lastTime = 0;
    ~Installed();
};

std::map<const World*, Installed*>& Registry() {
    static auto* registry = new std::map<const World*, Installed*>();
    return *registry;
}

Installed::~Installed() {
    auto& r = Registry();
    if (auto it = r.find(world); it != r.end() && it->second == this) r.erase(it);
}

AudioSystem& InstallSystem(World& world, std::unique_ptr<AudioSystem> system) {
    auto entry = std::make_shared<Installed>();
    entry->world = &world;
    entry->system = std::move(system);
    auto& r = Registry();
    int oldHook = 0;
    if (auto it = r.find(&world); it != r.end()) {
        entry->system->AdoptVoices(*it->second->system);
        oldHook = it->second->hook;
    }
    r[&world] = entry.get();
    AudioSystem& installed = *entry->system;
    World* w = &world;
    Installed* raw = entry.get();
    raw->lastTime = world.clock().unscaledTime;
    raw->hook = world.AddHook(World::Phase::EndOfFrame, [entry, w] {
        double now = w->clock().unscaledTime;
        double dt = now - entry->lastTime;
        entry->lastTime = now;
        entry->system->Advance(dt > 0 ? dt : 0.0);
        const double due = entry->system->SecondsUntilDue();
        if (due <= 0)
            w->KeepAwake();
        else if (std::isfinite(due))
            w->WakeAt(now + due);
    });
    // Dropping the old hook drops the old system with it (unless its hook is running right now).
    if (oldHook) world.RemoveHook(oldHook);
    return installed;
}

} // namespace

AudioSystem& AudioEngine::Install(World& world, bool device) {
    if (Config::Get(AudioSettings::audio) == "none") device = false;
    return InstallSystem(world,
                         std::make_unique<AudioSystem>(device ? AudioOutput::Device : AudioOutput::None));
}

AudioSystem& AudioEngine::Install(World& world, std::unique_ptr<AudioBackend> backend) {
    return InstallSystem(world, std::make_unique<AudioSystem>(std::move(backend)));
}

AudioSystem& AudioEngine::Get(World& world) {
    if (auto* s = Find(world)) return *s;
    AudioSystem& s = Install(world, true);
    Log::Info(std::string("Audio output: ") + s.BackendName());
    return s;
}

AudioSystem* AudioEngine::Find(const World& world) {
    auto& r = Registry();
    auto it = r.find(&world);
    return it == r.end() ? nullptr : it->second->system.get();
}

} // namespace engine
