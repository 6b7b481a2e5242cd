#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/core/Type.h"

#include <string>

namespace engine {

class SceneObject;
class World;

// A behaviour attached to a scene object. The engine calls the lifecycle hooks in this order:
// Awake (once, when the object is first active), OnEnable, Start (before the first Update, on the
// frame after the component was enabled), Update and LateUpdate every frame, OnDisable, OnDestroy.
//
// A new component: a class with its settings as public fields, registered once in its .cpp under the
// full name scene files know it by. Register names the base, the settings ("label" below, read from
// the scene) and the messages (what a button's onClick or SendMessage may call):
//
//     // src/screens/PressCounter.h
//     class PressCounter : public engine::Component {
//     public:
//         engine::Ref<engine::Text> label;
//         void Count();
//         static void Register(engine::TypeBuilder<PressCounter>& t);
//     private:
//         int presses_ = 0;
//     };
//
//     // src/screens/PressCounter.cpp, which includes engine/core/SceneObject.h (it reads references)
//     TOVRA_REGISTER_TYPE(Tovra::Framework::PressCounter, "Tovra.Framework.PressCounter");
//     void PressCounter::Register(engine::TypeBuilder<PressCounter>& t) {
//         t.Base<engine::Component>();
//         t.Setting("label", &PressCounter::label);
//         t.Message("Count", &PressCounter::Count);
//     }
//     void PressCounter::Count() {
//         if (engine::Text* t = label.get()) t->text = std::to_string(++presses_);
//     }
//
// content/README.md shows it in a scene. Something the component needs from a higher subsystem goes
// through a hook its own folder declares and src/AppWiring.cpp fills in.
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject* gameObject() const { return owner_; }
    Transform& transform() const;
    RectTransform* rectTransform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;
    bool WasStarted() const { return started_; }

    // The registered type of this component, or null for a type that was never registered.
    const TypeInfo* typeInfo() const;
    // The full type name as the system writes it in log texts.
    std::string TypeName() const;

    template <class T>
    T* GetComponent() const;

    // Timed routines owned by this component: they stop when its object is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine routine, std::string name = {});
    void StopRoutine(const std::string& name);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRoutineRunning(const std::string& name) const;

    // Delayed calls of a registered method by name, on scaled time.
    void Invoke(const std::string& method, double seconds);
    void CancelInvoke();
    void CancelInvoke(const std::string& method);
    bool IsInvoking(const std::string& method) const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

private:
    friend class SceneObject;
    friend class World;
    friend class SceneBuilder;

    SceneObject* owner_ = nullptr;
    mutable const TypeInfo* type_ = nullptr;
    mutable bool typeLooked_ = false;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableDelivered_ = false;
    bool destroyed_ = false;
    bool queuedForStart_ = false;
};

} // namespace engine
