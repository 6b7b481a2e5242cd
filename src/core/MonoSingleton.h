#pragma once

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"

#include <functional>
#include <memory>
#include <string>

namespace Quarn::Framework::Delegates {

// Callbacks with none, one or two arguments: SimpleDelegate<>, SimpleDelegate<T>, SimpleDelegate<T, U>.
template <class... Args>
using SimpleDelegate = std::function<void(Args...)>;

} // namespace Quarn::Framework::Delegates

namespace Quarn::Framework::Utils {

namespace detail {
std::string FullTypeName(const std::type_info& type);
std::string SimpleTypeName(const std::type_info& type);
} // namespace detail

// The scene-object singleton base of every manager. Instance finds the component in the loaded
// scenes, or makes it from the resource of its name, or on a new object, and calls Init.
template <class T>
class MonoSingleton : public engine::Component {
public:
    static T* Instance() {
        const std::string fullName = detail::FullTypeName(typeid(T));
        if (applicationIsQuitting && QuitInThisWorld()) {
            engine::Log::Warning(
                "[Singleton] Instance '" + fullName +
                "' already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        if (T* held = instance.get()) return held;
        auto* world = engine::World::Current();
        if (!world) return nullptr;
        auto found = world->FindObjectsOfType<T>();
        instance = found.empty() ? engine::Ref<T>() : engine::Ref<T>(found.front());
        if (found.size() > 1) {
            engine::Log::Error("[Singleton " + fullName +
                               "] Something went wrong, more than 1 instance found!");
            return instance.get();
        }
        const std::string simpleName = detail::SimpleTypeName(typeid(T));
        if (auto tmpl = engine::Resources::FindResource(simpleName)
                            ? engine::Resources::LoadTemplate(simpleName)
                            : nullptr) {
            if (engine::SceneObject* copy = engine::Instantiate(tmpl)) {
                if (T* t = copy->GetComponent<T>()) {
                    instance = engine::Ref<T>(t);
                    copy->name = simpleName;
                    engine::Log::Info("Loaded " + simpleName + " from resources.");
                }
            }
        }
        if (!instance) {
            engine::SceneObject* obj = world->CreateObject("Temp Instance of " + fullName);
            T* t = obj->AddComponent<T>();
            if (!instance) instance = engine::Ref<T>(t);
        }
        T* held = instance.get();
        if (held) static_cast<MonoSingleton<T>*>(held)->Init();
        return held;
    }

    static bool HasInstance() { return instance.get() != nullptr; }

    virtual void Init() {}

protected:
    void Awake() override {
        if (!instance) {
            instance = engine::Ref<T>(static_cast<T*>(this));
            Init();
        }
    }
    void OnDestroy() override { instance.Reset(); }
    void OnApplicationQuit() override {
        applicationIsQuitting = true;
        auto* w = engine::World::Current();
        quitWorld = w ? w->serial() : 0;
    }

public:
    static inline engine::Ref<T> instance;
    static inline bool applicationIsQuitting = false;

private:
    // The flag belongs to the app run that set it: a new world (a test, a restart of the engine in
    // one process) starts unquit.
    static bool QuitInThisWorld() {
        auto* w = engine::World::Current();
        return !w || w->serial() == quitWorld;
    }
    static inline std::uint64_t quitWorld = 0;
};

// The plain-class twin: made on first access, dropped by Destroy.
template <class T>
class Singleton {
public:
    static T& Instance() {
        if (!instance) instance = std::make_unique<T>();
        return *instance;
    }
    static void Destroy() { instance.reset(); }

private:
    static inline std::unique_ptr<T> instance;
};

} // namespace Quarn::Framework::Utils
